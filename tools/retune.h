#pragma once
// Re-frets every note of a track onto the track's (new) strings so that each note keeps the pitch it sounded
// under the old tuning. Keeps no state: safe to run on any thread, each call on its own JSON.
#include "model/json.h"

namespace tesk::editing {

// Strict placement (both flags false) returns false and leaves newTrack unchanged when some note has no place;
// deleting placement removes such notes; octave-shifting placement may move notes by whole octaves first.
bool preserveTuningPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable);

// The same after a pitch tool moved the notes of newTrack: each fret (grace and trill frets too) is the distance
// above the old open string of the pitch it must sound, which may lie under the capo or below the nut.
bool placeMovedPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable);

// Strict placement for the importers, whose staves read a track's "offset" as raising every string and count
// frets from there, negative ones included.
bool placeImportedPitches(const Json& oldTrack, Json& newTrack);

}
