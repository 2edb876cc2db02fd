#include "chords/chord_recognition.h"

#include "chords/chord_naming.h"
#include "chords/sounding_notes.h"
#include "model/pitch_spelling.h"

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

// Bit r set when r+interval (the fourth or the second of a suspended chord) sounds together with r or r+7.
unsigned suspensionSupport(unsigned set, int interval)
{
    unsigned bits = 0;
    for (int r = 0; r < 12; ++r) {
        if (has(set, r + interval) && (has(set, r) || has(set, r + 7)))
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
    unsigned second = 0;
    int beats = 0;
    int lowest = 128;
};

// One chord the recognition can name: its definition on root C, the tones it is scored on, and how it is gated.
struct Candidate {
    Definition chord;
    unsigned mask = 0;  // its pitch classes on root C
    // The unaltered fifth, which a voicing may leave out: the chord still spells the notes without it.
    unsigned optionalFifth = 0;
    // Every tone that must sound at one tick (root, third, the colours below), on root C.
    unsigned required = 0;
    // Its root, third, fifth and seventh (or sixth) on root C: a bass among them makes an inversion.
    unsigned chordTones = 0;
    int third = -1;     // the tone scored as the third (the second or fourth of a suspended chord); -1 none
    int fifth = 7;
    int suspension = 0; // 2 or 5 for the suspended chords, 0 otherwise
    // A suspended chord with a seventh and ninth still names its notes without the fifth (C9sus4 as x3333x).
    bool fifthNeeded = true;
    // Sevenths, sixths, extensions and altered tones: each must sound (in a range, during a quarter of it).
    std::vector<int> colours;
    // The triads keep their small preference over the richer chords that sound the same notes.
    bool plainTriad = false;
};

// A chord as the name builder writes it; the omitted slots (ninth 4, eleventh 5) are the tones guitarists leave
// out of elevenths and thirteenths.
Definition spelled(int type, int extension = 0, bool add = false, std::initializer_list<int> omitted = {})
{
    Definition d;
    d.type = type;
    d.extension = extension;
    d.add = add;
    for (const int slot : omitted)
        d.omissions[std::size_t(slot)] = true;
    return d;
}

Definition altered(Definition d, int fifth, int ninth = 0, int eleventh = 0)
{
    d.fifth = fifth;
    d.ninth = ninth;
    d.eleventh = eleventh;
    return d;
}

Candidate makeCandidate(const Definition& chord)
{
    Candidate candidate;
    candidate.chord = chord;
    const std::array<int, 7> tones = toneIntervals(chord);
    candidate.mask = pitchClassMask(chord);
    candidate.third = tones[1];
    candidate.fifth = tones[2];
    const int type = chord.type;
    candidate.suspension = type == 8 || type == 9 || type == 10 || type == 11 ? tones[1] : 0;
    candidate.fifthNeeded = type == 14 || (candidate.suspension != 0 && chord.extension == 0);
    if (tones[2] == 7 && !candidate.fifthNeeded)
        candidate.optionalFifth = 1u << tones[2];
    if (chord.fifth != 0)
        candidate.colours.push_back(tones[2]);
    for (std::size_t slot = 3; slot < tones.size(); ++slot) {
        if (tones[slot] >= 0 && !chord.omissions[slot])
            candidate.colours.push_back(tones[slot]);
    }
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if (tones[slot] >= 0 && !chord.omissions[slot])
            candidate.chordTones |= 1u << tones[slot];
    }
    candidate.required = 1u;
    if (candidate.fifthNeeded)
        candidate.required |= 1u << tones[2];
    if (candidate.third >= 0)
        candidate.required |= 1u << candidate.third;
    for (const int colour : candidate.colours)
        candidate.required |= 1u << colour;
    candidate.plainTriad = (type == 0 || type == 4) && chord.extension == 0 && chord.fifth == 0;
    return candidate;
}

