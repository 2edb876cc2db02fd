#include "chords/voicings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <unordered_set>

namespace tesk::chords {

namespace {

constexpr long stepBudget = 350000;

// How many fingers a shape needs, a barre counting as one finger for the strings it holds at its fret.
int fingersNeeded(const std::vector<int>& frets)
{
    int fingers = 0;
    int distinct[8];
    int distinctCount = 0;
    for (const int fret : frets) {
        if (fret <= 0)
            continue;
        ++fingers;
        if (std::find(distinct, distinct + distinctCount, fret) == distinct + distinctCount && distinctCount < 8)
            distinct[distinctCount++] = fret;
    }
    for (int k = 0; k < distinctCount; ++k) {
        const int fret = distinct[k];
        const std::size_t reach = barreReach(frets, fret);
        if (reach > 0)
            fingers -= int(std::count(frets.begin(), frets.begin() + std::ptrdiff_t(reach), fret)) - 1;
    }
    return fingers;
}

// A shape as one number: a byte per string, fret + 1 (0 for a muted string).
std::uint64_t shapeKey(const std::vector<int>& frets)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < frets.size(); ++i)
        key |= std::uint64_t(std::clamp(frets[i] + 1, 0, 255)) << (8 * i);
    return key;
}

// Every tone on enough strings (a power chord on three) over the bass: the test most shapes of a search fail.
bool soundsChord(unsigned sounded, unsigned mask, int count, int type, std::size_t strings, int lowestPitch, int bass)
{
    if ((sounded & mask) != mask)
        return false;
    const int needed = type == 14 ? 3 : std::min(int(strings), 4);
    return count >= needed && lowestPitch % 12 == bass;
}

// Whether one hand holds a shape that sounds the chord, at the level: a span the level allows, power chords as
// root, fifth and octave on three neighbouring strings, no gaps (nor open strings up the neck) at the easy levels,
// no unison on neighbouring strings, and four fingers at most.
bool holdable(const std::vector<int>& frets, const std::vector<int>& tuning, int type, int level, int window, int count,
              int lowestFret, int highestFret)
{
    const int spanLimit = level == 0 ? 3 : level == 1 ? 4 : 5;
    if (lowestFret <= 99 && highestFret - lowestFret >= spanLimit)
        return false;
    const std::size_t strings = frets.size();
    int firstSounding = -1;
    int lastSounding = -1;
    for (std::size_t i = 0; i < strings; ++i) {
        if (frets[i] >= 0) {
            if (firstSounding < 0)
                firstSounding = int(i);
            lastSounding = int(i);
        }
    }
    if (type == 14) {
        if (count != 3 || lastSounding - firstSounding != 2)
            return false;
        const auto open = [&](int i) { return tuning[std::size_t(i)] + frets[std::size_t(i)]; };
        const int low = open(lastSounding);
        if (open(lastSounding - 1) != low + 7 || open(lastSounding - 2) != low + 12)
            return false;
    }
    if (level == 0 || level == 1) {
        for (int i = firstSounding; i <= lastSounding; ++i) {
            if (frets[std::size_t(i)] < 0)
                return false;
            if (window >= 6 && frets[std::size_t(i)] == 0 && i != lastSounding)
                return false;
        }
    }
    for (std::size_t i = 0; i + 1 < strings; ++i) {
        if (frets[i] >= 0 && frets[i + 1] >= 0 && tuning[i] + frets[i] == tuning[i + 1] + frets[i + 1])
            return false;
    }
    return fingersNeeded(frets) <= 4;
}

// The pitch classes a voicing may sound: the chord's tones, and a bass the chord does not hold (C/D, C7/F#) below
// them; none when the bass is a tone the chord leaves out.
unsigned playableTones(const Definition& chord)
{
    const unsigned mask = pitchClassMask(chord);
    const int bass = ((chord.bass % 12) + 12) % 12;
    if ((mask >> bass) & 1u)
        return mask;
    const std::array<int, 7> tones = toneIntervals(chord);
    for (std::size_t slot = 0; slot < tones.size(); ++slot) {
        if (tones[slot] >= 0 && chord.omissions[slot] && ((chord.root + tones[slot]) % 12 + 12) % 12 == bass)
            return 0;
    }
    return mask | 1u << bass;
}

struct Search {
    const std::vector<int>& tuning;
    int capo;
    int level;
    int type;
    int bass;
    unsigned mask;
    int window = 1;
    int lastWindow = 1;
    std::size_t strings;
    long steps = 0;
    std::vector<std::vector<int>> candidates;
    std::vector<int> frets;
    std::unordered_set<std::uint64_t> accepted;
    std::vector<Voicing> found;

