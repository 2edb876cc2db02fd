/*
 * Finds neighbouring straight notes that triplet feel turns into long-short pairs, and rewrites
 * their starts and lengths in place. The search works on indexes sorted by start, so the beats
 * themselves keep their order in the bar. A swung pair no longer has straight lengths, so swinging
 * the same bar again changes nothing.
 */
#include "playback/swung_pairs.h"

#include <algorithm>

namespace tesk {

int swingUnit(int tripletFeel)
{
    switch (tripletFeel) {
    case 1:
        return 480;
    case 2:
        return 240;
    default:
        return 0;
    }
}

std::vector<std::pair<std::size_t, std::size_t>> swungPairs(const Measure& bar, int voice)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const int unit = swingUnit(bar.tripletFeel);
    if (unit == 0)
        return pairs;
    // The written note value that matches the unit: 3840 / 480 = 8 and 3840 / 240 = 16.
    const int noteValue = 3840 / unit;
    std::vector<std::size_t> beats;
    for (std::size_t i = 0; i < bar.beats.size(); ++i)
        if (bar.beats[i].voice == voice && bar.beats[i].status != 0)
            beats.push_back(i);
    std::stable_sort(beats.begin(), beats.end(),
                     [&](std::size_t a, std::size_t b) { return bar.beats[a].start < bar.beats[b].start; });

    const auto straight = [&](const Beat& beat) {
        return beat.durationValue == noteValue && !beat.isDotted && beat.tupletEnters == beat.tupletTimes && beat.ticks == unit;
    };
    std::size_t i = 0;
    while (i + 1 < beats.size()) {
        const Beat& a = bar.beats[beats[i]];
        const Beat& b = bar.beats[beats[i + 1]];
        // Pairs begin on multiples of two units from the bar's start: with eighths at 0 or 960,
        // but not at 480.
        const bool onGrid = (std::int64_t(a.start) - bar.start) % (2 * unit) == 0;
        if (straight(a) && straight(b) && std::int64_t(b.start) == std::int64_t(a.start) + unit && onGrid) {
            pairs.emplace_back(beats[i], beats[i + 1]);
            // Both beats are used up, so no beat falls into two pairs; otherwise the second one
            // may still open a pair.
            i += 2;
        } else {
            i += 1;
        }
    }
    return pairs;
}

std::vector<std::int64_t> swingBar(Measure& bar)
{
    std::vector<std::int64_t> starts;
    const int unit = swingUnit(bar.tripletFeel);
    if (unit == 0)
        return starts;
    // For eighths this gives 640 and 320, for sixteenths 320 and 160. The sum stays two units, so
    // what follows the pair does not move.
    const int longNote = 4 * unit / 3;
    const int shortNote = 2 * unit - longNote;
    for (int voice = 0; voice < 2; ++voice)
        for (const auto& [first, second] : swungPairs(bar, voice)) {
            Beat& a = bar.beats[first];
            Beat& b = bar.beats[second];
            starts.push_back(a.start);
            a.ticks = longNote;
            b.start = a.start + longNote;
            b.ticks = shortNote;
        }
    return starts;
}

}
