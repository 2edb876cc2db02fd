#pragma once
// The sequence the main player plays: the score with repeats unrolled, the metronome's clicks, the tempo
// coefficient, and the loop with its speed trainer, from what the window holds.
#include "playback/playback_sequence.h"

#include <array>
#include <cstdint>

namespace tesk {

class Score;

// The loop options of the transport.
struct LoopOptions {
    bool enabled = false;
    bool speedTrainer = false;
    std::int32_t startPercent = 50;
    std::int32_t targetPercent = 100;
    std::int32_t stepPercent = 10;
    bool wholeSong = true;
    // The range covers whole bars (else it runs between the beats of a partial selection).
    bool wholeBars = true;
    // 0 whole song, 1 bar range, 2 current selection.
    int rangeMode = 0;
    std::int64_t startTick = 0; // score tick, inclusive
    std::int64_t endTick = 0;   // score tick, exclusive
};

struct MainPlaybackOptions {
    std::array<int, 2> metronomeNotes{37, 37};        // accented, other beats
    std::array<int, 2> metronomeVelocities{127, 90};  // accented, other beats
    std::array<int, 4> portDevices{-1, -1, -1, -1};   // output device of ports 1..4, -1 for none
    bool applyCoefficient = false;
    int coefficientPercent = 50;
    LoopOptions loop;
    // Loop passes the trainer has completed: 0 for a fresh start, the player's count when re-planning.
    std::int32_t passes = 0;
};

// The port the clicks play on: the first of 1..4 with a device, else 1.
int metronomePort(const std::array<int, 4>& portDevices);

// Throws what buildPlaybackSequence throws.
PlaybackSequence prepareMainPlayback(const Score& score, const MainPlaybackOptions& options);

}
