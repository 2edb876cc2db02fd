#pragma once
// The grace note of a note ("NoteEffect_GraceNote"): its fret, length, dynamic, transition, whether it is dead
// and whether it falls on the beat; with a preview switch of its own that plays each change at once.
#include "dialogs/effects/effect_dialog_base.h"

class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QSpinBox;
class QToolButton;

class GraceNoteDialog : public EffectDialogBase {
public:
    // maxFret bounds the fret; noteFret is the fret offered when the stored grace note has none.
    GraceNoteDialog(const tesk::Json& grace, QWidget* parent, int maxFret, int noteFret);
    ~GraceNoteDialog() override;

    // The "GraceEffect": members the dialog does not show stay; a stored transition that no button shows stays.
    tesk::Json effect() const override;

    // Set by the command to a copy of the installed preview.
    std::function<void(const tesk::Json& effect)> gracePreview;

private:
    void changed();

    QSpinBox* fret_ = nullptr;
    QButtonGroup* durations_ = nullptr;
    QButtonGroup* dynamics_ = nullptr;
    QButtonGroup* transitions_ = nullptr;
    QCheckBox* dead_ = nullptr;
    QRadioButton* onBeat_ = nullptr;
    QToolButton* previewButton_ = nullptr;
};

namespace tesk::effects {

// The highest fret whose sounding pitch stays within MIDI note 127 on a string of that open pitch plus capo,
// at most 99 and at least 0.
int highestPlayableFret(int openPitchWithOffset);

}
