#pragma once
// The question Transpose asks when some transposed notes find no string to sound on: the bars and tracks that
// hold them, and whether to shift them by octaves, delete them, keep them beyond the neck (offered only when
// every one of them has a place there) or go back to the dialog.
#include "dialogs/unplayable_notes.h"

#include <QString>

#include <set>
#include <vector>

class QMessageBox;
class QPushButton;

namespace tesk::dialogs {

// Where notes find no place: a track (from 0) with its name and the bars (from 0).
struct UnplacedPlaces {
    int track = 0;
    QString name;
    std::set<int> bars;
};

enum class TransposeAnswer { OctaveShift, DeleteNotes, KeepBeyondNeck, GoBack };

struct TransposeQuestionButtons {
    UnplayableNoteButtons unplayable;
    QPushButton* keepBeyondNeck = nullptr;  // none unless keeping was offered
};

// The box's text: why the notes cannot be played, where they lie, and what keeping them does when it is offered.
QString transposeQuestionText(const std::vector<UnplacedPlaces>& places, bool keepOffered);

// Makes the box the question: warning icon, title "Transpose", object name "UnplayableTransposeDialog", the text
// above and the answers.
TransposeQuestionButtons prepareTransposeQuestion(QMessageBox& box, const std::vector<UnplacedPlaces>& places,
                                                  bool keepOffered);

// What the click means; "Go Back", Escape, closing the box or no click at all go back.
TransposeAnswer transposeAnswer(const QMessageBox& box, const TransposeQuestionButtons& buttons);

}
