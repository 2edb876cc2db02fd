#pragma once
// "Modal Shift": moves the notes of a bar range, the range selection or the whole track (one or all tracks) from
// one scale to another on the same root, counting the notes of the current scale, and puts them back on strings
// within the track's frets; notes that fit nowhere there bring the question that names their bars, answered as
// Transpose's is (octave shift, delete, keep beyond the neck where they have a place there, or go back).
#include "dialogs/range/pitch_tool_scope.h"
#include "model/json.h"
#include "scales/scale_library.h"
#include "tools/pitch_scope.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

namespace tesk::dialogs {

class ModalRunner;

class ModalShift : public QDialog, public PitchToolScope {
public:
    // song: the song of the caller's copy of the document; track and bar: the cursor's, 0-based; settingsPath:
    // the settings file, or empty to neither read nor write settings; transpositions: per track, the semitones
    // the score view adds to its pitches. library must outlive the dialog.
    ModalShift(const Json& song, int track, int bar, QWidget* parent, QString settingsPath,
               std::vector<int> transpositions, const scaleLibrary::Library& library = scaleLibrary::definitions());
    ~ModalShift() override;

    // The panels' root and scale; ignored unless both are in range.
    void setCurrentScale(int root, int scaleIndex);
    void setSelection(int firstBar, int lastBar, long long firstTick, long long lastTick, int voice, bool wholeBars);
    // Refreshes the match label; a score it cannot read is told there.
    void countMatchingNotes();
    // Opens the scale detection on this dialog's scope; its choice becomes the root and the current scale.
    void detectScale();

    void done(int r) override;
    void accept() override;

    Json song;
    QLabel* matchLabel = nullptr;
    std::vector<int> transpositions;
    int trackIndex = 0;
    QComboBox* rootBox = nullptr;
    QToolButton* sourceScaleButton = nullptr;
    QToolButton* targetScaleButton = nullptr;
    Json result;
    // Where the question, the progress box and the scale detection run; none runs them with exec().
    const ModalRunner* runner = nullptr;

private:
    editing::PitchScope scope() const;

    const scaleLibrary::Library& library_;
    // The song's notes read once for the counts; the song never changes while the dialog lives.
    std::optional<editing::ScopeNotes> notes_;
};

}
