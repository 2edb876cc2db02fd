/*
 * Works out lengths in whole ticks, each division dropping its remainder and a zero divisor giving
 * 0.
 */
#include "model/ticks.h"

#include "model/checked_numbers.h"

namespace tesk {

std::int64_t durationTicks(std::int64_t value, bool dotted, std::int64_t enters, std::int64_t times)
{
    // A dotted quarter has value 4: 3840 / 4 = 960, plus 480, makes 1440.
    std::int64_t base = value == 0 ? 0 : ticksPerWhole / value;
    if (dotted)
        base += base / 2;
    // Multiplying first loses less: a sixteenth with 7 in the time of 4 gives 4 * 240 / 7 = 137,
    // where dividing first would give 136.
    return enters == 0 ? 0 : times * base / enters;
}

std::int64_t barTicks(std::int64_t numerator, std::int64_t denominator)
{
    // A 6/8 bar is 6 * 3840 / 8 = 2880.
    return denominator == 0 ? 0 : numerator * ticksPerWhole / denominator;
}

}

namespace tesk::editing {

std::int64_t wideDurationTicks(const Json& duration)
{
    // Each input is narrowed to int first, as documents hold 32-bit values; the products then fit in 64 bits.
    const std::int64_t value = checked::clamped(checked::integer(duration.at("value")));
    const bool dotted = duration.at("isDotted").get<bool>();
    const Json& tuplet = duration.at("tuplet");
    const std::int64_t times = checked::clamped(checked::integer(tuplet.at("times")));
    const std::int64_t enters = checked::clamped(checked::integer(tuplet.at("enters")));
    return tesk::durationTicks(value, dotted, enters, times);
}

int durationTicks(const Json& duration)
{
    return checked::clamped(wideDurationTicks(duration));
}

}
