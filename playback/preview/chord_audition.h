#pragma once
// What the chord diagram's listen button plays: the diagram's pitches together for one quarter note on the
// channel of the chord's track, with its instrument, bank, volume and balance.
#include "model/json.h"
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk::preview {

// The track's stored channel (0..63 over four ports) is sent as channel mod 16 to the port's device, channel 9 on
// a percussion track, so every status byte stays the message it is meant to be. Members of the track are read
// checked: a missing or mistyped one counts as its default.
PlaybackSequence chordAuditionSequence(const Json& track, const std::vector<int>& pitches);

}