    void step(std::size_t s, unsigned sounded, int count, int lowestPitch, int lowestFret, int highestFret)
    {
        if (++steps > stepBudget)
            return;
        if (s < strings) {
            for (const int f : candidates[s]) {
                frets[s] = f;
                if (f < 0) {
                    step(s + 1, sounded, count, lowestPitch, lowestFret, highestFret);
                } else {
                    const int pitch = tuning[s] + f + capo;
                    step(s + 1, sounded | 1u << (pitch % 12), count + 1, std::min(lowestPitch, pitch),
                         f > 0 ? std::min(lowestFret, f) : lowestFret, f > 0 ? std::max(highestFret, f) : highestFret);
                }
                if (steps > stepBudget)
                    break;
            }
            frets[s] = -1;
            return;
        }
        consider(sounded, count, lowestPitch, lowestFret, highestFret);
    }

    void consider(unsigned sounded, int count, int lowestPitch, int lowestFret, int highestFret)
    {
        // Most shapes miss a tone: they leave before anything else is set up.
        if (!soundsChord(sounded, mask, count, type, strings, lowestPitch, bass))
            return;
        // Windows between the first and the last take only shapes that start at their first fret.
        if (window != 1 && window != lastWindow && lowestFret != window)
            return;
        if (!holdable(frets, tuning, type, level, window, count, lowestFret, highestFret))
            return;
        if (!accepted.insert(shapeKey(frets)).second)
            return;
        int sum = 0;
        int muted = 0;
        for (const int f : frets) {
            if (f > 0)
                sum += f;
            if (f < 0)
                ++muted;
        }
        const int low = lowestFret <= 99 ? lowestFret : 0;
        const int high = lowestFret <= 99 ? highestFret : 0;
        found.push_back({5 * (high - low) + sum + 3 * low + 12 * muted, frets, window});
    }
};

}

std::vector<Voicing> findVoicings(const Definition& chord, const std::vector<int>& tuning, int capo, int level,
                                  int maxFret)
{
    const unsigned mask = pitchClassMask(chord);
    const std::size_t n = tuning.size();
    const int bass = ((chord.bass % 12) + 12) % 12;
    const unsigned playable = playableTones(chord);
    if (mask == 0 || playable == 0 || n == 0 || n > 7 || std::size_t(std::popcount(playable)) > n)
        return {};
    Search search{tuning, capo, level, chord.type, bass, mask, 1, 1, n, 0, {}, {}, {}, {}};
    search.lastWindow = std::max(maxFret, 5) - 4;
    search.candidates.resize(n);
    // Room for the shapes a search of the whole budget keeps, so that they are never moved.
    search.found.reserve(1 << 15);
    search.accepted.reserve(1 << 15);
    search.frets.assign(n, -1);
    const auto chordTone = [playable](int pitch) {
        return pitch >= 0 && pitch <= 127 && ((playable >> (pitch % 12)) & 1u);
    };
    for (int w = 1; w <= search.lastWindow; ++w) {
        search.window = w;
        const int high = std::min(w + 4, maxFret);
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<int>& list = search.candidates[i];
            list.assign(1, -1);
            if (high < 0)
                continue;
            const int open = tuning[i] + capo;
            if (open <= 127 && chordTone(open))
                list.push_back(0);
            for (int fret = w; fret <= high; ++fret) {
                if (open + fret <= 127 && chordTone(open + fret))
                    list.push_back(fret);
            }
        }
        std::fill(search.frets.begin(), search.frets.end(), -1);
        search.step(0, 0, 0, 999, 100, 0);
        if (search.steps > stepBudget)
            break;
    }
    // A shape is dropped when a fuller accepted one sounds every string it sounds at the same fret. Every fuller
    // shape looks up the shapes it contains (its sounding strings with some of them muted) among the accepted
    // ones; only parts that still sound every tone over the bass can have been accepted, which keeps the lookups
    // few.
    const std::size_t count = search.found.size();
    // An open-addressing table from shape key to its index, twice as large as needed.
    std::size_t tableSize = 16;
    while (tableSize < 2 * count)
        tableSize *= 2;
    std::vector<std::uint64_t> slotKeys(tableSize, 0);
    std::vector<std::uint32_t> slotIndex(tableSize, 0);
    const auto slotOf = [&](std::uint64_t key) {
        std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (tableSize - 1);
        while (slotKeys[slot] != 0 && slotKeys[slot] != key)
            slot = (slot + 1) & (tableSize - 1);
        return slot;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t key = shapeKey(search.found[i].frets);
        const std::size_t slot = slotOf(key);
        slotKeys[slot] = key;
        slotIndex[slot] = std::uint32_t(i);
    }
    std::vector<char> contained(count, 0);
    if (chord.type != 14) {
        const int needed = std::min(int(n), 4);
        std::uint64_t keptBytes[128];
        for (unsigned subset = 0; subset < 128; ++subset) {
            keptBytes[subset] = 0;
            for (std::size_t i = 0; i < 7; ++i)
                if ((subset >> i) & 1u)
                    keptBytes[subset] |= std::uint64_t(0xFF) << (8 * i);
        }
        for (const Voicing& q : search.found) {
            const std::uint64_t full = shapeKey(q.frets);
            unsigned sounding = 0;
            unsigned toneOf[7] = {};
            int pitchOf[7] = {};
            for (std::size_t i = 0; i < n; ++i) {
                if (q.frets[i] < 0)
                    continue;
                sounding |= 1u << i;
                pitchOf[i] = tuning[i] + capo + q.frets[i];
                toneOf[i] = 1u << (pitchOf[i] % 12);
            }
            for (unsigned subset = (sounding - 1) & sounding; subset != 0; subset = (subset - 1) & sounding) {
                unsigned tones = 0;
                int strings = 0;
                int lowest = 999;
                for (unsigned rest = subset; rest != 0; rest &= rest - 1) {
                    const int i = std::countr_zero(rest);
                    tones |= toneOf[i];
                    lowest = std::min(lowest, pitchOf[i]);
                    ++strings;
                }
                if (strings < needed || (tones & mask) != mask || lowest % 12 != search.bass)
                    continue;
                const std::uint64_t key = full & keptBytes[subset];
                const std::size_t slot = slotOf(key);
                if (slotKeys[slot] == key)
                    contained[slotIndex[slot]] = 1;
            }
        }
    }
    std::vector<Voicing> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!contained[i])
            kept.push_back(std::move(search.found[i]));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Voicing& a, const Voicing& b) {
        return a.window != b.window ? a.window < b.window : a.score < b.score;
    });
    return kept;
}

