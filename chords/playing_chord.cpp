/*
 * Samples the pitch classes sounding at the played tick and joins them with the recognised chord
 * into a steadier label. samplePlayingChord gathers weights and per-beat interval masks;
 * PlayingChordTracker::update ages its energies, adds the sample, lets bestTriad supply a
 * remembered third, and sends the chosen chord through a chain of tests where the first match
 * decides. These end in keep, accept, waitFor or current, which share one shown chord and one
 * pending candidate. Calls belong in rising tick order: a step back, or one of more than 1920
 * ticks, clears the memory.
 */
#include "chords/playing_chord.h"

#include "chords/sounding_notes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tesk::chords {

namespace {

// Wraps the class into 0..11 first, so callers can pass sums such as k + 7 without reducing them.
bool inMask(unsigned mask, int pitchClass)
{
    return (mask >> (((pitchClass % 12) + 12) % 12)) & 1u;
}

unsigned soundingMask(const PlayingChordSample& sample)
{
    unsigned mask = 0;
    for (int k = 0; k < 12; ++k) {
        if (sample.sounds(k))
            mask |= 1u << k;
    }
    return mask;
}

}

int PlayingChordSample::soundingCount() const
{
    return std::popcount(soundingMask(*this));
}

PlayingChordSnapshot samplePlayingChord(const Score& score, std::int64_t tick)
{
    PlayingChordSnapshot snapshot;
    if (!score.tracks.empty()) {
        // The bar grid comes from the first track alone, even when that track is percussion and
        // adds no notes.
        const auto& bars = score.tracks.front().measures;
        if (const auto bar = measureAt(bars, tick))
            snapshot.barStart = bars[*bar].start;
    }
    PlayingChordSample& sample = snapshot.sample;
    for (const Track& track : score.tracks) {
        if (track.isPercussionTrack)
            continue;
        // Steps one measure back so that a beat ringing past its own bar's end is still found.
        std::size_t m = firstMeasureEndingAfter(track.measures, tick);
        if (m > 0)
            --m;
        for (; m < track.measures.size() && track.measures[m].start <= tick; ++m) {
            for (const Beat& beat : track.measures[m].beats) {
                if (beat.status != 1 || beat.start > tick || tick >= std::int64_t(beat.start) + beat.ticks)
                    continue;
                const std::vector<int> pitches = beatPitches(track, beat);
                if (pitches.empty())
                    continue;
                // The masks are built beat by beat, so notes of different tracks never combine
                // into an interval. A beat with C, F and G sets bit 0 of fourthMask (F over C) and
                // bit 0 of supportMask (G over C).
                const unsigned set = pitchClassSet(pitches);
                for (int k = 0; k < 12; ++k) {
                    if (inMask(set, k + 5) && (inMask(set, k) || inMask(set, k + 7)))
                        sample.fourthMask |= 1u << k;
                    if (inMask(set, k) && (inMask(set, k + 3) || inMask(set, k + 4) || inMask(set, k + 7)))
                        sample.supportMask |= 1u << k;
                }
                sample.lowestPitch = std::min(sample.lowestPitch, *std::min_element(pitches.begin(), pitches.end()));
                // A fuller beat counts for more: one pitch weighs 1.0, three weigh 1.9, six or
                // more stop at 3.25. Octave doublings count as pitches here.
                const double weight = pitches.size() == 1 ? 1.0 : 1.0 + 0.45 * double(std::min<std::size_t>(pitches.size() - 1, 5));
                for (int k = 0; k < 12; ++k) {
                    if (inMask(set, k))
                        sample.weights[std::size_t(k)] += weight;
                }
            }
        }
    }
    return snapshot;
}

unsigned chordToneMask(int root, int type)
{
    const int r = ((root % 12) + 12) % 12;
    const auto bit = [r](int interval) { return 1u << ((r + interval) % 12); };
    if (type == 9)
        return bit(0) | bit(5) | bit(7);
    if (type == 14)
        return bit(0) | bit(7);
    unsigned mask = bit(0);
    // Types not singled out here get a major third and a perfect fifth. Root 9 with type 5 gives
    // the classes 9, 0, 4 and 7.
    mask |= (type >= 4 && type <= 7) || type == 12 ? bit(3) : bit(4);
    mask |= type == 12 ? bit(6) : type == 13 ? bit(8) : bit(7);
    if (type == 1 || type == 5)
        mask |= bit(10);
    if (type == 2 || type == 6)
        mask |= bit(11);
    return mask;
}

// Root, type and chord keep their old values; they are unreadable through current() while shown_
// is false. The -1 values mean "not seen yet", so the next update measures no elapsed time and no
// bar change.
void PlayingChordTracker::reset()
{
    energy_.fill(0);
    shown_ = false;
    pending_ = false;
    lastTick_ = -1;
    lastBarStart_ = -1;
    candidateSince_ = 0;
    silenceSince_ = -1;
}

