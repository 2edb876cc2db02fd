// Mouse, keyboard, tool-tip and context-menu events of the page: they become cursor moves, range selections and
// callback calls. No exception leaves a handler: an event that fails is ignored and the page stays usable.
#include "view/score_page.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <exception>

namespace {

// Runs one handler body; a failure leaves the event ignored.
template <typename Body>
void guarded(QEvent* event, Body&& body)
{
    // Only exceptions derived from std::exception stop here. What the body changed before the
    // throw stays changed, so callers keep state that must be reset outside the body.
    try {
        body();
    } catch (const std::exception&) {
        event->ignore();
    }
}

}

bool ScorePage::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // Set only after the tip was shown, so a failed lookup or no icon under the pointer falls
        // through to the base class.
        bool shown = false;
        guarded(event, [&] {
            auto* help = static_cast<QHelpEvent*>(event);
            const int icon = mixMarkerAt(help->pos());
            if (icon >= 0) {
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("Mix Table: ") + mixMarkers[static_cast<std::size_t>(icon)].trackName,
                                   this);
                shown = true;
            } else {
                QToolTip::hideText();
            }
        });
        if (shown)
            return true;
    }
    return QWidget::event(event);
}

void ScorePage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    guarded(event, [&] {
        const QPointF point = event->position();
        // A press on a mix icon leaves cursor and selection alone. This return leaves only the
        // lambda.
        if (mixMarkerAt(point) >= 0)
            return;
        clearSelection();
        update();
        if (!selectAt(point)) {
            // A press on nothing has still dropped the selection, so the callback runs although
            // the cursor stayed put, except while playbackTick holds a position.
            if (playbackTick < 0 && onCursorMoved)
                onCursorMoved();
            return;
        }
        pressPosition = point;
        // Both ends start at the cursor. selectionActive is not set here, and the release handler
        // extends the range only when it is on.
        selectionAnchor = selectionEnd = SelectionPoint{cursorBar, cursorTick()};
        dragSelecting = playbackTick < 0;
        if (onCursorMoved)
            onCursorMoved();
        if (dragSelecting && onDragStarted)
            onDragStarted();
    });
}

void ScorePage::mouseMoveEvent(QMouseEvent* event)
{
    bool handled = false;
    guarded(event, [&] {
        const int hovered = mixMarkerAt(event->position());
        // Mouse tracking delivers moves without a button held, so the pointer shape and the
        // repaint are limited to changes of icon.
        if (hovered != hoverMixMarker) {
            hoverMixMarker = hovered;
            setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
            update();
        }
        // A move event's button() is always NoButton; the held buttons are in buttons().
        if (dragSelecting && (event->buttons() & Qt::LeftButton)) {
            dragSelectTo(event->position());
            handled = true;
        }
    });
    if (!handled)
        QWidget::mouseMoveEvent(event);
}

void ScorePage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (dragSelecting) {
        guarded(event, [&] {
            if (selectionActive)
                dragSelectTo(event->position());
        });
        // Reset between two separate guards: a throw while extending the range can neither leave
        // the page dragging nor keep onMouseReleased from being called.
        dragSelecting = false;
        guarded(event, [&] {
            if (onMouseReleased)
                onMouseReleased();
        });
        return;
    }
    guarded(event, [&] {
        if (onMouseReleased)
            onMouseReleased();
    });
    QWidget::mouseReleaseEvent(event);
}

void ScorePage::mouseDoubleClickEvent(QMouseEvent* event)
{
    bool handled = false;
    if (event->button() == Qt::LeftButton) {
        guarded(event, [&] {
            const QPointF point = event->position();
            const int icon = mixMarkerAt(point);
            if (icon >= 0) {
                const auto& marker = mixMarkers[static_cast<std::size_t>(icon)];
                if (onMixTableActivated)
                    onMixTableActivated(marker.track, marker.bar, marker.voice, marker.beatIndex);
                handled = true;
                return;
            }
            if (!selectAt(point))
                return;
            // Set before the remaining work, so a later failure does not reach the base class,
            // whose default calls mousePressEvent and would treat the double click as a press.
            handled = true;
            if (playbackTick >= 0) {
                clearSelection();
                update();
                if (onCursorMoved)
                    onCursorMoved();
                return;
            }
            // at() throws for a track or bar outside the score, before any selection field has
            // changed.
            const tesk::Measure& bar =
                score->tracks.at(static_cast<std::size_t>(currentTrack)).measures.at(static_cast<std::size_t>(cursorBar));
            // The last tick is inclusive: start 3840 and length 3840 give 7679. A beat starting
            // later, say at 7680, moves it there.
            std::int64_t last = std::int64_t(bar.start) + bar.length - 1;
            for (const tesk::Beat& beat : bar.beats)
                last = std::max<std::int64_t>(last, beat.start);
            selectionAnchor = SelectionPoint{cursorBar, bar.start};
            selectionEnd = SelectionPoint{cursorBar, last};
            // dragSelecting is on as well, so moving before the release extends the selection from
            // this bar.
            selectionActive = dragSelecting = wholeBarSelection = true;
            pressPosition = point;
            update();
            if (onCursorMoved)
                onCursorMoved();
            if (onDragStarted)
                onDragStarted();
        });
    }
    if (!handled)
        QWidget::mouseDoubleClickEvent(event);
}

void ScorePage::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Escape) {
        clearSelection();
        update();
        guarded(event, [&] {
            if (onCursorMoved)
                onCursorMoved();
        });
        return;
    }
    // Shift+arrow reaches onKey even with Ctrl held, but not with Alt; other Ctrl or Alt
    // combinations go to the base class.
    const bool shiftArrow = (key == Qt::Key_Left || key == Qt::Key_Right) && (modifiers & Qt::ShiftModifier) &&
                            !(modifiers & Qt::AltModifier);
    const bool commandKey = (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    if ((shiftArrow || !commandKey) && onKey) {
        // The value may combine several modifier bits, so onKey has to test bits rather than
        // compare with one enumerator.
        guarded(event, [&] { onKey(key, static_cast<Qt::KeyboardModifier>(modifiers.toInt())); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScorePage::leaveEvent(QEvent* event)
{
    // With -1 stored, re-entering directly over an icon counts as a change and restores the hand
    // pointer.
    hoverMixMarker = -1;
    setCursor(Qt::ArrowCursor);
    QToolTip::hideText();
    update();
    QWidget::leaveEvent(event);
}

void ScorePage::contextMenuEvent(QContextMenuEvent* event)
{
    if (!score || score->tracks.empty() || !onContextMenu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    guarded(event, [&] {
        // Presses of other buttons do not move the cursor, so it is done here. An active selection
        // or a menu opened from the keyboard keeps the cursor where it is.
        if (!selectionActive && event->reason() == QContextMenuEvent::Mouse) {
            if (!selectAt(event->pos())) {
                event->ignore();
                return;
            }
            if (onCursorMoved)
                onCursorMoved();
        }
        onContextMenu(event->globalPos());
        event->accept();
    });
}
