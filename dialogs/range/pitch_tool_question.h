#pragma once
// The question a pitch tool (transposition, modal shift) asks when some of the notes it moved find no string to
// sound on: the bars and tracks that hold them, and whether to shift them by octaves, delete them, keep them
// beyond the neck (offered only when every one of them has a place there) or go back to the tool's dialog. What
// shifting by octaves would lose is said before it can be chosen, and then it is not the answer Return gives.
#include "dialogs/unplayable_notes.h"

#include <QString>

#include <set>
#include <vector>

class QMessageBox;
class QPushButton;

namespace tesk::dialogs {

// How a pitch tool names itself to the user.
struct PitchTool {
    QString title;          // the question's title, the tool's name: "Transpose"
    QString objectName;     // the question's object name: "UnplayableTransposeDialog"
    QString change;         // what the notes went through, as the text says "after ...": "transposition"
    QString progressLabel;  // the label of the progress box on long work: "Transposing..."
    // The answer that changes nothing: back to the tool's dialog, or "Cancel" for a tool that has none open.
    QString goBack = QStringLiteral("Go Back");
};

PitchTool transposeTool();
PitchTool modalShiftTool();

// Where notes find no place: a track (from 0) with its name and the bars (from 0).
struct UnplacedPlaces {
    int track = 0;
    QString name;
    std::set<int> bars;

    bool operator==(const UnplacedPlaces&) const = default;
};

// What shifting the notes by octaves would lose, by track and bar: notes landing on a pitch their beat already
// holds, so that two notes sound as one, and notes that find no string even an octave away, which it deletes.
struct OctaveShiftLosses {
    std::vector<UnplacedPlaces> merged;
    std::vector<UnplacedPlaces> removed;
    bool empty() const { return merged.empty() && removed.empty(); }
};

enum class PitchToolAnswer { OctaveShift, DeleteNotes, KeepBeyondNeck, GoBack };

struct PitchToolQuestionButtons {
    UnplayableNoteButtons unplayable;
    QPushButton* keepBeyondNeck = nullptr;  // none unless keeping was offered
};

// The box's text: why the notes cannot be played, where they lie (each place named once: what shifting them by
// octaves would lose where they lie is said without naming it again), which of them are natural harmonics that no
// string has a node for (`harmonics`), what keeping them does when it is offered, and what shifting them by
// octaves would lose.
QString pitchToolQuestionText(const PitchTool& tool, const std::vector<UnplacedPlaces>& places, bool keepOffered,
                              const OctaveShiftLosses& losses = {}, const std::vector<UnplacedPlaces>& harmonics = {});

// Makes the box the question: warning icon, the tool's title and object name, the text above and the answers.
// Return gives "Octave Shift Unplayable Notes" unless that would lose notes; then it keeps them beyond the neck
// when that is offered, else goes back.
PitchToolQuestionButtons preparePitchToolQuestion(QMessageBox& box, const PitchTool& tool,
                                                  const std::vector<UnplacedPlaces>& places, bool keepOffered,
                                                  const OctaveShiftLosses& losses = {},
                                                  const std::vector<UnplacedPlaces>& harmonics = {});

// What the click means; "Go Back", Escape, closing the box or no click at all go back.
PitchToolAnswer pitchToolAnswer(const QMessageBox& box, const PitchToolQuestionButtons& buttons);

}
