#pragma once
// Lets the window's timers and posted events run for a while, as the event loop would between user actions.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

namespace tesk::testing {

inline void settleEvents(int ms = 30)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Shows the window and waits, at most five seconds, until it is the active one, so that its shortcuts fire.
inline bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(5000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window.isActiveWindow();
}

}
