#pragma once
// The last resort for a failure caught where nobody asked to be told: one line on standard error, so that an
// exception stopped at an event boundary is never dropped without a trace.
#include <QString>

#include <functional>

namespace tesk {

// Tells report the message when it is set, else writes "where: message" to standard error. Never throws.
void reportFailure(const std::function<void(const QString& message)>& report, const char* where,
                   const QString& message) noexcept;

}
