#pragma once
// Lets the window's timers and posted events run for a while, as the event loop would between user actions, or
// until what a test waits for has come.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include <functional>

namespace tesk::testing {

inline void settleEvents(int ms = 30)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop, with short sleeps that leave the machine to the threads whose results it delivers (the
// players, the MIDI input), until `done` holds; false when the time ran out first.
inline bool pumpEventsUntil(const std::function<bool()>& done, int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline void pumpEventsFor(int milliseconds)
{
    pumpEventsUntil([] { return false; }, milliseconds);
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
