#pragma once
// The part of a note record and its track record that gives the note's pitch, as the score compiles it, so the
// save works out a pitch by the same rule as the page and playback (open string plus the larger of fret and capo).
#include "model/json.h"
#include "model/measure.h"
#include "model/score.h"

#include <optional>

namespace tesk::gp {

struct RecordPitch {
    Track strings; // the tuning, string count, capo and banjo flag only
    Note note;     // the string and fret only
};

// None when the note's string is not one of the track's; throws as integerOf does for a number out of range.
std::optional<RecordPitch> recordPitch(const Json& note, const Json& track);

}
