/*
 * Paints the button by hand, taking its fill from the checked, pressed and hovered states and the
 * rest from the palette. The square is drawn in device pixels, the letter afterwards in the
 * widget's normal coordinates.
 */
#include "window/tracks/mixer_toggle.h"

#include <QPainter>

#include <cmath>

QColor MixerToggle::fillColor(bool isSolo, bool checked, bool pressed, bool hovered, const QColor& button)
{
    QColor fill = !checked ? button : isSolo ? QColor(55, 120, 225) : QColor(220, 65, 65);
    // Pressed is tested first, so a button that is both pressed and hovered gets darker.
    if (pressed)
        return fill.darker(110);
    return hovered ? fill.lighter(108) : fill;
}

void MixerToggle::paintEvent(QPaintEvent*)
{
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const bool hovered = underMouse();
    const QColor fill = fillColor(isSolo, isChecked(), isDown(), hovered, palette().color(group, QPalette::Button));
    const QColor border = palette().color(group, hovered ? QPalette::Highlight : QPalette::Mid);

    QPainter painter(this);
    {
        // The square and its edges are drawn in device pixels so that the border stays one pixel wide.
        const double ratio = devicePixelRatioF();
        painter.save();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        // Index of the last device pixel: 18 px at ratio 1.5 is 27 pixels, so w is 26. The QRect
        // built from two points includes both corners and covers all 27.
        const int w = static_cast<int>(std::lround(width() * ratio)) - 1;
        const int h = static_cast<int>(std::lround(height() * ratio)) - 1;
        painter.fillRect(QRect(QPoint(0, 0), QPoint(w, h)), fill);
        painter.setPen(QPen(border, 1));
        painter.drawLine(0, 0, w, 0);
        painter.drawLine(0, h, w, h);
        painter.drawLine(0, 0, 0, h);
        painter.drawLine(w, 0, w, h);
        // Undoes the scaling; without this the text would be drawn too small and off centre on
        // high-density screens.
        painter.restore();
    }
    painter.setPen(isChecked() ? QColor(Qt::white) : palette().color(group, QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
