#pragma once
// Running the owner's code from inside a Qt event: a failure is shown through the given report and never leaves
// the event handler.
#include <QString>

#include <exception>
#include <functional>

namespace tesk::pianoRoll {

// Runs the action; the message of a standard exception it throws goes to report (when set). True when it ran
// through.
inline bool guarded(const std::function<void(const QString& message)>& report, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        if (report)
            report(QString::fromUtf8(error.what()));
        return false;
    }
}

}
