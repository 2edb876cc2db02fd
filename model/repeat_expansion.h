#pragma once
// The played order of bars: repeats, alternate endings and the jumps of direction signs unrolled into a list of
// bar indexes.
#include "model/measure.h"

#include <vector>

namespace tesk {

// Bar indexes (0-based) of one track's compiled measures in the order they are played. Throws "Repeat expansion
// exceeds the supported playback length." once the walk takes 1,000,000 steps or the order reaches 100,000 bars.
std::vector<int> expandRepeats(const std::vector<Measure>& measures);

}
