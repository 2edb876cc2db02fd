#pragma once
// The notated durations that spell a span of ticks exactly: fewest parts, plain and dotted values before tuplets,
// the longer parts at the end of the span.
#include "model/json.h"

#include <vector>

namespace tesk::editing {

// The longest span that is split; longer ones have no split.
inline constexpr int longestSplitSpan = 131072;

// Fills parts (emptied first) with Duration objects in time order adding up to length. True when a split exists
// (length 0 gives none and true); false, parts empty, for a negative length, one above longestSplitSpan, or one
// no combination of values reaches.
bool rhythmicParts(int length, std::vector<Json>& parts);

// Whether rhythmicParts splits the length, without building the parts: for choosing among many places to cut.
bool hasRhythmicParts(int length);

}
