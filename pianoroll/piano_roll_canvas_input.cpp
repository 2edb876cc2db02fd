// The canvas's gestures: clicks select notes and place the cursor, a second click on the cursor cell (or a
// Shift-click) draws a new note, dragging selected notes moves them, dragging a note's right end resizes it, a
// click on a selected note deletes it, a double click draws or deletes one note (its second click never undoes
// the first), the right button selects by rectangle or asks for the effects menu, and keys move the cursor and
// enter notes. An empty cell's tool tip says how a note is drawn. Every edit leaves as PianoRollEdit records.
#include "pianoroll/piano_roll_canvas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/score.h"
#include "view/beep.h"

namespace {

// Adds the horizontal and vertical distances. With a drag distance of 10, a move of 6 right and 5
// down counts as a drag, while 10 straight to the right does not yet.
bool pastDragDistance(QPointF from, QPointF to)
{
    return std::abs(to.x() - from.x()) + std::abs(to.y() - from.y()) > QApplication::startDragDistance();
}

// The clamp keeps the conversion to long long defined and leaves room for the callers to add a
// note's tick and length without overflow.
long long dragTicks(QPointF from, QPointF to, double pixelsPerTick)
{
    const double ticks = std::round((to.x() - from.x()) / pixelsPerTick);
    return static_cast<long long>(std::clamp(ticks, -4.0e18, 4.0e18));
}

bool modalActive()
{
    return QApplication::activeModalWidget() != nullptr;
}

QString addNoteHint()
{
    return QStringLiteral("Double-click to add a note (or Shift+click while no note is selected)");
}

}

void PianoRollCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        runGuarded([&] { leftPress(event); });
    else if (event->button() == Qt::RightButton)
        runGuarded([&] { rightPress(event); });
    else
        QWidget::mousePressEvent(event);
}

// Records what the press landed on, and leaves moving, resizing, deleting and drawing to
// pointerMoved and leftRelease. The old cursor and selection are compared with the press before
// either one is changed.
void PianoRollCanvas::leftPress(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    const QPointF press = event->position();
    pressPosition_ = currentPosition_ = press;
    editedByClick_ = false;
    previewCached_ = false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;

    // A press right of the last bar asks for another bar first, so the cell and hit tests below
    // work on whatever layout the callback leaves.
    if (press.x() >= endX() && appendBarRequested)
        appendBarRequested();

    const Cell cell = cellAt(press);
    // Must be read before setCursorFromPoint moves the cursor; afterwards every click would seem
    // to be the second one on its cell.
    const bool onCursorCell = cell.measure >= 0 && cursorFree_ && cursorTick_ == cell.tick && cursorPitch_ == cell.pitch;
    const bool extendPress = shift && !selection.isEmpty();
    const int hit = itemAt(press.x(), press.y());
    // Taken before the selection changes below, so the release can tell a note that was already
    // selected, which a plain click deletes, from one this press has just selected.
    clickOnSelected_ = hit >= 0 && !shift && !control && selection.contains(keyOf(items_[hit]));
    selectionSnapshot_ = selection;
    extend_ = false;
    // A Shift-press with a selection present only adds to it. Leaving no pressed item keeps the
    // release from moving, resizing or deleting the note.
    pressedItem_ = extendPress ? -1 : hit;
    previewValid_ = dragging_ = marqueeActive_ = insertMode_ = false;
    resizeMode_ = false;
    if (!control && pressedItem_ >= 0) {
        const QRectF& rect = items_[pressedItem_].rect;
        // The same zone as in updateHoverCursor, so the pointer shape shown before the press
        // matches what a drag will do.
        resizeMode_ = rect.adjusted(-2, -2, 2, 2).contains(press) && press.x() >= rect.left() + rect.width() - 8.0;
    }
    if (resizeMode_)
        previewValid_ = true;
    updateHoverCursor(press.x(), press.y());
    pressTick_ = cell.tick;
    pressPitch_ = cell.pitch;
    pressMeasure_ = std::max(cell.measure, 0);

    if (hit < 0) {
        if (!control && !extendPress)
            selection.clear();
        // Shift draws here only while nothing is selected, since otherwise the press extends the
        // selection. A plain press draws when it repeats the cursor cell.
        if (!extendPress && (shift || (!control && onCursorCell))) {
            const bool playable = isPitchPlayable(pressPitch_);
            const bool fits = canPreviewNote(pressTick_, pressPitch_, insertionLength_, -1);
            // Drawing needs a playable pitch as well as room for the note, while the preview's
            // validity depends on the room alone.
            insertMode_ = playable && fits;
            previewValid_ = fits;
            if (insertMode_)
                setCursor(Qt::SizeHorCursor);
        }
        setCursorFromPoint(press.x(), press.y());
    } else {
        const NoteItem& item = items_[hit];
        const quint64 key = keyOf(item);
        // Shift adds the note and Ctrl toggles it. A plain press replaces the selection only if
        // the note is outside it, so that a whole selected group can be dragged by any of its
        // notes.
        if (extendPress)
            selection.insert(key);
        else if (control) {
            if (!selection.remove(key))
                selection.insert(key);
        } else if (!selection.contains(key)) {
            selection = {key};
        }
        placeCursor(item.tick, item.pitch);
    }
    repaintAndNotify();
}

