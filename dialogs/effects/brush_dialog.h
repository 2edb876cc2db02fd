#pragma once
// The brush stroke of a beat ("BeatEffect_Downstroke", "BeatEffect_Upstroke"): its speed in six steps and the
// rasgueado flag, always written back with the dialog's own direction.
#include "dialogs/effects/effect_dialog_base.h"

class QCheckBox;
class QSlider;

class BrushDialog : public EffectDialogBase {
public:
    // direction 1 up (high to low), 2 down (low to high).
    BrushDialog(const tesk::Json& stroke, int direction, QWidget* parent, bool rasgueado);

    // The "BeatStroke": the stored object's other members kept, "direction" and "value" from the dialog.
    tesk::Json effect() const override;
    bool rasgueadoChecked() const;

    // The slider position (0 shortest .. 5 longest) nearest to a stored stroke value; ties keep the shorter.
    static int positionForValue(int value);

private:
    int direction_ = 2;
    QSlider* speed_ = nullptr;
    QCheckBox* rasgueado_ = nullptr;
};

namespace tesk::effects {

// The stroke Clear leaves on a beat: no direction, no speed.
tesk::Json neutralStroke();

}
