#pragma once
// The undo budget's cost of compiled records that an undo step keeps: the record itself and everything its
// vectors, strings and json members hold.
#include "model/measure.h"

#include <cstdint>

namespace tesk {
struct Track;
}

namespace tesk::editing {

std::uint64_t recordFootprint(const Measure& measure);
std::uint64_t recordFootprint(const Track& track);

}
