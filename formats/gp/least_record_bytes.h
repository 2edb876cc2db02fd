#pragma once
// What each bar, beat and note a reader builds takes at least, for counting what a file will make before making it.
#include "model/reading_budget.h"

#include <cstdint>

namespace tesk::gp {

struct LeastRecordBytes {
    std::int64_t measure;
    std::int64_t beat;
    std::int64_t note;
};

// From the templates the reader starts each record as: a copy, which reading only fills in and adds to, and the
// record's slot in the list that holds it.
inline LeastRecordBytes leastRecordBytes(const Json& measure, const Json& beat, const Json& note)
{
    const std::int64_t slot = std::int64_t(sizeof(Json));
    return LeastRecordBytes{copyBlockBytes(measure) + slot, copyBlockBytes(beat) + slot, copyBlockBytes(note) + slot};
}

}
