#pragma once
// A scale heard on the preview player: its notes one after another as eighths at 120 bpm on the track's
// instrument.
#include "model/json.h"
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk::preview {

// Each note lasts 480 ticks and the next starts as it ends. The track's stored channel (0..63 over four ports)
// is taken into 0..15, and a negative program (a track without instrument) sends no program change, as playback
// does; a percussion track plays on channel 1 (0) with program 24, so the scale is heard as notes.
PlaybackSequence scaleAuditionSequence(const Json& track, const std::vector<int>& notes);

}
