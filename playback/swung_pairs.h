#pragma once
// Which straight pairs of a bar triplet feel swings: two notes of the feel's value, side by side on the pair grid.
#include "model/measure.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tesk {

// Ticks of one straight note of a swung pair for a bar's triplet feel (1 eighths: 480, 2 sixteenths: 240), 0 for none.
int swingUnit(int tripletFeel);

// The pairs of one voice (0 or 1) of a bar that its triplet feel swings, as indexes into bar.beats (first, second),
// in the order of their starts. Beats that take no time are passed over; rests count.
std::vector<std::pair<std::size_t, std::size_t>> swungPairs(const Measure& bar, int voice);

// Plays the bar's swung pairs long-short, in both voices: the first beat of each pair lasts two thirds of the pair,
// the second starts there. The score ticks at which the swung pairs start, for each voice in turn.
std::vector<std::int64_t> swingBar(Measure& bar);

}
