#pragma once
// The bend of a note ("NoteEffect_Bend") or the tremolo bar of a beat ("BeatEffect_TremoloBar"), one
// "BendEffect" each: a preset shape, an amount in steps, and single points set by clicking the curve. The
// points live in a table model behind a hidden view and the preset and amount in two hidden widgets, so every
// edit is a change the live preview hears; a curve of thousands of points builds no widget per point.
#include "dialogs/effects/effect_dialog_base.h"

#include <functional>

class BendCurvePreview;
class BendPointModel;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QTableView;

class BendEffectDialog : public EffectDialogBase {
public:
    // `effect` is the stored "BendEffect" or null.
    BendEffectDialog(const tesk::Json& effect, bool tremoloBar, QWidget* parent);

    // The effect as shown: members it does not know stay; "value" changes only when the amount was changed or
    // the dialog opened on no effect.
    tesk::Json effect() const override;

    // The points as the model holds them, sorted by position (rows of equal position in model order); members
    // of a stored point the dialog does not show stay.
    tesk::Json collectPoints() const;
    // A click on the curve: adds a point at a free position (with vibrato for the right button), toggles the
    // vibrato of a point there (right button), removes it when clicked at its own value, else moves it.
    void pointClicked(int position, int value, bool rightButton);
    // Replaces the points by those of the current preset at the current amount.
    void applyPreset();

    const bool tremoloBar;
    QComboBox* presetBox = nullptr;
    QDoubleSpinBox* amountBox = nullptr;
    QTableView* pointTable = nullptr;
    BendCurvePreview* curve = nullptr;

private:
    void relabelAmounts();
    void refresh();
    void guarded(const std::function<void()>& reaction);

    BendPointModel* points_ = nullptr;
    QListWidget* amounts_ = nullptr;
    QButtonGroup* presets_ = nullptr;
    bool loading = false;
};

namespace tesk::effects {

// The "BendType" labels and values a mode offers: "Custom" (0), then the bends 1..5 or the tremolo bars 6..11.
struct BendPresets {
    QStringList labels;
    QList<int> values;
};
BendPresets bendPresets(bool tremoloBar);

// The points (position, value) a preset writes for an amount of `quarterTones`; any other value gives the
// straight line of "Custom".
QList<QPoint> bendPresetPoints(int type, int quarterTones);

}
