#pragma once
// How long each bar plays, from the compiled score: its time signature's length, or, where a voice of any track
// sounds a note past that ("Bar Exceeded"), until the last such note ends. Playback, the MIDI export and the
// status bar's times all lay their bars out by it.
#include "model/score.h"

#include <cstdint>
#include <vector>

namespace tesk {

// How long one track's bar needs: its length, or the end of its last sounding beat when that lies later. Rests and
// empty beats past the signature add no time: nothing sounds there, so they must not hold the other tracks.
std::int64_t playedLength(const Measure& bar);

// One length in ticks per bar of the first track: the longest any track's bar needs.
std::vector<std::int64_t> playedBarLengths(const Score& score);

}
