#include "model/failure_log.h"

#include <QtGlobal>

namespace tesk {

void reportFailure(const std::function<void(const QString& message)>& report, const char* where,
                   const QString& message) noexcept
{
    try {
        if (report) {
            report(message);
            return;
        }
    } catch (...) {
        // The report itself failed; the line below still tells what happened first.
    }
    qWarning("%s: %s", where, qUtf8Printable(message));
}

}
