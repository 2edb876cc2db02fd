/*
 * Times keyboard entry on a steady millisecond clock that can be swapped: a restart notes the
 * clock's reading, and the elapsed time is the difference from it.
 */
#include "editing/entry_state.h"

#include <chrono>

namespace tesk::editing {

FretDigitTimer::FretDigitTimer()
    : clock([] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    })
{
}

void FretDigitTimer::restart()
{
    started = clock();
    running = true;
}

std::int64_t FretDigitTimer::elapsed() const
{
    return clock() - started;
}

}
