#include "panels/instrument_toolbar.h"

#include <QPainter>

InstrumentToolbar::InstrumentToolbar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
}

InstrumentToolbar::~InstrumentToolbar() = default;

void InstrumentToolbar::paintEvent(QPaintEvent* event)
{
    QToolBar::paintEvent(event);
    if (!isMovable() || orientation() != Qt::Horizontal || height() < 6)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    for (int y = 3; y < height() - 2; y += 4) {
        painter.drawPoint(3, y);
        painter.drawPoint(6, y);
    }
}
