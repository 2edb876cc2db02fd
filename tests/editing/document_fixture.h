#pragma once
// Reaching into a score document built by a test.
#include "model/json.h"

#include <cstddef>

namespace tesk::testing {

// The measure of the document at (track, bar).
inline Json& measureOf(Json& document, int track, int bar)
{
    return document["song"]["tracks"][static_cast<std::size_t>(track)]["measures"][static_cast<std::size_t>(bar)];
}

}
