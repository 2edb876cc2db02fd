/*
 * Draws a horizontal slider whose handle carries the value, and follows the pointer directly.
 * handleRect() turns the value into a place and valueForX() turns a place back into a value; both
 * take the handle's travel from handleWidth(), so they have to change together. A left press
 * starts the drag and arms the wheel, moves and the release set the value, and leaving or hiding
 * the slider disarms the wheel.
 */
#include "dialogs/mix/mixer_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

}

int MixerSlider::handleWidth() const
{
    const QVariant property = this->property("HandleWidth");
    const int wanted = property.isValid() ? property.toInt() : 24;
    if (wanted < 1)
        return 1;
    // Leaves one pixel free on each side: a slider 15 wide allows 13 of the wanted 24.
    return width() > 3 ? std::min(wanted, width() - 2) : 1;
}

QRect MixerSlider::handleRect() const
{
    const int span = maximum() - minimum();
    // A range of a single value has a span of 0; dividing by 1 instead keeps the fraction at 0.
    const double divisor = span >= 2 ? span : 1;
    double fraction = (value() - minimum()) / divisor;
    if (invertedAppearance())
        fraction = 1.0 - fraction;
    const int hw = handleWidth();
    // A slider 94 wide with a handle of 19 has 94 - 19 - 2 = 73 pixels of travel. Value 13 of
    // 0..16 gives 0.8125 * 73, rounded to 59, so the handle covers x 60 to 78.
    const int m = rounded(fraction * std::max(width() - hw - 2, 0));
    return QRect(QPoint(m + 1, 2), QPoint(m + hw, std::max(height(), 5) - 3));
}

int MixerSlider::valueForX(double x) const
{
    const int hw = handleWidth();
    // Taking off half the handle puts its middle under the pointer: on that slider x = 69 gives 59
    // / 73 = 0.81, which is 13 again. The clamp holds a drag past either end at the last value.
    double t = std::clamp((x - 1 - hw / 2) / std::max(width() - hw - 2, 1), 0.0, 1.0);
    if (invertedAppearance())
        t = 1.0 - t;
    return minimum() + rounded(t * (maximum() - minimum()));
}

void MixerSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    wheelArmed = true;
    // Set before the value, so sliderPressed() goes out ahead of the change; mouseMoveEvent()
    // drags only while this holds.
    setSliderDown(true);
    event->accept();
    setValue(valueForX(event->position().x()));
}

void MixerSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown() || !(event->buttons() & Qt::LeftButton)) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    event->accept();
    setValue(valueForX(event->position().x()));
}

void MixerSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    // The last value goes out before sliderReleased(), so a listener to that signal finds it
    // final.
    setValue(valueForX(event->position().x()));
    event->accept();
    setSliderDown(false);
}

void MixerSlider::wheelEvent(QWheelEvent* event)
{
    if (!wheelArmed || !rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

void MixerSlider::leaveEvent(QEvent* event)
{
    wheelArmed = false;
    QSlider::leaveEvent(event);
}

void MixerSlider::hideEvent(QHideEvent* event)
{
    wheelArmed = false;
    QSlider::hideEvent(event);
}

void MixerSlider::paintEvent(QPaintEvent*)
{
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor frame = palette().color(group, QPalette::Mid);
    const int span = maximum() - minimum();
    const double divisor = span >= 2 ? span : 1;
    // The hue runs from 120 to 0: value 8 of 0..16 gives 60, a yellow.
    const QColor fill = isEnabled()
        ? QColor::fromHsv(rounded((1.0 - (value() - minimum()) / divisor) * 120.0), 190, 220, 255)
        : palette().color(QPalette::Disabled, QPalette::Mid);
    const QRect handle = handleRect();

    QPainter painter(this);
    const double r = devicePixelRatioF();
    const auto device = [r](double c) { return rounded(r * c); };
    const auto drawBorder = [&painter](const QRect& box, const QColor& colour) {
        painter.setPen(QPen(colour, 1));
        painter.drawLine(box.left(), box.top(), box.right(), box.top());
        painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
        painter.drawLine(box.left(), box.top(), box.left(), box.bottom());
        painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
    };
    // Undoing the screen's scale makes one unit a device pixel, so borders stay one pixel wide at
    // a ratio of 1.5 too. The text and focus frame use logical coordinates and have to come after
    // restore().
    painter.save();
    painter.scale(1.0 / r, 1.0 / r);

    const int grooveHeight = std::max(rounded(0.6 * (height() - 7)), 5);
    const int grooveTop = std::max((height() - grooveHeight) / 2, 1);
    const int left = device(1);
    const int top = device(grooveTop);
    const QRect groove(left, top, std::max(device(std::max(width(), 3) - 1) - left, 1),
                       std::max(device(grooveTop + grooveHeight) - top, 1));
    painter.fillRect(groove, palette().color(group, QPalette::Base));
    const QRect inner = groove.adjusted(1, 1, -1, -1);
    if (!inner.isEmpty()) {
        // The fill ends under the middle of the handle, which is painted over it afterwards.
        const int end = property("FillBothSides").toBool() ? inner.right()
                                                              : device((handle.left() + handle.right()) / 2);
        if (end >= inner.left())
            painter.fillRect(QRect(inner.topLeft(), QPoint(std::min(end, inner.right()), inner.bottom())), fill);
    }
    drawBorder(groove, frame);

    const int handleLeft = device(handle.left());
    const int handleTop = device(handle.top());
    const QRect handleBox(handleLeft, handleTop, std::max(device(handle.right() + 1) - handleLeft, 1),
                          std::max(device(handle.bottom() + 1) - handleTop, 1));
    painter.fillRect(handleBox, palette().color(group, QPalette::Button));
    drawBorder(handleBox, frame);
    painter.restore();

    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.setFont(font());
    if (!property("HideValue").toBool())
        painter.drawText(handle, Qt::AlignCenter, QString::number(value()));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = handle.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
