#pragma once
// Which beats of a bar share one tuplet bracket: runs of contiguous beats of one tuplet ratio, closed once they
// add up to whole tuplets. Pure, shared by painting, measure room and the tuplet editing commands.
#include "model/measure.h"

#include <vector>

namespace tesk::engraving {

// Beats of one bar, each group in ascending start order; voice 0's groups first, then voice 1's.
using BeatGroups = std::vector<std::vector<const Beat*>>;

// 1440 ticks in compound eighth-note meters (6/8, 9/8, 12/8, ...), else 960.
int beatSpan(const Measure& bar);

BeatGroups tupletGroups(const Measure& bar);

}