// In tie order: the triads, sevenths and the other chords named before, then the ones guitarists play every day
// that share notes with them (diminished triad, half-diminished, sus2, sixths, added and full ninths, 7sus4, and
// the thirteenth that leaves out its eleventh as players do), then the extended and altered chords: 6/9 and minor
// 6/9, elevenths and minor elevenths over their third (with or without the ninth), 9sus4, the thirteenth without
// its ninth, minor and major thirteenths, 7b9, 7#9, 7#5, maj7#11, the half-diminished ninth and eleventh, and 7b5
// (whose notes are also the 7b5 a tritone away: the one on the bass is the chord as played).
const std::vector<Candidate>& candidates()
{
    static const std::vector<Candidate> list = [] {
        const Definition plain[] = {
            spelled(0),  spelled(4),  spelled(9),  spelled(1),  spelled(5),  spelled(2),  spelled(6),
            spelled(12), spelled(13), spelled(14), altered(spelled(4), 1), altered(spelled(5), 1),
            spelled(8),  spelled(3),  spelled(7),  spelled(0, 1, true), spelled(4, 1, true), spelled(1, 1),
            spelled(5, 1), spelled(2, 1), spelled(11), spelled(1, 3, false, {5}),
            spelled(3, 1, true), spelled(7, 1, true),
            spelled(1, 2), spelled(1, 2, false, {4}), spelled(5, 2), spelled(5, 2, false, {4}),
            spelled(11, 1, true),
            spelled(1, 3, false, {4, 5}), spelled(5, 3, false, {5}), spelled(2, 3, false, {5}),
            altered(spelled(1), 0, 1), altered(spelled(1), 0, 2), altered(spelled(1), 2), altered(spelled(2), 0, 0, 2),
            altered(spelled(5, 1), 1), altered(spelled(5, 2), 1), altered(spelled(5, 2, false, {4}), 1),
            altered(spelled(1), 1),
        };
        std::vector<Candidate> all;
        for (const Definition& d : plain)
            all.push_back(makeCandidate(d));
        return all;
    }();
    return list;
}

