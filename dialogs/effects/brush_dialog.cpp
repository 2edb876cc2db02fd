/*
 * Shows a stroke's stored value as a slider position and turns the position back into a value on
 * OK, halving from 128 at position 0 down to 4 at position 5. The constructor fills both widgets
 * and the base's accept() calls effect() for the stroke. The caller asks rasgueadoChecked()
 * separately, because that flag is not part of the stroke object.
 */
#include "dialogs/effects/brush_dialog.h"

#include "dialogs/effects/effect_json.h"
#include "model/defaults.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
// The position for a missing stored value or one below 1; it stands for 128 >> 2 = 32.
constexpr int brushDefaultPosition = 2;
constexpr int brushLongestPosition = 5;
}

BrushDialog::BrushDialog(const tesk::Json& stroke, int direction, QWidget* parent, bool rasgueado)
    : EffectDialogBase(stroke, QStringLiteral("BrushDialog"),
                       direction == 1 ? QStringLiteral("Upstroke (High to Low)")
                                      : QStringLiteral("Downstroke (Low to High)"),
                       parent)
    , direction_(direction)
{
    auto* group = new QGroupBox(QStringLiteral("Stroke Speed"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Short"), group));
    speed_ = new QSlider(Qt::Horizontal, group);
    speed_->setObjectName(QStringLiteral("BrushSpeed"));
    speed_->setAccessibleName(QStringLiteral("Stroke speed, six steps from short to long"));
    speed_->setRange(0, brushLongestPosition);
    speed_->setSingleStep(1);
    speed_->setPageStep(1);
    speed_->setTickPosition(QSlider::TicksBelow);
    speed_->setTickInterval(1);
    speed_->setMinimumWidth(200);
    row->addWidget(speed_, 1);
    row->addWidget(new QLabel(QStringLiteral("Long"), group));
    content->addWidget(group);

    const auto stored = tesk::effects::memberInt(stroke, "value");
    speed_->setValue(stored && *stored >= 1 ? positionForValue(*stored) : brushDefaultPosition);
    connect(speed_, &QSlider::valueChanged, this, [this] { markEdited(); });

    rasgueado_ = new QCheckBox(QStringLiteral("Rasgueado"), this);
    rasgueado_->setObjectName(QStringLiteral("BrushRasgueado"));
    rasgueado_->setChecked(rasgueado);
    content->addWidget(rasgueado_);
    connect(rasgueado_, &QCheckBox::toggled, this, [this] { markEdited(); });

    // OK always rebuilds the stroke, so that it takes this dialog's direction.
    edited = true;
    // Lifts the base's minimum of 380, so that the fixed size constraint can shrink the dialog to
    // its contents.
    setMinimumWidth(0);
    content->setSizeConstraint(QLayout::SetFixedSize);
    addPreviewButtons();
}

// Compares strictly, so that a tie keeps the lower position: 20 is 4 away from 16 and gives 3,
// while 96 lies 32 from both 128 and 64 and gives 0.
int BrushDialog::positionForValue(int value)
{
    const auto distance = [value](int position) { return std::abs(value - (128 >> position)); };
    int position = distance(1) < distance(0) ? 1 : 0;
    for (int candidate = 2; candidate <= brushLongestPosition; ++candidate)
        if (distance(candidate) < distance(position))
            position = candidate;
    return position;
}

tesk::Json BrushDialog::effect() const
{
    // Anything but an object, such as the null of a beat without a stroke, is replaced by a bare
    // object that carries only its type.
    tesk::Json stroke = initial.is_object() ? initial : tesk::Json{{"$type", "BeatStroke"}};
    tesk::editing::setEnum(stroke, "direction", "BeatStrokeDirection", direction_);
    stroke["value"] = 128 >> speed_->value();
    return stroke;
}

bool BrushDialog::rasgueadoChecked() const
{
    return rasgueado_->isChecked();
}

namespace tesk::effects {

// The value 0 fails the constructor's test for at least 1, so a cleared stroke reopens at the
// default position.
tesk::Json neutralStroke()
{
    return {{"$type", "BeatStroke"}, {"direction", editing::makeEnum("BeatStrokeDirection", 0)}, {"value", 0}};
}

}