void PianoRollCanvas::rightPress(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    pressPosition_ = currentPosition_ = event->position();
    rightPressed_ = true;
    marqueeActive_ = resizeMode_ = dragging_ = insertMode_ = previewValid_ = false;
    extend_ = event->modifiers() & Qt::ShiftModifier;
    // The rectangle selection starts from this snapshot when Shift is held.
    selectionSnapshot_ = selection;
    const int hit = itemAt(pressPosition_.x(), pressPosition_.y());
    pressedItem_ = hit;
    if (hit >= 0) {
        const NoteItem& item = items_[hit];
        const quint64 key = keyOf(item);
        // A right press on an unselected note makes it the selection, so a menu opened on release
        // applies to the note under the pointer. A note already selected leaves the group intact.
        if (extend_)
            selection.insert(key);
        else if (!selection.contains(key))
            selection = {key};
        placeCursor(item.tick, item.pitch);
    }
    repaintAndNotify();
    event->accept();
}

void PianoRollCanvas::mouseMoveEvent(QMouseEvent* event)
{
    runGuarded([&] { pointerMoved(event); });
}

void PianoRollCanvas::pointerMoved(QMouseEvent* event)
{
    const QPointF position = event->position();
    if (rightPressed_ && (event->buttons() & Qt::RightButton)) {
        currentPosition_ = position;
        // Until the pointer has gone far enough, the press can still end as a request for the
        // menu.
        if (pastDragDistance(pressPosition_, position)) {
            marqueeActive_ = dragging_ = true;
            insertMode_ = false;
            marqueeRect_ = QRectF(pressPosition_, position).normalized();
            updateMarqueeSelection();
            repaintAndNotify();
        }
        event->accept();
        return;
    }
    // With no left button held this is plain hovering: pointer shape and tool tip are updated and
    // no gesture state is touched.
    if (!(event->buttons() & Qt::LeftButton)) {
        updateHoverCursor(position.x(), position.y());
        const int hovered = itemAt(position.x(), position.y());
        QString tip;
        if (hovered >= 0) {
            // The tip lists the effects without their prefixes, so a name such as NoteEffect_X
            // reads X.
            tip = items_[hovered].effects.join(QStringLiteral(", "));
            tip.remove(QStringLiteral("NoteEffect_"));
            tip.remove(QStringLiteral("BeatEffect_"));
        } else if (const Cell cell = cellAt(position); cell.measure >= 0 && isPitchPlayable(cell.pitch)) {
            // A plain click only moves the cursor, so the empty cells say how a note is drawn.
            tip = addNoteHint();
        }
        setToolTip(tip);
        return;
    }
    currentPosition_ = position;
    // Once set, the drag lasts until release; returning to the press point does not turn it back
    // into a click.
    if (!dragging_ && pastDragDistance(pressPosition_, position))
        dragging_ = true;
    const double ppt = pixelsPerTick();
    // The index is checked again because the items can change between press and move.
    if (resizeMode_ && pressedItem_ >= 0 && pressedItem_ < items_.size()) {
        setCursor(Qt::SizeHorCursor);
        const NoteItem& item = items_[pressedItem_];
        // The pointer's travel is added to the note's old end rather than using its position
        // directly, so grabbing the note a few pixels inside its edge does not make the end jump.
        const long long end =
            endTickForX(item.tick, xForTick(item.tick + item.length + dragTicks(pressPosition_, position, ppt)));
        previewValid_ = canPreviewNote(item.tick, item.pitch, end - item.tick, pressedItem_);
    } else if (insertMode_) {
        setCursor(Qt::SizeHorCursor);
        // Until the drag begins, the new note has the insertion length; after that it reaches to
        // the pointer and is at least one tick long.
        const long long length =
            dragging_ ? std::max<long long>(endTickForX(pressTick_, position.x()) - pressTick_, 1) : insertionLength_;
        previewValid_ = canPreviewNote(pressTick_, pressPitch_, length, -1);
    }
    if (dragging_ || insertMode_)
        repaintAndNotify();
}

void PianoRollCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // The right release is handled only if its press was seen here; otherwise it goes to the base
    // class.
    if (event->button() == Qt::LeftButton)
        runGuarded([&] { leftRelease(event); });
    else if (event->button() == Qt::RightButton && rightPressed_)
        runGuarded([&] { rightRelease(event); });
    else
        QWidget::mouseReleaseEvent(event);
}

// Turns the finished gesture into edits. With a pressed item it resizes, moves or deletes; without
// one it may draw a note. The gesture flags are cleared before a callback runs, so a callback that
// repaints or re-enters the canvas finds no drag in progress.
void PianoRollCanvas::leftRelease(QMouseEvent* event)
{
    currentPosition_ = event->position();
    unsetCursor();
    const double ppt = pixelsPerTick();
    if (marqueeActive_) {
        dragging_ = marqueeActive_ = insertMode_ = extend_ = false;
        selectionSnapshot_.clear();
        cursorToSelection();
        repaintAndNotify();
        return;
    }
    if (pressedItem_ >= 0 && pressedItem_ < items_.size()) {
        // A copy, because a callback may rebuild the item list while the edit is still being
        // prepared.
        const NoteItem pressed = items_[pressedItem_];
        const int pressedIndex = pressedItem_;
        const bool wasDragging = dragging_;
        const bool wasResizing = resizeMode_;
        dragging_ = resizeMode_ = previewValid_ = false;
        pressedItem_ = -1;
        repaintAndNotify();
        extend_ = false;
        selectionSnapshot_.clear();
        const long long moved = dragTicks(pressPosition_, currentPosition_, ppt);
        if (wasDragging && wasResizing) {
            // With a grid of 240 from 0, a note at 960 of length 480 dragged by 200 ticks would
            // end at 1640, which snaps to 1680.
            const long long end = endTickForX(pressed.tick, xForTick(pressed.tick + moved + pressed.length));
            // A note stretched and brought back to its own end is no edit: rewriting its ties would be an undo
            // step that changes nothing the user can see.
            const bool sameLength = end == pressed.tick + pressed.length;
            if (!sameLength && canPreviewNote(pressed.tick, pressed.pitch, end - pressed.tick, pressedIndex)
                && editRequested) {
                // A resize carries the new end in the target tick; its length field still holds
                // the old length.
                PianoRollEdit edit = editOf(pressed, PianoRollEdit::Resize);
                edit.targetTick = static_cast<int>(end);
                editRequested(edit);
            }
        } else if (wasDragging) {
            // Only the pressed note is snapped, and the others move by the same distance, which
            // keeps their spacing. With a grid of 240, a pressed note at 970 dragged by 200 snaps
            // to 1200; the shift is 230, so a note at 1000 goes to 1230.
            const long long snapped = snapTick(pressed.tick + moved);
            if (snapped < std::numeric_limits<int>::min() || snapped > std::numeric_limits<int>::max())
                return;
            const long long deltaTick = snapped - pressed.tick;
            // Taken between the rows of press and release, both held to the visible pitches, so a
            // drag far outside the canvas moves no further than its edge row.
            const int deltaPitch = pitchAtY(currentPosition_.y()) - pitchAtY(pressPosition_.y());
            QList<PianoRollEdit> edits;
            bool contributed = false;
            for (const NoteItem& item : std::as_const(items_)) {
                if (!selection.contains(keyOf(item)))
                    continue;
                contributed = true;
                // One note that cannot move cancels the whole drag. Nothing has been sent yet, so
                // no partial move is left behind.
                if (!moveStep(item, deltaTick, deltaPitch, edits)) {
                    tesk::beep();
                    repaintAndNotify();
                    return;
                }
            }
            // If no item is in the selection, for example after a Ctrl-press took the pressed note
            // out of it, the pressed note moves alone.
            if (!contributed && !moveStep(pressed, deltaTick, deltaPitch, edits)) {
                tesk::beep();
                repaintAndNotify();
                return;
            }
            if ((deltaTick == 0 && deltaPitch == 0) || edits.isEmpty() || (!editsRequested && !editRequested))
                return;
            // The keys of the moved notes are packed as in paste and must be in place before the
            // edits go out. Unlike paste, nothing here clears them afterwards.
            pendingSelection.clear();
            for (const PianoRollEdit& edit : std::as_const(edits))
                pendingSelection.push_back(static_cast<quint64>(static_cast<quint32>(edit.targetPitch + transposition_)) << 32
                                           | static_cast<quint32>(edit.targetTick));
            emitEdits(edits);
        } else if (clickOnSelected_ && editRequested && event->modifiers() == Qt::NoModifier) {
            // Time and place of the edit matter to doubleClicked, which ignores a second click
            // close to this one. Both fields are set before the callback, which may itself run
            // further code on the canvas.
            editedByClick_ = true;
            editedClickPosition_ = pressPosition_;
            selection.remove(keyOf(pressed));
            clickOnSelected_ = false;
            editRequested(editOf(pressed, PianoRollEdit::Delete));
        } else {
            clickOnSelected_ = false;
        }
        return;
    }
    extend_ = false;
    selectionSnapshot_.clear();
    const long long length = dragging_ ? endTickForX(pressTick_, currentPosition_.x()) - pressTick_ : insertionLength_;
    if (insertMode_) {
        // Checked again with the final length, since the release can lie elsewhere than the last
        // pointer move.
        const bool fits = canPreviewNote(pressTick_, pressPitch_, length, -1);
        insertMode_ = dragging_ = previewValid_ = false;
        repaintAndNotify();
        if (fits && editRequested) {
            editedByClick_ = true;
            editedClickPosition_ = pressPosition_;
            editRequested(insertEdit(pressMeasure_, pressTick_, pressPitch_, length));
        }
    } else {
        insertMode_ = dragging_ = previewValid_ = resizeMode_ = false;
    }
    repaintAndNotify();
}

