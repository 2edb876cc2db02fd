#pragma once
// What chord recognition reads of the compiled score: the sounding pitch of a tablature note and the measures of
// a track that can reach a tick, found by halving searches.
#include "model/score.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::chords {

// The open string plus the larger of fret and capo (a five-string banjo's fifth string ignores a capo below 5);
// none for a tie-less empty note (type 0), a negative fret, a string outside the track or a pitch outside 0..127.
std::optional<int> soundingPitch(const Track& track, const Note& note);

// The sounding pitches of a beat's notes, in note order.
std::vector<int> beatPitches(const Track& track, const Beat& beat);

// The index of the first measure whose end lies after the tick (the size when none).
std::size_t firstMeasureEndingAfter(const std::vector<Measure>& measures, std::int64_t tick);
// The index of the last measure starting at or before the tick; none when the first starts after it.
std::optional<std::size_t> measureAt(const std::vector<Measure>& measures, std::int64_t tick);

// The played length of a beat, at least one tick.
inline std::int64_t beatEnd(const Beat& beat)
{
    return std::int64_t(beat.start) + std::max(beat.ticks, 1);
}

// The pitch-class set of a list of pitches as a 12-bit mask.
unsigned pitchClassSet(const std::vector<int>& pitches);

}
