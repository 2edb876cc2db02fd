#pragma once
// Per-track decorations that reach across beats and bars: which beats carry a vibrato that continues through
// tied notes, and which alternate ending is shown over each bar. Built once per track and cached by the page.
#include "model/score.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tesk::engraving {

// Low byte 1: a note vibrato sounds on the beat; high byte 1: a beat (wide) vibrato sounds.
using VibratoFlags = std::map<const Beat*, std::uint16_t>;

inline constexpr std::uint16_t noteVibratoFlag = 0x0001;
inline constexpr std::uint16_t beatVibratoFlag = 0x0100;

// The vibrato flags of every beat of the track, carried over tied notes on the same string and voice until a
// rest in that voice or an untied note on that string ends them.
VibratoFlags vibratoContinuation(const Track& track);

// The alternate-ending mask shown over each bar: a bar's own mask spans the bars after it up to the closing
// repeat, unless a bar opening a repeat or having its own mask comes first.
std::vector<int> endingMasks(const Track& track);

}
