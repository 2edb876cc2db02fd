#pragma once
// The chord label while the score plays: a sample of the pitch classes sounding at the played tick, and a tracker
// with memory that smooths the regular recognition over time (decaying energies per pitch class, a third heard
// shortly before upgrading a bare fifth, changes held back until they last).
#include "instruments/chord_definition.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tesk::chords {

struct PlayingChordSample {
    std::array<double, 12> weights{};
    // Bit k: in one beat, k+5 sounds with k or k+7.
    std::uint32_t fourthMask = 0;
    // Bit k: in one beat, k sounds with k+3, k+4 or k+7.
    std::uint32_t supportMask = 0;
    int lowestPitch = 128;

    int soundingCount() const;
    bool sounds(int pitchClass) const { return weights[std::size_t(((pitchClass % 12) + 12) % 12)] > 0; }
};

// The sample at a tick over every pitched track, and the start of the first track's bar holding the tick (0 before
// the first bar).
struct PlayingChordSnapshot {
    PlayingChordSample sample;
    std::int64_t barStart = 0;
};
PlayingChordSnapshot samplePlayingChord(const Score& score, std::int64_t tick);

// The 12-bit mask of a chord's pitch classes as the tracker compares them.
unsigned chordToneMask(int root, int type);

struct PlayingChord {
    int root = 0;
    int type = 0;
    bool shown = false;
    // The whole chord shown (its extension, altered fifth and bass as recognition named them).
    Definition chord;
    friend bool operator==(const PlayingChord&, const PlayingChord&) = default;
};

class PlayingChordTracker {
public:
    PlayingChordTracker() { reset(); }

    void reset();
    // chord: what the regular recognition found at the tick (none when nothing).
    PlayingChord update(std::int64_t tick, const PlayingChordSample& sample, std::optional<Definition> chord,
                        std::int64_t barStart);
    // The best major or minor triad (type 0 or 4) of the sample over the remembered energies.
    std::optional<std::pair<int, int>> bestTriad(const PlayingChordSample& sample) const;

    const std::array<double, 12>& energies() const { return energy_; }

private:
    PlayingChord current() const;
    PlayingChord keep();
    PlayingChord accept(const Definition& chord);
    PlayingChord waitFor(const Definition& chord, std::int64_t tick, std::int64_t ticks, bool dampOnAccept,
                         const PlayingChordSample& sample);
    void dampSilent(const PlayingChordSample& sample, double factor);

    std::array<double, 12> energy_{};
    int shownRoot_ = 0;
    int shownType_ = 0;
    bool shown_ = false;
    Definition shownChord_;
    int candidateRoot_ = 0;
    int candidateType_ = 0;
    bool pending_ = false;
    std::int64_t lastTick_ = -1;
    std::int64_t lastBarStart_ = -1;
    std::int64_t candidateSince_ = 0;
    std::int64_t silenceSince_ = -1;
};

}