PlayingChord PlayingChordTracker::current() const
{
    return shown_ ? PlayingChord{shownRoot_, shownType_, true, shownChord_} : PlayingChord{0, 0, false, {}};
}

// Confirms the shown chord and drops the candidate, whose wait then starts from zero. Returning
// current() instead leaves the candidate waiting.
PlayingChord PlayingChordTracker::keep()
{
    pending_ = false;
    candidateSince_ = 0;
    return current();
}

PlayingChord PlayingChordTracker::accept(const Definition& chord)
{
    shownRoot_ = chord.root;
    shownType_ = chord.type;
    shownChord_ = chord;
    shown_ = true;
    pending_ = false;
    candidateSince_ = 0;
    return current();
}

void PlayingChordTracker::dampSilent(const PlayingChordSample& sample, double factor)
{
    for (int k = 0; k < 12; ++k) {
        if (!sample.sounds(k))
            energy_[std::size_t(k)] *= factor;
    }
}

// Holds a change back until the same root and type have been asked for over the given ticks;
// another candidate restarts the clock. With 480 ticks, a candidate first seen at 1000 is accepted
// by the first matching call at 1480 or later. Bass and colour are not compared, so the latest
// ones are shown.
PlayingChord PlayingChordTracker::waitFor(const Definition& chord, std::int64_t tick, std::int64_t ticks,
                                          bool dampOnAccept, const PlayingChordSample& sample)
{
    const bool same = pending_ && candidateRoot_ == chord.root && candidateType_ == chord.type;
    if (same && tick - candidateSince_ >= ticks) {
        if (dampOnAccept)
            dampSilent(sample, 0.1);
        return accept(chord);
    }
    if (same)
        return current();
    pending_ = true;
    candidateRoot_ = chord.root;
    candidateType_ = chord.type;
    candidateSince_ = tick;
    return current();
}

std::optional<std::pair<int, int>> PlayingChordTracker::bestTriad(const PlayingChordSample& sample) const
{
    if (sample.soundingCount() == 0)
        return std::nullopt;
    const auto energy = [this](int k) { return energy_[std::size_t(((k % 12) + 12) % 12)]; };
    // Starts far below any real score, so a triad with a negative score can still be returned.
    double best = -1e12;
    std::optional<std::pair<int, int>> triad;
    for (int i = 0; i < 12; ++i) {
        const double rootStrength = energy(i) + (sample.sounds(i) ? 1.6 : 0.0);
        const double fifth = energy(i + 7) + (sample.sounds(i + 7) ? 1.1 : 0.0);
        if (rootStrength < 0.3)
            continue;
        for (const int interval : {4, 3}) {
            const int t = (i + interval) % 12;
            const double third = energy(t) + (sample.sounds(t) ? 1.6 : 0.0);
            // Root and third must each be sounding or remembered, and at least one triad tone must
            // sound now. A missing fifth only lowers the score.
            if (third < 0.3 || !(sample.sounds(i) || sample.sounds(i + 7) || sample.sounds(t)))
                continue;
            double penalty = 0;
            for (int k = 0; k < 12; ++k) {
                if (k == i || k == t || k == (i + 7) % 12)
                    continue;
                penalty += 1.4 * energy(k) + (sample.sounds(k) ? 2.1 : 0.0);
            }
            // Without memory, C E G scores 4 + 3.2 + 0.66 = 7.86. An added A costs 1.6 * 2.1 =
            // 3.36, leaving 4.5 for both C major and A minor; the strict comparison keeps the
            // lower root, and major before minor on one root.
            const double score = 2.5 * third + 2 * rootStrength + 0.6 * fifth - 1.6 * penalty;
            if (score > best) {
                best = score;
                triad = std::pair{i, interval == 4 ? 0 : 4};
            }
        }
    }
    return triad;
}

