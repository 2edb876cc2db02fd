/*
 * Splits wheel input three ways: with Ctrl held it feeds wheelRemainder and the zoom callback,
 * with a horizontal part it moves the horizontal bar, and the rest goes to the base class. A
 * resize reaches the base class before the callback hears of it. A std::exception thrown by a
 * callback is caught here and passed to onFailure, so it doesn't unwind into Qt's event dispatch.
 */
#include "view/score_scroll_area.h"

#include "model/failure_log.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>
#include <exception>

ScoreScrollArea::ScoreScrollArea()
{
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(true);
}

ScoreScrollArea::~ScoreScrollArea() = default;

bool ScoreScrollArea::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void ScoreScrollArea::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        int delta = event->angleDelta().y();
        if (delta == 0)
            delta = 3 * event->pixelDelta().y();
        const int accumulated = wheelRemainder + delta;
        const int steps = accumulated / 120;
        // Stored before the callback runs, so a zoom that throws isn't repeated by the next event.
        // The division truncates toward zero: -150 gives -1 step and leaves -30.
        wheelRemainder = accumulated - 120 * steps;
        if (std::abs(accumulated) >= 120 && onZoomSteps) {
            try {
                onZoomSteps(steps);
            } catch (const std::exception& error) {
                // A zoom that fails leaves the view as it was.
                tesk::reportFailure(onFailure, "Zoom", QString::fromUtf8(error.what()));
            }
        }
        event->accept();
        return;
    }
    wheelRemainder = 0;
    int delta = event->pixelDelta().x();
    if (delta == 0)
        delta = event->angleDelta().x();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // From 120 up, each whole notch counts as three single steps; smaller deltas are taken as
    // pixels. With a single step of 20, -240 becomes -120 and moves the bar 120 to the right.
    if (std::abs(delta) >= 120)
        delta = (delta / 120) * horizontalScrollBar()->singleStep() * 3;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta);
    event->accept();
}

bool ScoreScrollArea::viewportEvent(QEvent* event)
{
    const bool result = QAbstractScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize && onViewportResized) {
        try {
            onViewportResized();
        } catch (const std::exception& error) {
            // The page keeps its last layout.
            tesk::reportFailure(onFailure, "Layout", QString::fromUtf8(error.what()));
        }
    }
    return result;
}
