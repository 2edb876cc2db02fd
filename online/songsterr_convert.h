#pragma once
// One song of the tab service (its metadata and one notation object per track) as a complete score document:
// bars with signatures, pickup and markers, tempos, tracks with instrument, strings, capo, port and channel,
// and every beat of the first two voices.
#include <vector>

#include "model/json.h"

namespace songsterrNative {

using tesk::Json;

// The finished ScoreDocument, its timeline stamped. Throws "This song has no downloadable notation.",
// "Invalid Songsterr measure count.", "Invalid time signature." or "This Songsterr song needs more than 60
// melodic MIDI channels (four ports).", the JSON library's type error for a signature element that is no
// number, and the timeline's error for a song too long to hold.
Json convert(const Json& meta, const std::vector<Json>& tracks);

}
