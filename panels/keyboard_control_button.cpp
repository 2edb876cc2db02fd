/*
 * Paints a tool button in two passes. The style draws the control from an option stripped of its
 * text and menu flag, then the button's own text and, if a menu is set, a chevron go on top.
 */
#include "panels/keyboard_control_button.h"

#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionToolButton>
#include <QStylePainter>

KeyboardControlButton::KeyboardControlButton(QWidget* parent)
    : QToolButton(parent)
{
}

KeyboardControlButton::~KeyboardControlButton() = default;

void KeyboardControlButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const bool withMenu = menu() != nullptr;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor ink = palette().color(group, QPalette::ButtonText);
    painter.setFont(font());
    painter.setPen(ink);
    // With a menu, 14 pixels on the right are kept for the chevron: at width 80 the text is
    // clipped at x = 66 and the chevron runs from 68 to 74.
    const int right = withMenu ? width() - 14 : width() - 5;
    painter.drawText(QRect(5, 0, right - 5, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (!withMenu)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double middle = height() / 2.0;
    const QPointF chevron[] = {{width() - 12.0, middle - 1.5}, {width() - 9.0, middle + 1.5}, {width() - 6.0, middle - 1.5}};
    painter.drawPolyline(chevron, 3);
}