void PianoRollCanvas::rightRelease(QMouseEvent* event)
{
    rightPressed_ = false;
    bool menuWanted = false;
    if (marqueeActive_) {
        dragging_ = marqueeActive_ = false;
        cursorToSelection();
    } else {
        // The menu is wanted only when the press hit a note and no rectangle was drawn.
        menuWanted = pressedItem_ >= 0;
    }
    marqueeActive_ = extend_ = false;
    selectionSnapshot_.clear();
    if (menuWanted && contextMenuRequested && !selectedEdits().isEmpty()) {
        const QPointF global = event->globalPosition();
        // Rounds and limits a coordinate to the int range before the cast, which is undefined
        // beyond it.
        const auto whole = [](double value) {
            return static_cast<int>(std::clamp(std::round(value), static_cast<double>(std::numeric_limits<int>::min()),
                                               static_cast<double>(std::numeric_limits<int>::max())));
        };
        contextMenuRequested(QPoint(whole(global.x()), whole(global.y())));
    }
    repaintAndNotify();
    event->accept();
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so the press
// state must be set up again in doubleClicked. The release that follows still reaches leftRelease.
void PianoRollCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || score_ == nullptr) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    runGuarded([&] { doubleClicked(event); });
    event->accept();
}

void PianoRollCanvas::doubleClicked(QMouseEvent* event)
{
    const QPointF position = event->position();
    // Without this, the second click would take back what the first one did (a note drawn on the cursor cell
    // deleted again): two undo steps for a gesture that changed nothing.
    if (editedByClick_ && std::abs(position.x() - editedClickPosition_.x())
                                  + std::abs(position.y() - editedClickPosition_.y())
                              < QApplication::startDragDistance()) {
        editedByClick_ = insertMode_ = resizeMode_ = dragging_ = false;
        clickOnSelected_ = false;
        pressedItem_ = -1;
        return;
    }
    editedByClick_ = false;
    const int hit = itemAt(position.x(), position.y());
    if (hit >= 0) {
        // The copy outlives the callback, and clearing the pressed item keeps the following
        // release from deleting a second time.
        const NoteItem item = items_[hit];
        pressedItem_ = -1;
        clickOnSelected_ = cursorFree_ = false;
        resizeMode_ = dragging_ = marqueeActive_ = insertMode_ = false;
        selection.remove(keyOf(item));
        if (editRequested)
            editRequested(editOf(item, PianoRollEdit::Delete));
        repaintAndNotify();
    } else {
        // Only prepares the note: leftRelease sends it, so dragging before the second release
        // still sets its length.
        pressPosition_ = currentPosition_ = position;
        const Cell cell = cellAt(position);
        pressTick_ = cell.tick;
        pressPitch_ = cell.pitch;
        pressMeasure_ = std::max(cell.measure, 0);
        pressedItem_ = -1;
        clickOnSelected_ = resizeMode_ = marqueeActive_ = false;
        previewCached_ = false;
        if (cell.measure >= 0) {
            const bool playable = isPitchPlayable(cell.pitch);
            const bool fits = canPreviewNote(cell.tick, cell.pitch, insertionLength_, -1);
            insertMode_ = playable && fits;
            previewValid_ = fits;
            if (insertMode_)
                setCursor(Qt::SizeHorCursor);
        }
        setCursorFromPoint(position.x(), position.y());
        repaintAndNotify();
    }
}