unsigned rotated(unsigned mask, int root)
{
    const int r = ((root % 12) + 12) % 12;
    return ((mask << r) | (mask >> (12 - r))) & 0xfffu;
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
                if (!range) {
                    evidence.fourth |= suspensionSupport(set, 5);
                    evidence.second |= suspensionSupport(set, 2);
                }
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

// The sum of a per-pitch-class list over the classes of a mask, in ascending order.
double sumOver(const std::array<double, 12>& list, unsigned mask)
{
    double sum = 0;
    for (; mask != 0; mask &= mask - 1)
        sum += list[std::size_t(std::countr_zero(mask))];
    return sum;
}

// What every candidate's score reads of the evidence, computed once per recognition.
struct Totals {
    double presence = 0;
    unsigned sounding = 0;
};

// The score of one candidate on root r; none when a gate refuses it. The gates come first so that the many
// candidates that cannot sound here cost little.
std::optional<double> candidateScore(const Evidence& e, const Totals& totals, int r, const Candidate& candidate,
                                     bool range)
{
    const auto at = [](const std::array<double, 12>& list, int pitchClass) {
        return list[std::size_t(((pitchClass % 12) + 12) % 12)];
    };
    if (totals.presence <= 0)
        return std::nullopt;
    const double pr = at(e.presence, r);
    if (!range && pr <= 0)
        return std::nullopt;
    double bonus = 0;
    if (candidate.suspension != 0) {
        const int step = candidate.suspension;
        if (!(pr > 0 && at(e.presence, r + step) > 0) || (candidate.fifthNeeded && at(e.presence, r + 7) <= 0))
            return std::nullopt;
        if (range && (at(e.coverage, r + step) < 0.25 || (candidate.fifthNeeded && at(e.coverage, r + 7) < 0.25)))
            return std::nullopt;
        if (at(e.presence, r + 4) > 0 || at(e.presence, r + 3) > 0)
            return std::nullopt;
        if (!range && !has(step == 5 ? e.fourth : e.second, r))
            return std::nullopt;
        bonus = 5;
    } else if (candidate.chord.type == 14) {
        if (!(pr > 0 && at(e.presence, r + 7) > 0) || at(e.presence, r + 4) > 0 || at(e.presence, r + 3) > 0)
            return std::nullopt;
        bonus = 7;
    } else if (at(e.presence, r + candidate.third) <= 0) {
        return std::nullopt;
    }
    double colours = 0;
    for (const int colour : candidate.colours) {
        const double present = at(e.presence, r + colour);
        if (present <= 0 || (range && at(e.coverage, r + colour) < 0.25))
            return std::nullopt;
        colours += 1.3 * std::min(present, 3.0);
    }

    const unsigned members = rotated(candidate.mask, r);
    const bool foreignSounds = (totals.sounding & ~members) != 0;
    const double fit = 9.5 * sumOver(e.presence, members) - 5.5 * totals.presence;
    double score = fit + 1.8 * std::min(pr, 3.0);
    if (candidate.third >= 0)
        score += 2.0 * std::min(at(e.presence, r + candidate.third), 3.0);
    const double fifth = at(e.presence, r + candidate.fifth);
    score += 0.5 * std::min(fifth, 2.0);
    score += bonus;
    score += colours;
    score += 0.8 * sumOver(e.bass, members);
    // A first inversion puts the third in the bass, and the chord a third above it (C/E heard as E minor) would
    // take the bass bonus while missing its fifth and carrying a foreign tone: only a candidate whose fifth
    // sounds, or that explains every sounding pitch class, is named after its bass.
    if (fifth > 0 || !foreignSounds)
        score += 3.7 * at(e.bass, r);
    if (candidate.plainTriad)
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

// The bass the chord is named over: the note heard lowest, in a range the one heard most as the bass (the root,
// when given, on a tie).
int heardBass(const Evidence& e, int root, bool range)
{
    if (!range)
        return e.lowest % 12;
    int bass = root >= 0 ? root : 0;
    for (int c = 0; c < 12; ++c) {
        if (e.bass[std::size_t(c)] > e.bass[std::size_t(bass)])
            bass = c;
    }
    return bass;
}

// The chord over its bass: whenever the bass is not the root it is written after a slash, a chord tone (an
// inversion) or not (C7/F#).
Definition namedOverBass(const Evidence& e, Definition chord, bool range)
{
    if (e.lowest < 128)
        chord.bass = heardBass(e, chord.root, range);
    return chord;
}

std::optional<Definition> withPowerChordThird(const Score& score, Definition chord, std::int64_t tick, bool range)
{
    if (!range && chord.type == 14) {
        if (const auto third = powerChordThird(score, tick, chord.root))
            chord.type = *third;
    }
    return chord;
}

// The key signature of the track's bar at the tick; none outside the bars.
std::optional<int> keyAccidentalsAt(const Track& track, std::int64_t tick)
{
    const std::size_t bar = firstMeasureEndingAfter(track.measures, tick);
    if (bar >= track.measures.size() || track.measures[bar].start > tick)
        return std::nullopt;
    return track.measures[bar].keyAccidentals;
}

}

std::optional<Definition> recognizeChord(const Score& score, std::int64_t first, std::int64_t last, bool range)
{
    const Evidence evidence = gatherEvidence(score, first, last, range);
    if (evidence.beats == 0)
        return std::nullopt;
    unsigned sounding = 0;
    // The notes a chord has to spell exactly: in a range, those heard during a quarter of it at least, so that
    // a passing note does not turn the bar's chord into another.
    unsigned held = 0;
    for (int c = 0; c < 12; ++c) {
        if (evidence.presence[std::size_t(c)] > 0) {
            sounding |= 1u << c;
            if (!range || evidence.coverage[std::size_t(c)] >= 0.25)
                held |= 1u << c;
        }
    }
    const int count = std::popcount(sounding);
    // One pitch class is a note, not a chord.
    if (count == 1)
        return std::nullopt;
    if (count == 2) {
        for (int r = 0; r < 12; ++r) {
            if (has(sounding, r) && has(sounding, r + 7))
                return withPowerChordThird(score, namedOverBass(evidence, plainChord(r, 14), range), first, range);
        }
    }
    // A chord whose notes are exactly the ones heard (its plain fifth may be left out) wins over any that adds one
    // or leaves out another; among those, the readings a guitarist writes first, and then the score, decide. Next
    // comes a chord that spells every note above a foreign bass (C7 over F#), and last the best score.
    struct Best {
        int rank = 1 << 20;
        double value = -1e30;
        std::optional<Definition> chord;
    };
    Best best;
    Best exact;
    Best overBass;
    const int lowestClass = evidence.lowest % 12;
    const auto consider = [lowestClass](Best& into, int rank, double value, int r, const Candidate& candidate) {
        // Symmetric chords (diminished sevenths, augmented triads) spread over tracks can score alike on
        // several roots; the one on the lowest sounding note is the chord as written.
        const bool tieOnBass = into.chord && rank == into.rank && value == into.value && r == lowestClass
            && into.chord->root != lowestClass;
        if (rank < into.rank || (rank == into.rank && value > into.value) || tieOnBass) {
            into.rank = rank;
            into.value = value;
            Definition chord = candidate.chord;
            chord.root = r;
            chord.bass = r;
            into.chord = chord;
        }
    };
    const int bass = heardBass(evidence, -1, range);
    const unsigned bassBit = 1u << bass;
    // The notes above a bass the chord does not hold: only a full chord of three notes or more is named over it.
    const unsigned upper = held & ~bassBit;
    const bool foreignBassPossible = std::popcount(upper) >= 3;
    Totals totals;
    totals.sounding = sounding;
    for (const double p : evidence.presence)
        totals.presence += p;
    for (int r = 0; r < 12; ++r) {
        for (const Candidate& candidate : candidates()) {
            // Every tone the gates ask for must sound (at one tick also the root): most candidates stop here.
            const unsigned required = rotated(range ? candidate.required & ~1u : candidate.required, r);
            if ((required & ~sounding) != 0)
                continue;
            const auto value = candidateScore(evidence, totals, r, candidate, range);
            if (!value)
                continue;
            consider(best, 0, *value, r, candidate);
            const unsigned members = rotated(candidate.mask, r);
            const unsigned optional = rotated(candidate.optionalFifth, r);
            const auto spells = [members, optional](unsigned notes) {
                return (notes & ~members) == 0 && ((members & ~notes) & ~optional) == 0;
            };
            if (spells(held)) {
                const bool complete = members == held;
                const bool onRoot = r == bass;
                const bool inversion = (rotated(candidate.chordTones, r) & bassBit) != 0;
                // On its root and whole; an inversion of a whole chord; on its root without its fifth; over one
                // of its extensions (Bbadd9/C gives way to C9sus4); the rest.
                const int rank = complete ? (onRoot ? 0 : inversion ? 1 : 3) : onRoot ? 2 : 4;
                consider(exact, rank, *value, r, candidate);
            } else if (foreignBassPossible && spells(upper)) {
                consider(overBass, members == upper ? 0 : 1, *value, r, candidate);
            }
        }
    }
    if (exact.chord)
        return withPowerChordThird(score, namedOverBass(evidence, fifthAsHeard(*exact.chord, sounding), range), first,
                                   range);
    if (overBass.chord) {
        Definition chord = fifthAsHeard(*overBass.chord, sounding);
        chord.bass = bass;
        return chord;
    }
    if (!best.chord)
        return std::nullopt;
    return withPowerChordThird(score, namedOverBass(evidence, fifthAsHeard(*best.chord, sounding), range), first,
                               range);
}

Definition fifthAsHeard(Definition chord, unsigned sounding)
{
    const int fifth = toneIntervals(chord)[2];
    if (chord.fifth == 0 && fifth >= 0 && !has(sounding, chord.root + fifth))
        chord.omissions[2] = true;
    return chord;
}

unsigned soundingPitchClasses(const Score& score, std::int64_t first, std::int64_t last, bool range)
{
    const Evidence evidence = gatherEvidence(score, first, last, range);
    unsigned sounding = 0;
    for (int c = 0; c < 12; ++c) {
        if (evidence.presence[std::size_t(c)] > 0)
            sounding |= 1u << c;
    }
    return sounding;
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

std::optional<bool> writtenRootSharp(const Score& score, int root, std::int64_t first, std::int64_t last, bool range,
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
                        alteration = engraving::soundingSpelling(track, note, measure.keyAccidentals).alteration;
                        // Without sharps or flats in the key the page writes a black key as a sharp unless the
                        // file or the user chose its letter: only a chosen spelling tells the chord's.
                        if (measure.keyAccidentals == 0 && !note.swapAccidentals
                            && !engraving::fileSpelling(note, engraving::concertPitch(track, note), 0, 0))
                            continue;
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
        return std::nullopt;
    const std::optional<int> key = keyAccidentalsAt(score.tracks[static_cast<std::size_t>(currentTrack)], first);
    if (!key || *key == 0)
        return std::nullopt;
    return *key > 0;
}

bool usualRootSharp(const Definition& chord)
{
    // A diminished chord's root leads up to the chord it belongs to (G#dim in A minor); every other root on a black
    // key takes the name keys usually carry: C#, Eb, F#, Ab, Bb.
    const bool diminished = chord.type == 12 || ((chord.type == 4 || chord.type == 5) && chord.fifth == 1);
    switch (((chord.root % 12) + 12) % 12) {
    case 3: case 8: case 10: return diminished;
    default: return true;
    }
}

Definition shownChord(const Score& score, const Definition& chord, int transposition, std::int64_t first,
                      std::int64_t last, bool range, int currentTrack)
{
    Definition shown = transposedChord(chord, transposition);
    shown.sharp = writtenRootSharp(score, chord.root, first, last, range, currentTrack).value_or(usualRootSharp(shown));
    return shown;
}

bool keySharp(const Track& track, std::int64_t tick)
{
    return keyAccidentalsAt(track, tick).value_or(0) >= 0;
}

Definition transposedChord(Definition chord, int transposition)
{
    chord.root = ((chord.root + transposition) % 12 + 12) % 12;
    chord.bass = ((chord.bass + transposition) % 12 + 12) % 12;
    return chord;
}

QString chordLabelText(const Score& score, std::int64_t first, std::int64_t last, bool range, int transposition,
                       int currentTrack)
{
    const auto chord = detectChord(score, first, last, range);
    if (!chord)
        return QStringLiteral("—");
    return chordUi::chordName(shownChord(score, *chord, transposition, first, last, range, currentTrack));
}

}
