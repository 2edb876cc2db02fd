#pragma once
// Re-frets every note of a track onto the track's (new) strings so that each note keeps the pitch it sounded
// under the old tuning. Keeps no state: safe to run on any thread, each call on its own JSON.
#include "model/json.h"

namespace tesk::editing {

// Strict placement (both flags false) returns false and leaves newTrack unchanged when some note has no place;
// deleting placement removes such notes; octave-shifting placement may move notes by whole octaves first.
bool preserveTuningPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable);

}