void PianoRollCanvas::keyPressEvent(QKeyEvent* event)
{
    // Starts as true, so the key counts as taken unless handleKey returns false; in that case the
    // base class gets it.
    bool handled = true;
    runGuarded([&] { handled = handleKey(event); });
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Returns whether the key was used. The standard shortcuts come first, ahead of the test for
// modifiers, and without a laid-out track no key is taken.
bool PianoRollCanvas::handleKey(QKeyEvent* event)
{
    const tesk::Track* track = shownTrack();
    if (track == nullptr || track->measures.empty() || measureX_.empty())
        return false;
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        // A selection that cannot be copied is not deleted either: cut must never lose notes.
        if (copySelection())
            deleteSelection();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return true;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelection();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int key = event->key();
    // The equals key counts as plus, since many keyboards put plus on it with Shift. The callback
    // gets true for both and false for minus.
    if (plain && (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)) {
        if (durationStepRequested)
            durationStepRequested(key != Qt::Key_Minus);
        return true;
    }
    // Any digit enters a note at the cursor; which digit it is plays no part here. The callback
    // may take the focus away, so it is fetched back, except while a modal dialog is open.
    if (plain && key >= Qt::Key_0 && key <= Qt::Key_9) {
        insertNoteAtCursor();
        if (isVisible() && !hasFocus() && !modalActive())
            setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Left and Right move by the insertion length, Up and Down by one pitch. placeCursor keeps
    // them in range, and Right past the last bar makes it ask for a new one.
    switch (key) {
    case Qt::Key_Left:
        placeCursor(cursorTick_ - insertionLength_, cursorPitch_);
        return true;
    case Qt::Key_Right:
        placeCursor(cursorTick_ + insertionLength_, cursorPitch_);
        return true;
    case Qt::Key_Up:
        placeCursor(cursorTick_, cursorPitch_ + 1);
        return true;
    case Qt::Key_Down:
        placeCursor(cursorTick_, cursorPitch_ - 1);
        return true;
    default:
        return false;
    }
}

void PianoRollCanvas::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void PianoRollCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted without action so that the event does not travel on to a parent widget; the menu is
    // requested from rightRelease instead.
    event->accept();
}
