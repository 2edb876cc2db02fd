/*
 * A main window that hosts toolbars and keeps their sizes and its own layout in step. An event
 * filter on the registered toolbars restarts a short single-shot timer when they show, hide or ask
 * for layout; the timer then runs relayoutToolbars, which fits widths, applies the geometry and
 * reports changes that followed a user's action. layoutReady must be set before any of this takes
 * effect, and relayoutBusy keeps a running layout from starting another. The same filter tracks
 * presses on a toolbar's handle and shows a picture of the toolbar under the cursor until it
 * floats or is released.
 */
#include "window/interface/toolbar_dock.h"

#include "model/failure_log.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QToolBar>

#include <cmath>
#include <exception>

// Caps a horizontal toolbar at its size hint so it does not stretch over the free space, and lets
// it shrink. Values are written only when they differ, so a toolbar that already fits causes no
// further layout work.
void fitToolbarWidth(QToolBar& toolbar)
{
    if (toolbar.orientation() != Qt::Horizontal)
        return;
    const int width = toolbar.sizeHint().width();
    if (toolbar.minimumWidth() != 0)
        toolbar.setMinimumWidth(0);
    if (toolbar.maximumWidth() != width)
        toolbar.setMaximumWidth(width);
}

ToolbarDockHost::ToolbarDockHost()
{
    setContentsMargins(0, 0, 0, 0);
    if (layout() != nullptr) {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
    }
    setAnimated(false);
    relayoutTimer.setSingleShot(true);
    QObject::connect(&relayoutTimer, &QTimer::timeout, this, [this] {
        try {
            relayoutToolbars();
        } catch (const std::exception& error) {
            // An exception can leave the flag set, and every later relayout would then return at
            // once.
            relayoutBusy = false;
            tesk::reportFailure(onFailure, "Toolbars", QString::fromUtf8(error.what()));
        }
    });
}

ToolbarDockHost::~ToolbarDockHost()
{
    // The toolbars are destroyed after this object's members: their signals must no longer reach the list.
    for (QToolBar* toolbar : std::as_const(registeredToolbars)) {
        QObject::disconnect(toolbar, nullptr, this, nullptr);
        toolbar->removeEventFilter(this);
    }
    registeredToolbars.clear();
    // The drag distance belongs to the whole application, so it must be restored even if the host
    // goes away in the middle of a drag.
    if (savedDragDistance >= 0) {
        QApplication::setStartDragDistance(savedDragDistance);
        savedDragDistance = -1;
    }
    draggedToolbar = nullptr;
    if (dragPreview != nullptr)
        dragPreview->hide();
}

void ToolbarDockHost::registerToolBar(QToolBar* toolbar)
{
    toolbar->setMovable(true);
    toolbar->setFloatable(true);
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar->installEventFilter(this);
    registeredToolbars.append(toolbar);
    QObject::connect(toolbar, &QToolBar::topLevelChanged, this, [this] {
        layoutChangedByUser = true;
        relayoutTimer.start(100);
    });
    // The toolbar is already being destroyed here, so its pointer is only compared and not used.
    QObject::connect(toolbar, &QObject::destroyed, this,
                     [this, toolbar] { registeredToolbars.removeAll(toolbar); });
}

void ToolbarDockHost::relayoutToolbars()
{
    if (!layoutReady || relayoutBusy)
        return;
    // While a mouse button is down the work is put off by another 100 ms, again and again until
    // release, so toolbars do not shift during a drag.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        relayoutTimer.start(100);
        return;
    }
    relayoutBusy = true;
    for (QToolBar* toolbar : registeredToolbars)
        fitToolbarWidth(*toolbar);
    // Cleared before the next call because applyLayoutGeometry returns at once while the flag is
    // set.
    relayoutBusy = false;
    applyLayoutGeometry();
    if (layoutChangedByUser && layoutChanged)
        layoutChanged();
    layoutChangedByUser = false;
}

void ToolbarDockHost::applyLayoutGeometry()
{
    if (!layoutReady || relayoutBusy || layout() == nullptr)
        return;
    relayoutBusy = true;
    layout()->setGeometry(QRect(0, 0, width(), height()));
    if (QWidget* central = centralWidget()) {
        QRect area = central->geometry();
        // The central widget is made to end at the window's right edge: with a width of 800 and a
        // left edge at 30 it gets 770. A left edge beyond the window gives 0, not a negative
        // width.
        area.setWidth(std::max(0, width() - area.left()));
        central->setGeometry(area);
    }
    relayoutBusy = false;
}

