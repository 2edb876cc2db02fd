#pragma once
// The conductor of an exported file: the tempo map with its ramps, the time signatures and the section markers,
// bar by bar along the played (unrolled) timeline.
#include "playback/mix_lane.h"
#include "playback/playback_sequence.h"

#include <cstdint>
#include <map>

namespace tesk {
class Score;
}

namespace tesk::midiExport {

// The tempo lane's changes up to the end tick as score tick -> bpm points; a ramp becomes one step per bpm.
void tempoRampPoints(const mixing::Lane& tempo, std::int64_t endTick, std::map<std::int64_t, std::int32_t>& points);

// Replaces the sequence's tempos and meta events from the score's tempo lane, time signatures and, when asked,
// its markers.
void buildMetaEvents(PlaybackSequence& sequence, const Score& score, bool includeMarkers);

}
