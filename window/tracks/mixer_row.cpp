/*
 * Builds the button and slider cells of a row and translates between what the widgets show and
 * what the callbacks expect. Each cell is returned without a parent, so the caller has to place or
 * own it; the control inside belongs to the cell. Initial values are set before the signals are
 * connected, so building a row reports no change.
 */
#include "window/tracks/mixer_row.h"

#include <QHBoxLayout>
#include <QWidget>

#include "window/tracks/mixer_commands.h"
#include "dialogs/mix/mixer_slider.h"
#include "window/tracks/mixer_toggle.h"
#include "window/tracks/track_list.h"

namespace tesk::mixerRow {

QWidget* toggleCell(int row, bool solo, const QString& trackName, bool checked, std::function<void(bool)> clicked)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);
    auto* toggle = new MixerToggle(cell);
    toggle->isSolo = solo;
    toggle->setFixedSize(18, 18);
    toggle->setCheckable(true);
    QFont bold = toggle->font();
    bold.setWeight(QFont::Bold);
    toggle->setFont(bold);
    toggle->setObjectName((solo ? QStringLiteral("TrackSolo_") : QStringLiteral("TrackMute_")) + QString::number(row));
    toggle->setText(solo ? QStringLiteral("S") : QStringLiteral("M"));
    toggle->setToolTip(trackList::plainToolTip((solo ? QStringLiteral("Solo ") : QStringLiteral("Mute ")) + trackName));
    toggle->setChecked(checked);
    // `clicked` fires for user clicks but not for setChecked, so code that refreshes the button's
    // state does not trigger the callback.
    QObject::connect(toggle, &QToolButton::clicked, toggle, std::move(clicked));
    layout->addWidget(toggle);
    return cell;
}

QString sliderToolTip(bool pan, int position)
{
    return (pan ? QStringLiteral("Pan: %1") : QStringLiteral("Volume: %1")).arg(position);
}

QWidget* sliderCell(int row, bool pan, int level, std::function<void(int step, bool dragging)> changed,
                    std::function<void(int step)> released)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(0);
    if (pan)
        layout->setContentsMargins(17, 1, 9, 1);
    else
        layout->setContentsMargins(1, 1, 1, 1);
    auto* slider = new MixerSlider(cell);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setMinimumWidth(45);
    slider->setMaximumHeight(22);
    slider->setProperty("FillBothSides", pan);
    slider->setObjectName((pan ? QStringLiteral("TrackPan_") : QStringLiteral("TrackVolume_")) + QString::number(row));
    // The range must be set before the value, since Qt clips a value to the current range and the
    // default one has no negative positions for pan.
    slider->setRange(pan ? -8 : 0, pan ? 8 : 16);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(mixer::sliderPosition(pan, level));
    slider->setToolTip(sliderToolTip(pan, slider->value()));
    // Shifts a pan position back to a step: -8 becomes 0, the centre 0 becomes 8, and 8 becomes
    // 16.
    const int offset = pan ? 8 : 0;
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, pan, offset, changed](int value) {
        slider->setToolTip(sliderToolTip(pan, value));
        // isSliderDown is true only while the handle is held, so keyboard changes arrive with
        // `dragging` false.
        changed(value + offset, slider->isSliderDown());
    });
    QObject::connect(slider, &QSlider::sliderReleased, slider,
                     [slider, offset, released] { released(slider->value() + offset); });
    layout->addWidget(slider);
    return cell;
}

}