QSize ToolbarDockHost::minimumSizeHint() const
{
    QSize hint = QMainWindow::minimumSizeHint();
    // A zero width lets the window become narrower than its toolbars; the height keeps the normal
    // minimum.
    hint.setWidth(0);
    return hint;
}

bool ToolbarDockHost::event(QEvent* event)
{
    // The base class goes first, because its own handling of the layout request would otherwise
    // overwrite the geometry applied below.
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::LayoutRequest)
        applyLayoutGeometry();
    return result;
}

void ToolbarDockHost::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    applyLayoutGeometry();
}

QMenu* ToolbarDockHost::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    QAction* reset = resetActionProvider ? resetActionProvider() : nullptr;
    if (reset == nullptr)
        return menu;
    // The base class returns null when it has nothing to list, so a menu is made for the reset
    // action alone. addAction does not take ownership; the action still belongs to its provider.
    if (menu == nullptr)
        menu = new QMenu(this);
    const QList<QAction*> entries = menu->actions();
    if (!entries.isEmpty() && !entries.last()->isSeparator())
        menu->addSeparator();
    menu->addAction(reset);
    return menu;
}

bool ToolbarDockHost::eventFilter(QObject* watched, QEvent* event)
{
    // The toolbar's events are only observed here; whether they are passed on is left to the base
    // class.
    watchToolbarEvent(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

void ToolbarDockHost::watchToolbarEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (auto* toolbar = qobject_cast<QToolBar*>(watched)) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)
            dragPreviewEvent(toolbar, event);
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress)
        layoutChangedByUser = true;
    // Events raised by the running relayout are ignored, or it would keep scheduling itself. Each
    // start resets the timer, so a burst of events leads to one relayout.
    if (!relayoutBusy && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::LayoutRequest))
        relayoutTimer.start(100);
}

void ToolbarDockHost::endDragTracking()
{
    if (savedDragDistance >= 0) {
        QApplication::setStartDragDistance(savedDragDistance);
        savedDragDistance = -1;
    }
    draggedToolbar = nullptr;
    if (dragPreview != nullptr)
        dragPreview->hide();
}

void ToolbarDockHost::dragPreviewEvent(QToolBar* toolbar, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonRelease) {
        endDragTracking();
        return;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || !toolbar->isMovable())
            return;
        // Only a press near the handle starts tracking. With a handle extent of 10 that means the
        // first 18 pixels along the toolbar's direction.
        const int handle = toolbar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, toolbar) + 8;
        const int along = toolbar->orientation() == Qt::Horizontal ? position.x() : position.y();
        if (along >= handle)
            return;
        // Ends any unfinished drag first, so the distance saved below is the application's own
        // value and not the 2 set by the previous press.
        endDragTracking();
        draggedToolbar = toolbar;
        pressPosition = position;
        savedDragDistance = QApplication::startDragDistance();
        QApplication::setStartDragDistance(2);
        return;
    }
    if (draggedToolbar.isNull() || draggedToolbar != toolbar || !(mouse->buttons() & Qt::LeftButton))
        return;
    if ((position - pressPosition).manhattanLength() < 2)
        return;
    // A floating toolbar is itself visible under the cursor and needs no picture.
    if (toolbar->isFloating()) {
        if (dragPreview != nullptr)
            dragPreview->hide();
        return;
    }
    if (dragPreview == nullptr) {
        dragPreview = new QLabel(this);
        dragPreview->setObjectName(QStringLiteral("ToolbarDragPreview"));
        // The picture lies under the cursor and would otherwise receive mouse events meant for the
        // widgets beneath it.
        dragPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The picture is taken once, when it first appears, and then only moved.
    if (!dragPreview->isVisible()) {
        dragPreview->setPixmap(toolbar->grab());
        dragPreview->resize(toolbar->size());
    }
    // Subtracting the press position, which is relative to the toolbar, keeps the grabbed point
    // under the cursor.
    dragPreview->move(mapFromGlobal(QCursor::pos() - pressPosition));
    dragPreview->show();
    dragPreview->raise();
}
