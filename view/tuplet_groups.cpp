// Tuplet grouping per voice: a run closes when its doubled written durations make whole tuplets.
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

        std::vector<const Beat*> group;
        std::int64_t divisor = 0;
        std::int64_t sum = 0;
        std::int64_t widest = 0;
        const auto close = [&] {
            if (!group.empty())
                result.push_back(group);
            group.clear();
            divisor = sum = widest = 0;
        };
        for (const Beat* beat : beats) {
            if (beat->status == 0 || beat->tupletEnters == beat->tupletTimes) {
                close();
                continue;
            }
            if (!group.empty()) {
                const Beat* previous = group.back();
                if (static_cast<std::int64_t>(previous->start) + previous->ticks != beat->start ||
                    previous->tupletEnters != beat->tupletEnters || previous->tupletTimes != beat->tupletTimes)
                    close();
            }
            group.push_back(beat);
            // The written duration doubled, so that a dotted one stays whole; the tuplet factor is left out.
            const std::int64_t doubled =
                beat->durationValue > 0 ? (beat->isDotted ? 3 : 2) * (3840 / beat->durationValue) : 0;
            divisor = std::gcd(divisor, doubled < 0 ? -doubled : doubled);
            sum += doubled;
            widest = std::max(widest, doubled);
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
