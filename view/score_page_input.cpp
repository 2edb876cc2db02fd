#include "view/score_page.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

// The hit tests, cursor moves and selections of mouse, keyboard and context-menu events come with the page's
// input handling; until then every event takes QWidget's handling, as on a page without a score.

bool ScorePage::event(QEvent* event)
{
    return QWidget::event(event);
}

void ScorePage::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void ScorePage::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void ScorePage::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
}

void ScorePage::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void ScorePage::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void ScorePage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}

void ScorePage::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget::contextMenuEvent(event);
}
