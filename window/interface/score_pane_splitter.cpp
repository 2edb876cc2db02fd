/*
 * Draws and drives a splitter handle that responds to dragging only from its centred grab bar. A
 * left press on the bar sets pressed, and until the release the moves go on to QSplitterHandle,
 * which does the resizing; other presses and moves are accepted and end here. A double click runs
 * through doubleClicked to the splitter's fit callback, which is looked up at click time and so
 * may be set after the handle exists.
 */
#include "window/interface/score_pane_splitter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ScorePaneHandle::ScorePaneHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    setObjectName(QStringLiteral("LowerPaneGrabBar"));
    setCursor(Qt::ArrowCursor);
    // Without tracking, moves arrive only while a button is held, and hovering over the bar would
    // go unnoticed.
    setMouseTracking(true);
}

QRect ScorePaneHandle::grabBar(QSize size)
{
    // A width of 1000 gives x = 500 - 174 = 326 and a bar 348 wide; a width of 200 gives x = 0 and
    // a bar 200 wide. The max calls keep x and the height from going negative.
    const int w = size.width();
    return QRect(std::max(w / 2, 174) - 174, 2, std::min(w, 348), std::max(size.height(), 4) - 4);
}

void ScorePaneHandle::updateHover(const QPoint& position)
{
    const bool now = grabBar(size()).contains(position);
    if (now != hovered) {
        hovered = now;
        update();
    }
    // pressed keeps the resize cursor while a drag runs beyond the bar.
    setCursor(hovered || pressed ? Qt::SizeVerCursor : Qt::ArrowCursor);
    setToolTip(hovered ? QStringLiteral("Drag to resize tracks; double-click to fit") : QString());
}

void ScorePaneHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && grabBar(size()).contains(event->position().toPoint())) {
        pressed = true;
        QSplitterHandle::mousePressEvent(event);
        return;
    }
    event->accept();
}

void ScorePaneHandle::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position().toPoint());
    if (pressed) {
        QSplitterHandle::mouseMoveEvent(event);
        return;
    }
    event->accept();
}

void ScorePaneHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed) {
        event->accept();
        return;
    }
    QSplitterHandle::mouseReleaseEvent(event);
    // Cleared before updateHover, so the cursor returns to the arrow if the drag ended off the
    // bar.
    pressed = false;
    updateHover(event->position().toPoint());
}

void ScorePaneHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && grabBar(size()).contains(event->position().toPoint()) && doubleClicked) {
        pressed = false;
        doubleClicked();
    }
    event->accept();
}

void ScorePaneHandle::enterEvent(QEnterEvent* event)
{
    updateHover(event->position().toPoint());
}

void ScorePaneHandle::leaveEvent(QEvent*)
{
    hovered = false;
    update();
}

void ScorePaneHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (hovered) {
        QColor highlight = palette().color(QPalette::Highlight);
        highlight.setAlpha(95);
        painter.fillRect(grabBar(size()), highlight);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, h - 1, w, h - 1);
    QColor grip = palette().color(QPalette::WindowText);
    grip.setAlpha(hovered ? 190 : 110);
    painter.setPen(QPen(grip, 1));
    for (int x = std::max(w / 2, 170) - 170; x < std::min(w / 2 + 170, w); x += 5) {
        painter.drawPoint(x, h / 2 - 2);
        painter.drawPoint(x, h / 2 + 2);
    }
}

void ScorePaneSplitter::nameHandles()
{
    for (int i = 0; i < count(); ++i)
        if (QSplitterHandle* each = handle(i))
            each->setObjectName(QStringLiteral("LowerPaneGrabBar"));
}

QSplitterHandle* ScorePaneSplitter::createHandle()
{
    auto* handle = new ScorePaneHandle(orientation(), this);
    handle->doubleClicked = [this] {
        if (fit)
            fit();
    };
    return handle;
}
