#include "chords/chord_recognition.h"

#include "chords/chord_naming.h"
#include "chords/sounding_notes.h"
#include "view/pitch_spelling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace tesk::chords {

namespace {

double recognitionBeatWeight(std::size_t notes)
{
    return notes <= 1 ? 1.0 : 1.0 + 0.45 * double(std::min<std::size_t>(notes, 6) - 1);
}

double registerFactor(int lowest)
{
    return lowest < 48 ? 5.0 : lowest < 60 ? 3.1 : 1.4;
}

bool has(unsigned set, int pitchClass)
{
    return (set >> (((pitchClass % 12) + 12) % 12)) & 1u;
}

// Bit r set when r+5 sounds together with r or r+7.
unsigned fourthSupport(unsigned set)
{
    unsigned bits = 0;
    for (int r = 0; r < 12; ++r) {
        if (has(set, r + 5) && (has(set, r) || has(set, r + 7)))
            bits |= 1u << r;
    }
    return bits;
}

// Bit x set when x sounds together with x+3, x+4 or x+7.
unsigned triadSupport(unsigned set)
{
    unsigned bits = 0;
    for (int x = 0; x < 12; ++x) {
        if (has(set, x) && (has(set, x + 3) || has(set, x + 4) || has(set, x + 7)))
            bits |= 1u << x;
    }
    return bits;
}

struct Evidence {
    std::array<double, 12> presence{};
    std::array<double, 12> bass{};
    std::array<double, 12> coverage{};
    unsigned fourth = 0;
    int beats = 0;
    int lowest = 128;
};

struct Candidate {
    int third = -1;
    int fifth = 7;
    int seventh = -1;
};

Candidate candidateTones(int type)
{
    switch (type) {
    case 0: return {4, 7, -1};
    case 4: return {3, 7, -1};
    case 9: return {5, 7, -1};
    case 1: return {4, 7, 10};
    case 5: return {3, 7, 10};
    case 2: return {4, 7, 11};
    case 6: return {3, 7, 11};
    case 12: return {3, 6, 9};
    case 13: return {4, 8, -1};
    default: return {-1, 7, -1};
    }
}

Evidence gatherEvidence(const Score& score, std::int64_t first, std::int64_t last, bool range)
{
    Evidence evidence;
    std::int64_t rangeEnd = last;
    std::array<std::vector<std::pair<std::int64_t, std::int64_t>>, 12> intervals;
    for (const Track& track : score.tracks) {
        if (track.isPercussionTrack)
            continue;
        for (std::size_t m = firstMeasureEndingAfter(track.measures, first);
             m < track.measures.size() && track.measures[m].start <= last; ++m) {
            for (const Beat& beat : track.measures[m].beats) {
                if (beat.status != 1 || beat.notes.empty())
                    continue;
                const std::int64_t start = beat.start;
                const bool taken = range ? first <= start && start <= last
                                         : start <= first && first < start + beat.ticks;
                if (!taken)
                    continue;
                const std::vector<int> pitches = beatPitches(track, beat);
                if (pitches.empty())
                    continue;
                const std::int64_t end = beatEnd(beat);
                if (range)
                    rangeEnd = std::max(rangeEnd, end);
                const int lowest = *std::min_element(pitches.begin(), pitches.end());
                evidence.lowest = std::min(evidence.lowest, lowest);
                ++evidence.beats;
                const double weight = recognitionBeatWeight(pitches.size());
                const unsigned set = pitchClassSet(pitches);
                if (!range)
                    evidence.fourth |= fourthSupport(set);
                for (int c = 0; c < 12; ++c) {
                    if (!has(set, c))
                        continue;
                    evidence.presence[std::size_t(c)] += weight;
                    if (range && end > first)
                        intervals[std::size_t(c)].emplace_back(std::max(start, first), end);
                }
                evidence.bass[std::size_t(lowest % 12)] += weight * registerFactor(lowest);
            }
        }
    }
    if (range) {
        const double span = double(std::max<std::int64_t>(rangeEnd - first, 1));
        for (std::size_t c = 0; c < 12; ++c) {
            auto& list = intervals[c];
            std::sort(list.begin(), list.end());
            std::int64_t covered = 0;
            std::int64_t runStart = 0;
            std::int64_t runEnd = -1;
            for (const auto& [start, end] : list) {
                if (runEnd < start) {
                    covered += std::max<std::int64_t>(runEnd - runStart, 0);
                    runStart = start;
                    runEnd = end;
                } else {
                    runEnd = std::max(runEnd, end);
                }
            }
            covered += std::max<std::int64_t>(runEnd - runStart, 0);
            evidence.coverage[c] = std::min(1.0, double(covered) / span);
        }
    }
    return evidence;
}

// The score of one (root, type) candidate; none when a gate refuses it.
std::optional<double> candidateScore(const Evidence& e, int r, int type, bool range)
{
    const auto at = [](const std::array<double, 12>& list, int pitchClass) {
        return list[std::size_t(((pitchClass % 12) + 12) % 12)];
    };
    const Candidate tones = candidateTones(type);
    unsigned members = 1u << (r % 12);
    if (tones.third >= 0)
        members |= 1u << ((r + tones.third) % 12);
    members |= 1u << ((r + tones.fifth) % 12);
    if (tones.seventh >= 0)
        members |= 1u << ((r + tones.seventh) % 12);

    double fit = 0;
    double total = 0;
    bool foreignSounds = false;
    for (int c = 0; c < 12; ++c) {
        const double p = e.presence[std::size_t(c)];
        total += p;
        if (has(members, c)) {
            fit += 4 * p;
        } else {
            fit -= 5.5 * p;
            foreignSounds = foreignSounds || p > 0;
        }
    }
    if (total <= 0)
        return std::nullopt;
    const double pr = at(e.presence, r);
    if (!range && pr <= 0)
        return std::nullopt;
    double score = fit + 1.8 * std::min(pr, 3.0);
    if (tones.third >= 0)
        score += 2.0 * std::min(at(e.presence, r + tones.third), 3.0);
    const double fifth = at(e.presence, r + tones.fifth);
    score += 0.5 * std::min(fifth, 2.0);

    switch (type) {
    case 9:
        if (!(pr > 0 && at(e.presence, r + 5) > 0 && at(e.presence, r + 7) > 0))
            return std::nullopt;
        if (range && (at(e.coverage, r + 5) < 0.25 || at(e.coverage, r + 7) < 0.25))
            return std::nullopt;
        if (at(e.presence, r + 4) > 0 || at(e.presence, r + 3) > 0)
            return std::nullopt;
        if (!range && !has(e.fourth, r))
            return std::nullopt;
        score += 5;
        break;
    case 14:
        if (!(pr > 0 && at(e.presence, r + 7) > 0) || at(e.presence, r + 4) > 0 || at(e.presence, r + 3) > 0)
            return std::nullopt;
        score += 7;
        break;
    default:
        if (at(e.presence, r + tones.third) <= 0)
            return std::nullopt;
        break;
    }
    if (tones.seventh >= 0) {
        const double seventh = at(e.presence, r + tones.seventh);
        if (seventh <= 0 || (range && at(e.coverage, r + tones.seventh) < 0.25))
            return std::nullopt;
        score += 1.3 * std::min(seventh, 3.0);
    }
    double bassOnTones = 0;
    for (int c = 0; c < 12; ++c) {
        if (has(members, c))
            bassOnTones += e.bass[std::size_t(c)];
    }
    score += 0.8 * bassOnTones;
    // A first inversion puts the third in the bass, and the chord a third above it (C/E heard as E minor) would
    // take the bass bonus while missing its fifth and carrying a foreign tone: only a candidate whose fifth
    // sounds, or that explains every sounding pitch class, is named after its bass.
    if (fifth > 0 || !foreignSounds)
        score += 3.7 * at(e.bass, r);
    if (type == 0 || type == 4)
        score += 0.4;
    return score;
}

Definition plainChord(int root, int type)
{
    Definition d;
    d.root = root;
    d.bass = root;
    d.type = type;
    return d;
}

std::optional<Definition> withPowerChordThird(const Score& score, Definition chord, std::int64_t tick, bool range)
{
    if (!range && chord.type == 14) {
        if (const auto third = powerChordThird(score, tick, chord.root))
            chord.type = *third;
    }
    return chord;
}

}

