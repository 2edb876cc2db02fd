// A table of the cheapest cost of every tick count up to the gap, each entry remembering its last length.
#include "editing/rest_cover.h"

#include "editing/rest_filling.h"
#include "model/defaults.h"
#include "model/ticks.h"

#include <algorithm>
#include <limits>

namespace tesk::editing {

// The cost is per length, so the number of pieces weighs most: one dotted tuplet at 135 beats two
// plain values at 200, while a single plain value at 100 beats both.
int writtenLengthCost(bool dotted, int enters)
{
    return (enters == 1 ? 100 : 130) + (dotted ? 5 : 0);
}

WrittenLength writtenLength(int value, bool dotted, int enters, int times)
{
    return {value, dotted, enters, times, tesk::durationTicks(value, dotted, enters, times),
            writtenLengthCost(dotted, enters)};
}

std::optional<std::vector<const WrittenLength*>> cheapestCover(std::int64_t gap,
                                                               const std::vector<WrittenLength>& lengths)
{
    if (gap <= 0)
        return std::vector<const WrittenLength*>{};
    if (gap > longestBarTicks || lengths.size() > 255)
        return std::nullopt;
    // The marker has to be tested before a cost is added to it, as the sum would overflow an int.
    constexpr int uncovered = std::numeric_limits<int>::max();
    const auto size = static_cast<std::size_t>(gap) + 1;
    std::vector<int> best(size, uncovered);
    // Table indexes are kept in one byte per tick, hence the limit of 255 lengths above.
    std::vector<std::uint8_t> choice(size, 0);
    best[0] = 0;
    for (std::size_t i = 1; i < size; ++i) {
        for (std::size_t j = 0; j < lengths.size(); ++j) {
            const std::int64_t ticks = lengths[j].ticks;
            if (ticks <= 0 || static_cast<std::size_t>(ticks) > i || best[i - static_cast<std::size_t>(ticks)] == uncovered)
                continue;
            const int cost = best[i - static_cast<std::size_t>(ticks)] + lengths[j].cost;
            // The strict comparison keeps the earlier entry on a tie. With a table of just 960 and
            // 480 ticks at 100 each, a gap of 1440 records 960 as its last length, so the result
            // reads 480, 960. The returned pointers lead into the caller's table, which must
            // outlive them.
            if (cost < best[i]) {
                best[i] = cost;
                choice[i] = static_cast<std::uint8_t>(j);
            }
        }
    }
    if (best[size - 1] == uncovered)
        return std::nullopt;
    // Read back from the whole gap, the length chosen for it last.
    std::vector<const WrittenLength*> chosen;
    for (std::size_t left = size - 1; left > 0; left -= static_cast<std::size_t>(lengths[choice[left]].ticks))
        chosen.push_back(&lengths[choice[left]]);
    std::reverse(chosen.begin(), chosen.end());
    return chosen;
}

Json writtenDuration(const WrittenLength& length)
{
    Json duration = defaults().at("Duration");
    duration["value"] = length.value;
    duration["isDotted"] = length.dotted;
    duration["tuplet"]["enters"] = length.enters;
    duration["tuplet"]["times"] = length.times;
    return duration;
}

}
