/*
 * Finds bars, columns and beats by bisection or a linear scan, without changing the page; the
 * bisections rely on boxes sorted by bar and measures sorted by start.
 */
#include "view/hit_test.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk::engraving {

const MeasureBox* boxOfBar(const std::vector<MeasureBox>& boxes, int bar)
{
    const auto found = std::lower_bound(boxes.begin(), boxes.end(), bar,
                                        [](const MeasureBox& box, int wanted) { return box.bar < wanted; });
    // The bisection stops at the next higher bar when the wanted one is absent, hence the equality
    // test. The pointer refers into the caller's vector.
    return found != boxes.end() && found->bar == bar ? &*found : nullptr;
}

std::optional<double> columnAt(const MeasureBox& box, std::int64_t tick)
{
    // Columns are looked up by int, so a larger tick must be refused before the cast could turn it
    // into another beat's tick.
    if (tick < std::numeric_limits<int>::min() || tick > std::numeric_limits<int>::max())
        return std::nullopt;
    const auto found = box.positions.find(static_cast<int>(tick));
    if (found == box.positions.end())
        return std::nullopt;
    return found->second;
}

std::optional<int> nearestColumnTick(const MeasureBox& box, double x)
{
    std::optional<int> best;
    double distance = 0.0;
    for (const auto& [tick, column] : box.positions) {
        const double d = std::abs(column - x);
        if (!best || d < distance) {
            best = tick;
            distance = d;
        }
    }
    return best;
}

int barAtTick(const Track& track, std::int64_t tick)
{
    const auto& bars = track.measures;
    const auto after = std::upper_bound(bars.begin(), bars.end(), tick,
                                        [](std::int64_t wanted, const Measure& bar) { return wanted < bar.start; });
    // With starts 960 and 4800, tick 4800 gives 1 and tick 959 gives -1. A tick past the last
    // bar's end still gives the last bar.
    return static_cast<int>(after - bars.begin()) - 1;
}

std::vector<const Beat*> voiceBeats(const Measure& bar, int voice)
{
    std::vector<const Beat*> beats;
    for (const Beat& beat : bar.beats)
        if (beat.voice == voice)
            beats.push_back(&beat);
    return beats;
}

int roundHalfAway(double value)
{
    const double rounded = std::round(value);
    // The negated comparisons also catch NaN, which ends up as the minimum; casting it would be
    // undefined.
    if (!(rounded > std::numeric_limits<int>::min()) || !(rounded < std::numeric_limits<int>::max()))
        return rounded > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

}
