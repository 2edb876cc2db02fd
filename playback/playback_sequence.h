#pragma once
// The timed MIDI messages of one playback or preview, with the tempo map, the transport settings and the timeline
// that maps played (unrolled, swung) ticks back to score ticks.
#include <cstdint>
#include <string>
#include <vector>

namespace tesk {
class Score;

// A tempo scaled by a percentage, rounded half away from zero; 1 when that comes below 2.
std::int32_t scaledBpm(std::int32_t bpm, double percent);
}

struct PlaybackEvent {
    std::int64_t tick = 0;      // played tick at which the message is due
    std::uint32_t message = 0;  // status | data1 << 8 | data2 << 16 | port slot << 24
    std::int32_t order = 0;     // tie-break among events of one tick, ascending
    std::int32_t track = -1;    // score track; -1 no track, -2 metronome click
};

struct PlaybackTempo {
    std::int64_t tick = 0;  // played tick from which the tempo applies
    std::int32_t bpm = 120; // quarter notes per minute, at least 1
};

// A straight pair that triplet feel plays long-short: it starts at `tick` and spans 2 x `unit` score ticks.
struct PlaybackFeelSegment {
    std::int64_t tick = 0;
    std::int32_t unit = 0;
};

// One played bar: where it starts in the played timeline and in the score.
struct PlaybackSegment {
    std::int64_t playedStart = 0;
    std::int64_t scoreStart = 0;
    std::int64_t length = 0;
    std::int32_t bar = 0;
};

struct PlaybackMetaEvent {
    std::int64_t tick = 0;
    std::int32_t type = 0; // 88 time signature, 6 marker
    std::vector<std::uint8_t> data;
};

// The loop and speed-trainer state handed to PlaybackSequence::applyLoop.
struct PlaybackLoopSettings {
    bool loop = false;
    bool speedTrainer = false;
    std::int32_t startPercent = 50;
    std::int32_t targetPercent = 100; // approached and never passed
    std::int32_t stepPercent = 10;    // per completed pass
    std::int32_t passes = 0;          // loop passes already completed
    std::int64_t startTick = 0;       // played, inclusive
    std::int64_t endTick = 0;         // played, exclusive
};

struct PlaybackSequence {
    std::vector<std::string> trackNames;
    std::vector<PlaybackFeelSegment> feelSegments;
    std::int32_t clickAccentNote = 37;
    std::int32_t clickNote = 37;
    std::int32_t clickAccentVelocity = 127;
    std::int32_t clickVelocity = 90;
    std::int32_t countInBeats = 0;
    std::int32_t countInBeatTicks = 960;
    std::int32_t countInSkipTicks = 0;
    bool loopEnabled = false;
    bool trainerEnabled = false;
    std::int32_t trainerStartPercent = 50;
    std::int32_t trainerTargetPercent = 100;
    std::int32_t trainerStepPercent = 10;
    std::int32_t loopPasses = 0;
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;
    std::vector<PlaybackTempo> baseTempos;
    std::vector<PlaybackEvent> events;
    std::vector<PlaybackTempo> tempos;
    std::vector<PlaybackMetaEvent> metaEvents;
    std::int64_t length = 0;
    std::int64_t scoreOffset = 0;
    std::int32_t tailMs = 0;
    std::vector<PlaybackSegment> segments;

    // The score tick a played tick falls on: swing undone, then mapped through the unrolled bars.
    std::int64_t scoreTick(std::int64_t playedTick) const;

    // The played tick of a score tick; among repeated occurrences of a bar, the one whose played-minus-score
    // offset is closest to that of `currentPlayedTick`.
    std::int64_t playedTick(std::int64_t scoreTick, std::int64_t currentPlayedTick) const;

    // One metronome click per beat of every played bar, on port 1..4 (clamped), track -2.
    void addMetronome(const tesk::Score& score, int port);

    // Stores the loop and trainer state, keeps the tempos as baseTempos and scales the tempos for the pass.
    void applyLoop(const PlaybackLoopSettings& settings);

    // Milliseconds from played tick 0 to `tick` over the tempo map, 120 bpm before its first entry.
    double millisecondsAt(std::int64_t tick) const;
};
