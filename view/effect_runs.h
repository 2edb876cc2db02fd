#pragma once
// Which beats of a row or bar belong together under one effect line: vibrato runs carried over ties, ottava runs
// of one octave sign, and the palm-mute and let-ring runs of beats that keep the effect without a gap. Plain
// columns in, index ranges out, so the painter only places and draws.
#include "model/measure.h"
#include "model/tie_chain.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tesk::engraving {

// One beat of one voice on a row, left to right: its column x and the x its line may reach (the bar end).
struct EffectColumn {
    const Beat* beat = nullptr;
    double x = 0;
    double endX = 0;
};

// A run of columns first..last (inclusive) and, for vibrato, where its line starts and ends.
struct EffectRun {
    std::size_t first = 0;
    std::size_t last = 0;
    double startX = 0;
    double endX = 0;
    bool operator==(const EffectRun&) const = default;
};

// Whether `next` goes on from `previous` under one line: it starts where `previous` ends and ties a note on a
// string `previous` sounds, with a tie that holds it on (not one of the track's `struck` ties).
bool tieGoesOn(const Beat& previous, const Beat& next, const StruckTies& struck);

// Vibrato runs of one pass (flags: the note-vibrato or the beat-vibrato flag): beats carrying the flag where each
// next beat starts exactly where the previous ends and ties a note on a string the previous beat sounds, with a
// tie that holds it on (not one of the track's `struck` ties, which sounds anew as an untied note does). A run
// ends at its last beat's end x, or 4 before the next column when that is sooner, and at least 1 past its start.
std::vector<EffectRun> vibratoRuns(const std::vector<EffectColumn>& columns,
                                   const std::function<std::uint16_t(const Beat&)>& flagsOf, std::uint16_t flag,
                                   const StruckTies& struck);

// Runs of beats that share a key (0 = none) where each beat starts no later than the previous one ends; a run's
// end x is its last beat's end x, or 4 before the next column when that is sooner.
std::vector<EffectRun> keyedRuns(const std::vector<EffectColumn>& columns,
                                 const std::function<int(const Beat&)>& keyOf);

// Let-ring runs as a reader takes them: one line over let-ring notes that follow one another, also on into the
// next bar (barOf: the bar of each column), broken by a rest or by a note that does not ring, which the line must
// never cover. A run's end x is 8 before the column after its last, or its last beat's end x.
std::vector<EffectRun> letRingRuns(const std::vector<EffectColumn>& columns, const std::vector<int>& barOf);

// The octave sign of a beat that takes an ottava line: 1 to 4, else 0.
int octaveKind(const Beat& beat);

// 1 when a note of the beat is palm-muted, or lets ring, else 0.
int palmMuteKey(const Beat& beat);
int letRingKey(const Beat& beat);

}