std::optional<Definition> recognizeChord(const Score& score, std::int64_t first, std::int64_t last, bool range)
{
    const Evidence evidence = gatherEvidence(score, first, last, range);
    if (evidence.beats == 0)
        return std::nullopt;
    unsigned sounding = 0;
    for (int c = 0; c < 12; ++c) {
        if (evidence.presence[std::size_t(c)] > 0)
            sounding |= 1u << c;
    }
    const int count = std::popcount(sounding);
    if (count == 1)
        return plainChord(std::countr_zero(sounding), 14);
    if (count == 2) {
        for (int r = 0; r < 12; ++r) {
            if (has(sounding, r) && has(sounding, r + 7))
                return withPowerChordThird(score, plainChord(r, 14), first, range);
        }
    }
    static constexpr std::array<int, 10> order = {0, 4, 9, 1, 5, 2, 6, 12, 13, 14};
    double best = -1e30;
    std::optional<Definition> chord;
    for (int r = 0; r < 12; ++r) {
        for (const int type : order) {
            const auto value = candidateScore(evidence, r, type, range);
            // Symmetric chords (diminished sevenths, augmented triads) spread over tracks can score alike on
            // several roots; the one on the lowest sounding note is the chord as written.
            const bool tieOnBass = value && chord && *value == best && r == evidence.lowest % 12
                && chord->root != evidence.lowest % 12;
            if (value && (*value > best || tieOnBass)) {
                best = *value;
                chord = plainChord(r, type);
            }
        }
    }
    if (!chord)
        return std::nullopt;
    return withPowerChordThird(score, *chord, first, range);
}

