#pragma once
// How long each bar plays, from the compiled score: its time signature's length, or, where a voice of any track
// strikes a note past that ("Bar Exceeded"), until that note ends. A note struck inside the bar that rings past
// its end holds nobody: it sounds on into the next bar. Playback, the MIDI export and the status bar's times all
// lay their bars out by it.
#include "model/score.h"

#include <cstdint>
#include <vector>

namespace tesk {

// How long one track's bar needs: its length, or, in a voice that strikes a note past it, the end of that voice's
// last sounding beat. Rests, empty beats and ties past the signature add no time: nothing new is played there, so
// they must not hold the other tracks.
std::int64_t playedLength(const Measure& bar);

// One length in ticks per bar of the first track: the longest any track's bar needs.
std::vector<std::int64_t> playedBarLengths(const Score& score);

}
