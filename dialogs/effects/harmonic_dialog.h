#pragma once
// The artificial harmonic of a note ("NoteEffect_Harmonic_Artificial"): artificial (with its pitch and octave),
// tapped (with the tapped fret), pinch or semi.
#include "dialogs/effects/effect_dialog_base.h"

class QComboBox;
class QSpinBox;

class HarmonicDialog : public EffectDialogBase {
public:
    // maxFret bounds the tapped fret, tapFret is the tapped fret offered, notePitch (sounding MIDI pitch) gives
    // the pitch offered, noteFret is shown as the left-hand fret.
    HarmonicDialog(const tesk::Json& harmonic, QWidget* parent, int maxFret, int tapFret, int notePitch,
                   int noteFret);

    // The harmonic object; a kind this dialog does not name (an imported type) comes back as stored.
    tesk::Json effect() const override;
    // Pitch and octave only for "A.H.", the tapped fret only for "T.H.".
    void updateEnabling();

private:
    QComboBox* type_ = nullptr;
    QComboBox* pitch_ = nullptr;
    QComboBox* octave_ = nullptr;
    QSpinBox* tapFret_ = nullptr;
    QComboBox* rightHand_ = nullptr;
};
