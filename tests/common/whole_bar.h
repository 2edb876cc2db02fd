#pragma once
// What the undo history would keep of one bar kept whole, for the tests that price an edit of bars against the bars
// it touches: the bar's header, and every track's measure and compiled bar.
#include "editing/json_footprint.h"
#include "editing/record_footprint.h"
#include "model/score.h"

#include <cstdint>

namespace tesk::testing {

inline std::uint64_t wholeBarFootprint(const Score& score, int bar)
{
    const auto index = static_cast<std::size_t>(bar);
    std::uint64_t bytes = jsonFootprint(score.document["song"]["measureHeaders"][index]);
    for (std::size_t t = 0; t < score.tracks.size(); ++t)
        bytes += jsonFootprint(score.document["song"]["tracks"][t]["measures"][index])
                 + editing::recordFootprint(score.tracks[t].measures[index]);
    return bytes;
}

}
