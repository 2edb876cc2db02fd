/*
 * A label for the status bar that reports clicks through optional callbacks and paints an icon and
 * a separator over its text. The icon, separator and callbacks are read at each event, so the
 * owner can change them at any time, but must ask for a repaint itself when it changes what is
 * painted.
 */
#include "window/status/information_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

void paintFieldSeparator(const QWidget& field, QPainter& painter)
{
    QColor line = field.palette().color(QPalette::WindowText);
    line.setAlpha(40);
    painter.setPen(QPen(line, 1));
    // Runs down the last pixel column, 6 pixels short of each edge: from 6 to 18 in a panel 24
    // high.
    painter.drawLine(QPointF(field.width() - 1, 6), QPointF(field.width() - 1, field.height() - 6));
}

InformationPanel::InformationPanel()
{
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(7, 0, 7, 0);
    setFixedHeight(24);
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Panels quote titles and names from score files, which are never read as markup.
    setTextFormat(Qt::PlainText);
}

void InformationPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must still be inside the panel, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && clicked && rect().contains(event->position().toPoint())) {
        event->accept();
        clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void InformationPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && doubleClicked) {
        event->accept();
        doubleClicked();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

void InformationPanel::paintEvent(QPaintEvent* event)
{
    // The label paints first, so that the icon and separator end up on top.
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double m = height() / 2.0;
    // 1 draws a warning triangle and 2 a green dot; other values draw no icon.
    if (icon == 1) {
        QPainterPath triangle;
        triangle.moveTo(12, m - 7);
        triangle.lineTo(4, m + 6);
        triangle.lineTo(20, m + 6);
        triangle.closeSubpath();
        painter.setPen(QPen(QColor(135, 100, 0), 1, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(QColor(255, 215, 45));
        painter.drawPath(triangle);
        painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(12, m - 3), QPointF(12, m + 1));
        painter.drawPoint(QPointF(12, m + 4));
    } else if (icon == 2) {
        painter.setPen(QPen(QColor(30, 120, 45), 1));
        painter.setBrush(QColor(65, 185, 75));
        painter.drawEllipse(QRectF(6, m - 6, 12, 12));
    }
    if (separator)
        paintFieldSeparator(*this, painter);
}
