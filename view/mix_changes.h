#pragma once
// The one ordered list of every mix-table change of a score, and what the layout asks of it per bar: whether the
// bar shows a mix-table icon for a track and how tall its tempo row is.
#include "model/json.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tesk {
class Score;
}

namespace tesk::mixing {

struct MixChange {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beatIndex = 0;   // among the beats of its voice in that bar
    std::int64_t tick = 0; // beat start plus the change's "_gpifOffset"
    Json change;           // the beat's change, or one of the later tempos an import keeps on it
};

// Ordered by tick; equal ticks keep tracks, bars and beats in order.
std::vector<MixChange> collectChanges(const Score& score);

// A tempo, or a volume or balance meant for all tracks: shown on every track, not only on its own.
bool affectsAllTracks(const MixChange& change);

// Whether the change carries a "tempo" object, and that tempo's ramp length in quarter notes (0 when immediate).
bool hasTempo(const MixChange& change);
int tempoDuration(const MixChange& change);

// Entry k: the latest tick reached by any tempo ramp that starts at or before change k.
std::vector<std::int64_t> tempoRampEnds(const std::vector<MixChange>& changes);

// Tempo row heights in layout units: 29 for a running ramp or a ramp starting in the bar, 16 for a plain tempo.
inline constexpr int tempoRowPlain = 16;
inline constexpr int tempoRowRamp = 29;

// first: the bar shows a mix-table icon for the track; second: the height of its tempo row (0, 16 or 29).
std::pair<bool, int> tempoRowHeight(const std::vector<std::int64_t>& rampEnds, const std::vector<MixChange>& changes, int track,
                        std::int64_t barStart, std::int64_t barEnd);

}
