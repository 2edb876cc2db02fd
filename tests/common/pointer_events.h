#pragma once
// Mouse events delivered as the window system delivers them, so that the application's button state follows them
// and the widget under the pointer receives them.
#include <QCoreApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace tesk::testing {

// A press, move or release at a point of a shown widget; the events are handled before it returns. Events come
// half a second apart unless told otherwise, so that two clicks make a double click only when a test says so.
inline void sendPointerEvent(QWidget* target, QPoint local, Qt::MouseButtons state, Qt::MouseButton button,
                             QEvent::Type type, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                             int millisecondsLater = 500)
{
    static int timestamp = 1000;
    timestamp += millisecondsLater;
    QWindow* window = target->window()->windowHandle();
    const QPoint global = target->mapToGlobal(local);
    qt_handleMouseEvent(window, window->mapFromGlobal(global), global, state, button, type, modifiers, timestamp);
    QCoreApplication::processEvents();
}

}
