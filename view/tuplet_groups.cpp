// Tuplet grouping per voice: a run closes when its doubled written durations make whole tuplets of the run's
// longest value, or end on a beat.
#include "view/tuplet_groups.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace tesk::engraving {

int beatSpan(const Measure& bar)
{
    return bar.denominator == 8 && bar.numerator % 3 == 0 ? 1440 : 960;
}

BeatGroups tupletGroups(const Measure& bar)
{
    BeatGroups result;
    const std::int64_t span = beatSpan(bar);
    for (int voice : {0, 1}) {
        std::vector<const Beat*> beats;
        for (const Beat& beat : bar.beats)
            if (beat.voice == voice)
                beats.push_back(&beat);
        std::stable_sort(beats.begin(), beats.end(), [](const Beat* a, const Beat* b) { return a->start < b->start; });

        // The written duration doubled, so that a dotted one stays whole; the tuplet factor is left out.
        const auto doubled = [](const Beat* beat) -> std::int64_t {
            return beat->durationValue > 0 ? (beat->isDotted ? 3 : 2) * (3840 / beat->durationValue) : 0;
        };
        const auto joins = [](const Beat* previous, const Beat* beat) {
            return static_cast<std::int64_t>(previous->start) + previous->ticks == beat->start &&
                   previous->tupletEnters == beat->tupletEnters && previous->tupletTimes == beat->tupletTimes;
        };

        std::vector<const Beat*> group;
        std::int64_t divisor = 0;
        std::int64_t sum = 0;
        std::int64_t widest = 0;
        const auto close = [&] {
            if (!group.empty())
                result.push_back(group);
            group.clear();
            divisor = sum = 0;
        };
        for (std::size_t i = 0; i < beats.size(); ++i) {
            const Beat* beat = beats[i];
            if (beat->status == 0 || beat->tupletEnters == beat->tupletTimes) {
                close();
                continue;
            }
            if (!group.empty() && !joins(group.back(), beat))
                close();
            if (group.empty()) {
                // A tuplet's value is that of its longest note: three triplet sixteenths and a triplet dotted
                // eighth make one triplet of eighths, so the whole run is looked at before it is cut.
                widest = 0;
                for (std::size_t j = i; j < beats.size(); ++j) {
                    if (beats[j]->status == 0 || beats[j]->tupletEnters == beats[j]->tupletTimes ||
                        (j > i && !joins(beats[j - 1], beats[j])))
                        break;
                    widest = std::max(widest, doubled(beats[j]));
                }
            }
            group.push_back(beat);
            const std::int64_t units = doubled(beat);
            divisor = std::gcd(divisor, units < 0 ? -units : units);
            sum += units;
            if (group.size() < 2 || divisor <= 0)
                continue;
            const std::int64_t enters = beat->tupletEnters;
            const std::int64_t end = static_cast<std::int64_t>(beat->start) + beat->ticks - bar.start;
            const bool onSpan = end >= 1 && end % span == 0;
            const std::int64_t whole = divisor * enters;
            if (whole != 0 && sum % whole == 0 && (sum >= enters * widest || onSpan))
                close();
        }
        close();
    }
    return result;
}

}
