#pragma once
// "Transpose": raises or lowers every pitched note of a bar range, the range selection or the whole track (one or
// all tracks) by -48..48 semitones and puts the moved notes back on playable strings; notes that fit nowhere
// bring the question of octave shifting, deleting or going back.
#include "dialogs/range/pitch_tool_scope.h"
#include "model/json.h"

#include <QDialog>
#include <QString>

class QSpinBox;

namespace tesk::dialogs {

class ModalRunner;

class Transpose : public QDialog, public PitchToolScope {
public:
    // song: the song of the caller's copy of the document; track and bar: the cursor's, 0-based; settingsPath:
    // the settings file, or empty to neither read nor write settings.
    Transpose(const Json& song, int track, int bar, QWidget* parent, QString settingsPath);
    ~Transpose() override;

    // The score view's range selection, ordered; enables "Selection only" and chooses it when no scope was
    // stored or the stored one was the selection.
    void setSelection(int firstBar, int lastBar, long long firstTick, long long lastTick, int voice, bool wholeBars);

    void done(int r) override;
    void accept() override;

    Json song;
    int trackIndex = 0;
    QSpinBox* semitonesBox = nullptr;
    Json result;
    // Where the unplayable-notes question and the progress box run; none runs the question with exec().
    const ModalRunner* runner = nullptr;
};

}