std::optional<int> powerChordThird(const Score& score, std::int64_t tick, int root)
{
    if (score.tracks.empty())
        return std::nullopt;
    std::optional<std::int64_t> barLine;
    {
        const auto& measures = score.tracks.front().measures;
        const auto next = std::partition_point(measures.begin(), measures.end(),
                                               [tick](const Measure& measure) { return measure.start <= tick; });
        if (next != measures.end())
            barLine = next->start;
    }
    struct Sounding {
        std::int64_t start;
        std::int64_t end;
        int pitch;
    };
    std::vector<Sounding> records;
    std::vector<std::pair<std::int64_t, unsigned>> onsets;
    const std::int64_t horizon = tick + 3840;
    bool ringsOver = false;
    for (const Track& track : score.tracks) {
        if (track.isPercussionTrack || track.measures.empty())
            continue;
        const auto containing = measureAt(track.measures, tick);
        std::size_t m = containing && *containing > 0 ? *containing - 1 : 0;
        for (; m < track.measures.size() && track.measures[m].start < horizon; ++m) {
            for (const Beat& beat : track.measures[m].beats) {
                if (beat.status != 1 || beat.notes.empty())
                    continue;
                const std::int64_t start = beat.start;
                const std::int64_t end = beatEnd(beat);
                if (start >= horizon || end <= tick)
                    continue;
                const std::vector<int> pitches = beatPitches(track, beat);
                for (const int pitch : pitches)
                    records.push_back({start, end, pitch});
                if (pitches.empty())
                    continue;
                const unsigned set = pitchClassSet(pitches);
                if (start > tick)
                    onsets.emplace_back(start, set);
                if (barLine && has(set, root) && has(set, root + 7) && start <= *barLine && end > *barLine)
                    ringsOver = true;
            }
        }
    }
    ringsOver = ringsOver && barLine && *barLine < horizon;
    const auto lowestAt = [&records](std::int64_t at) {
        int lowest = 128;
        for (const Sounding& record : records) {
            if (record.start <= at && at < record.end)
                lowest = std::min(lowest, record.pitch);
        }
        return lowest;
    };
    const int heldBass = lowestAt(tick);
    std::stable_sort(onsets.begin(), onsets.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < onsets.size();) {
        const std::int64_t at = onsets[i].first;
        unsigned set = 0;
        for (; i < onsets.size() && onsets[i].first == at; ++i)
            set |= onsets[i].second;
        if (barLine && at >= *barLine && !ringsOver)
            return std::nullopt;
        const int bass = lowestAt(at);
        if (heldBass <= 59 && bass <= 59) {
            const int c = bass % 12;
            const bool stays = c == root % 12 || c == (root + 7) % 12 || c == (root + 3) % 12
                || c == (root + 4) % 12 || c == heldBass % 12;
            if (!stays)
                return std::nullopt;
        }
        const bool minor = has(set, root + 3);
        const bool major = has(set, root + 4);
        if (minor && major)
            return std::nullopt;
        if (minor)
            return 4;
        if (major)
            return 0;
    }
    return std::nullopt;
}

