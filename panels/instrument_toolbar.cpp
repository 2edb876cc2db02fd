/*
 * Runs a stored sizing callback when it is set and on each style change, and paints a dotted grip
 * over the base toolbar's own drawing.
 */
#include "panels/instrument_toolbar.h"

#include <QEvent>
#include <QPainter>

InstrumentToolbar::InstrumentToolbar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
}

InstrumentToolbar::~InstrumentToolbar() = default;

void InstrumentToolbar::setFit(std::function<void()> fit)
{
    fit_ = std::move(fit);
    if (fit_)
        fit_();
}

void InstrumentToolbar::changeEvent(QEvent* event)
{
    // The base class reacts to the new style first, so the callback runs after it.
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::StyleChange && fit_)
        fit_();
}

void InstrumentToolbar::paintEvent(QPaintEvent* event)
{
    QToolBar::paintEvent(event);
    if (!isMovable() || orientation() != Qt::Horizontal || height() < 6)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // At height 20 the rows fall at y = 3, 7, 11 and 15.
    for (int y = 3; y < height() - 2; y += 4) {
        painter.drawPoint(3, y);
        painter.drawPoint(6, y);
    }
}