PlayingChord PlayingChordTracker::update(std::int64_t tick, const PlayingChordSample& sample,
                                         std::optional<Definition> chord, std::int64_t barStart)
{
    std::int64_t dt = 0;
    if (lastTick_ >= 0) {
        if (tick < lastTick_ || tick - lastTick_ > 1920)
            reset();
        else
            dt = tick - lastTick_;
    }
    lastTick_ = tick;
    // Energies halve every 720 ticks. After a reset dt is 0, so neither decay nor gain applies and
    // the first triad rests on the sounding notes alone.
    const double decay = std::exp2(-double(dt) / 720.0);
    for (double& e : energy_)
        e *= decay;
    // A new bar cuts the memory of classes that no longer sound, so the previous harmony weighs
    // less on the next choice.
    if (lastBarStart_ >= 0 && barStart != lastBarStart_)
        dampSilent(sample, 0.35);
    lastBarStart_ = barStart;

    const int count = sample.soundingCount();
    // A rest keeps the label for up to 960 ticks, counted from the first silent update; energies
    // go on decaying meanwhile.
    if (count == 0) {
        if (silenceSince_ < 0)
            silenceSince_ = tick;
        if (tick - silenceSince_ > 960) {
            shown_ = false;
            pending_ = false;
            candidateSince_ = 0;
            return {0, 0, false, {}};
        }
        return current();
    }
    silenceSince_ = -1;
    // Growth follows elapsed ticks, not the number of calls: 100 ticks at weight 1.9 add 0.25 *
    // 1.9 = 0.475, up to a ceiling of 2.
    const double gain = std::min(double(dt) / 400.0, 1.0);
    for (int k = 0; k < 12; ++k) {
        if (sample.sounds(k))
            energy_[std::size_t(k)] =
                std::min(energy_[std::size_t(k)] + gain * std::min(sample.weights[std::size_t(k)], 2.0), 2.0);
    }
    // A type 9 chord counts only if one beat holds its fourth together with its root or fifth;
    // otherwise it is treated as a power chord.
    if (chord && chord->type == 9 && !inMask(sample.fourthMask, chord->root))
        chord->type = 14;

    const auto triad = bestTriad(sample);
    int e = 0;
    int a = 0;
    // The triad may replace only a missing chord or a power chord, and with several classes
    // sounding it must share the power chord's root. A remembered E can thus turn C and G into C
    // major, while any fuller recognised chord stands.
    if (triad && !(chord && chord->type != 14) && (count == 1 || !chord || chord->root == triad->first)) {
        e = triad->first;
        a = triad->second;
    } else if (chord) {
        e = chord->root;
        a = chord->type;
    } else {
        return current();
    }
    // The chord as recognition named it when it is the one chosen, else the plain triad or power chord.
    Definition picked;
    if (chord && chord->root == e && chord->type == a) {
        picked = *chord;
    } else {
        picked.root = e;
        picked.bass = e;
        picked.type = a;
    }
    const auto plain = [&picked](int type) {
        Definition d;
        d.root = picked.root;
        d.bass = picked.root;
        d.type = type;
        return d;
    };

    if (!shown_) {
        // The first label for a type 9 chord is the bare power chord, with type 9 left waiting.
        // The candidate is set after accept, which would clear it.
        if (a == 9) {
            accept(plain(14));
            pending_ = true;
            candidateRoot_ = e;
            candidateType_ = 9;
            candidateSince_ = tick;
            return current();
        }
        return accept(picked);
    }
    // The same chord over another bass, or with another colour, is shown at once.
    if (e == shownRoot_ && a == shownType_)
        return picked == shownChord_ ? keep() : accept(picked);
    const unsigned shownTones = chordToneMask(shownRoot_, shownType_);
    const unsigned sounding = soundingMask(sample);
    // C and G alone say nothing against a shown C major or C minor, so the third stays.
    if (a == 14 && (shownType_ == 0 || shownType_ == 4) && (sounding & ~shownTones) == 0)
        return keep();
    // Type 9 must last 960 ticks. Once it has, it still passes through the tests below, which is
    // why waitFor is not used.
    if (a == 9) {
        const bool same = pending_ && candidateRoot_ == e && candidateType_ == 9;
        if (!(same && tick - candidateSince_ >= 960)) {
            if (same)
                return current();
            pending_ = true;
            candidateRoot_ = e;
            candidateType_ = 9;
            candidateSince_ = tick;
            return current();
        }
    }
    // On an unchanged root a power chord does not strip a fuller one, and a seventh over a plain
    // triad must last 960 ticks, so a passing note does not rename the chord.
    if (e == shownRoot_) {
        if (a == 14 && shownType_ != 14)
            return current();
        if ((a == 1 || a == 2 || a == 5 || a == 6) && (shownType_ == 0 || shownType_ == 4))
            return waitFor(picked, tick, 960, false, sample);
        return accept(picked);
    }
    if (count == 1 && (sounding & shownTones) != 0)
        return keep();
    // A root with no third or fifth above it in any beat, and not in the bass, is taken as melody
    // while some shown tone still sounds.
    if (!inMask(sample.supportMask, e) && sample.lowestPitch % 12 != e % 12 && (sounding & shownTones) != 0)
        return keep();
    // Two or more classes switch at once, and the old chord's silent tones drop to a tenth so they
    // hardly sway later triads. A single foreign note waits 480 ticks.
    if (count >= 2) {
        dampSilent(sample, 0.1);
        return accept(picked);
    }
    return waitFor(picked, tick, 480, true, sample);
}

}
