#pragma once
// The score's timing in played order, built without any MIDI: bars unrolled through repeats and jumps, the pairs
// triplet feel swings and the tempo along the played timeline. The status bar's times and the repeat counts read it.
#include "playback/mix_automation.h"
#include "playback/mix_lane.h"
#include "playback/playback_sequence.h"

#include <cstdint>
#include <vector>

namespace tesk {
class Score;
}

namespace tesk::mixing {

struct TempoPoint {
    std::int64_t tick = 0; // score tick
    int bpm = 120;         // at least 1
};

// Appends the tempo lane as whole-bpm points up to endTick; a ramp becomes steps of about one bpm spread over its
// length and cut off by the next change.
void tempoSteps(const Lane& tempoLane, std::int64_t endTick, std::vector<TempoPoint>& points);

// Segments, swung pairs, tempos and length of the played timeline; no events. A repeat expansion that fails
// plays every bar once instead.
PlaybackSequence buildTimingPlan(const Score& score, const Lane& tempoLane);

// How long the song plays from its first beat to its end, repeats and jumps followed, in milliseconds: the grace
// notes playback sounds ahead of the first beat are not counted, as a written-out file plays them on the beat.
double playingMilliseconds(const Score& score);

// What the score page keeps of the score's timing. A relayout from scratch sets both flags; replacing a measure sets
// them when its mix-table changes or its timing changed.
struct TimingViews {
    Automation automation;
    Lane tempoLane; // a copy of the automation's tempo lane
    PlaybackSequence plan;
    bool automationStale = true;
    bool timingStale = true;
};

// Rebuilds what is stale: new automation makes the plan stale too. Each view is replaced as a whole.
void refreshTiming(TimingViews& views, const Score& score);

}