std::optional<Definition> detectChord(const Score& score, std::int64_t first, std::int64_t last, bool range)
{
    const auto current = recognizeChord(score, first, last, range);
    if (range || first < 1 || !current || score.tracks.empty())
        return current;
    const auto& bars = score.tracks.front().measures;
    const auto barIndex = measureAt(bars, first);
    const std::int64_t barStart = barIndex ? bars[*barIndex].start : 0;
    const std::int64_t probe = barStart < first ? barStart : first - 1;
    if (probe < 0)
        return current;
    const auto previous = recognizeChord(score, probe, probe, false);
    if (!previous || previous->root == current->root || (previous->type != 0 && previous->type != 4))
        return current;
    int lowest = 128;
    unsigned support = 0;
    for (const Track& track : score.tracks) {
        if (track.isPercussionTrack || track.measures.empty())
            continue;
        const auto containing = measureAt(track.measures, first);
        std::size_t m = containing && *containing > 0 ? *containing - 1 : 0;
        for (; m < track.measures.size() && track.measures[m].start <= first; ++m) {
            for (const Beat& beat : track.measures[m].beats) {
                if (beat.status != 1 || beat.notes.empty() || beat.start > first || first >= beat.start + beat.ticks)
                    continue;
                const std::vector<int> pitches = beatPitches(track, beat);
                if (pitches.empty())
                    continue;
                lowest = std::min(lowest, *std::min_element(pitches.begin(), pitches.end()));
                support |= triadSupport(pitchClassSet(pitches));
            }
        }
    }
    if (lowest < 128 && lowest % 12 == previous->root % 12 && !has(support, current->root))
        return previous;
    return current;
}

bool chordRootSharp(const Score& score, int root, std::int64_t first, std::int64_t last, bool range,
                    int currentTrack)
{
    const int rootClass = ((root % 12) + 12) % 12;
    std::optional<std::int64_t> candidateStart;
    bool candidateSharp = true;
    for (const Track& track : score.tracks) {
        if (track.isPercussionTrack)
            continue;
        for (std::size_t m = firstMeasureEndingAfter(track.measures, first);
             m < track.measures.size() && track.measures[m].start <= last; ++m) {
            const Measure& measure = track.measures[m];
            for (const Beat& beat : measure.beats) {
                if (beat.status != 1 || beat.notes.empty())
                    continue;
                const std::int64_t start = beat.start;
                const bool taken = range ? first <= start && start <= last : start <= first && first < start + beat.ticks;
                if (!taken || (candidateStart && start >= *candidateStart))
                    continue;
                for (const Note& note : beat.notes) {
                    const auto pitch = soundingPitch(track, note);
                    if (!pitch || *pitch % 12 != rootClass)
                        continue;
                    int alteration = 0;
                    try {
                        alteration = engraving::noteStaffPosition(track, note, measure.keyAccidentals, 0).alteration;
                    } catch (const std::out_of_range&) {
                        continue;
                    }
                    if (alteration != 0 && (!candidateStart || start < *candidateStart)) {
                        candidateStart = start;
                        candidateSharp = alteration > 0;
                    }
                }
            }
        }
    }
    if (candidateStart)
        return candidateSharp;
    if (currentTrack < 0 || currentTrack >= static_cast<int>(score.tracks.size()))
        return true;
    const auto& measures = score.tracks[static_cast<std::size_t>(currentTrack)].measures;
    const std::size_t bar = firstMeasureEndingAfter(measures, first);
    if (bar >= measures.size() || measures[bar].start > first)
        return true;
    return measures[bar].keyAccidentals >= 0;
}

QString chordLabelText(const Score& score, std::int64_t first, std::int64_t last, bool range, int transposition,
                       int currentTrack)
{
    auto chord = detectChord(score, first, last, range);
    if (!chord)
        return QStringLiteral("—");
    const int untransposed = chord->root;
    chord->root = ((chord->root + transposition) % 12 + 12) % 12;
    chord->bass = chord->root;
    chord->sharp = chordRootSharp(score, untransposed, first, last, range, currentTrack);
    return chordUi::chordName(*chord);
}

}
