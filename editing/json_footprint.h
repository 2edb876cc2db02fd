#pragma once
// The undo budget's cost unit: an estimate of the heap bytes a json value occupies.
#include "model/json.h"

#include <cstdint>

namespace tesk {

// 16 per scalar, 39 per short string, the buffer + 16 per long string, 16 + 16 per element for arrays and
// 16 + 56 per member (plus its key's length + 1) for objects, summed over the whole value.
std::uint64_t jsonFootprint(const Json& value);

}