bool isVoicing(const Definition& chord, const std::vector<int>& tuning, int capo, const std::vector<int>& frets,
               int maxFret)
{
    const unsigned playable = playableTones(chord);
    if (playable == 0 || frets.size() != tuning.size() || tuning.empty() || tuning.size() > 7)
        return false;
    unsigned sounded = 0;
    int count = 0;
    int lowestPitch = 999;
    int lowestFret = 100;
    int highestFret = 0;
    for (std::size_t i = 0; i < frets.size(); ++i) {
        const int fret = frets[i];
        if (fret < 0)
            continue;
        const int pitch = tuning[i] + capo + fret;
        if (fret > maxFret || pitch < 0 || pitch > 127 || !((playable >> (pitch % 12)) & 1u))
            return false;
        sounded |= 1u << (pitch % 12);
        ++count;
        lowestPitch = std::min(lowestPitch, pitch);
        if (fret > 0) {
            lowestFret = std::min(lowestFret, fret);
            highestFret = std::max(highestFret, fret);
        }
    }
    return soundsChord(sounded, pitchClassMask(chord), count, chord.type, frets.size(), lowestPitch,
                       ((chord.bass % 12) + 12) % 12)
        && holdable(frets, tuning, chord.type, 2, 1, count, lowestFret, highestFret);
}

namespace {

Json chordObject(const Definition& chord, const std::vector<int>& frets, int window)
{
    Json object = blankChord(int(frets.size()));
    toJson(object, chord);
    object["strings"] = frets;
    autoFingering(object);
    object["firstFret"] = window;
    return object;
}

}

Json voicingChord(const Definition& chord, const std::vector<int>& frets, int maxFret)
{
    int lowest = 100;
    int highest = 0;
    for (const int fret : frets) {
        if (fret > 0) {
            lowest = std::min(lowest, fret);
            highest = std::max(highest, fret);
        }
    }
    // The window the search meets it in first: the first one when it reaches no higher than fret 5, else the one
    // starting at its lowest fret (the last window at most).
    const int window = highest <= 5 ? 1 : std::min(lowest, std::max(maxFret, 5) - 4);
    return chordObject(chord, frets, window);
}

std::vector<Json> voicings(const Definition& chord, const std::vector<int>& tuning, int capo, int level, int maxFret)
{
    std::vector<Json> result;
    for (const Voicing& voicing : findVoicings(chord, tuning, capo, level, maxFret)) {
        if (result.size() >= 240)
            break;
        result.push_back(chordObject(chord, voicing.frets, voicing.window));
    }
    return result;
}

}
