#pragma once
// The one-second preview of an edited beat: the beats of one compiled bar that start at a tick, run through the
// playback builder as a one-track, one-bar score at the tempo in force there, trimmed to one second with every
// note still sounding ended at the cut.
#include <cstdint>

#include "model/json.h"
#include "model/score.h"
#include "playback/playback_sequence.h"

namespace tesk::preview {

// program -2 plays the track's own instrument. channel is a track "channel" object: its "volume" and "balance"
// are used. No events when no played beat with notes starts at the tick. Throws the event builder's errors (a
// MIDI channel outside 0..63).
PlaybackSequence buildMeasurePreview(const tesk::Track& track, const tesk::Measure& measure, std::int64_t tick,
                                     int bank, int bpm, const tesk::Json& channel, int program);

}
