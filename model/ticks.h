#pragma once
// The time base of every score position, and the length in ticks of a written duration and of a bar.
#include "model/json.h"

#include <cstdint>

namespace tesk {

inline constexpr int ticksPerQuarter = 960;
inline constexpr int ticksPerWhole = 3840;
// Bar 1 starts one quarter in, not at 0.
inline constexpr int firstBarTick = 960;
// No stored tick may pass the largest 32-bit signed integer.
inline constexpr std::int64_t maxTick = 2147483647;

// 3840 / value, plus half of that when dotted, times "times" / "enters" (multiplying first); 0 for a zero value
// or zero enters.
std::int64_t durationTicks(std::int64_t value, bool dotted, std::int64_t enters, std::int64_t times);

// numerator × 3840 / denominator in integer division, 0 for a zero denominator; 64-bit so no product overflows.
std::int64_t barTicks(std::int64_t numerator, std::int64_t denominator);

}

namespace tesk::editing {

// The ticks of a Duration object: 3840 / value, plus half of that when dotted, times "times" / "enters" of the
// tuplet (multiplying first). No range checks: a zero value or zero enters gives 0.
int durationTicks(const Json& duration);

// The same in 64 bits, unclamped, for running positions that are checked against the tick limit.
std::int64_t wideDurationTicks(const Json& duration);

}
