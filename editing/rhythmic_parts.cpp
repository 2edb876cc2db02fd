/*
 * Finds the cheapest way to spell a length in ticks as a sum of notated durations, by dynamic
 * programming over every length up to longestSplitSpan. The option list and the table of last
 * parts are built on first use and then shared, unchanged, by both public functions. One function
 * only looks a length up; the other walks the table backwards from the full length, taking off one
 * part at a time. The table stores indexes into the option list, so both depend on its sorted
 * order.
 */
#include "editing/rhythmic_parts.h"

#include "model/defaults.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tesk::editing {

namespace {

struct RhythmOption {
    int ticks = 0;
    // What the part adds to the cost of a spelling: one tuplet part weighs as much as four
    // straight ones.
    int weight = 1;
    Json duration;
};

// Every value from a whole to a 128th, plain and dotted, straight and in 3:2, 5:4 and 7:4, longest first; of two
// equal lengths the plain value comes first.
std::vector<RhythmOption> buildRhythmOptions()
{
    static constexpr std::array<int, 8> values{1, 2, 4, 8, 16, 32, 64, 128};
    static constexpr std::array<std::array<int, 2>, 4> tuplets{{{1, 1}, {3, 2}, {5, 4}, {7, 4}}};
    std::vector<RhythmOption> options;
    for (const int value : values)
        for (const bool dotted : {false, true})
            for (const auto& [enters, times] : tuplets) {
                Json duration = defaults().at("Duration");
                duration["value"] = value;
                duration["isDotted"] = dotted;
                duration["tuplet"]["enters"] = enters;
                duration["tuplet"]["times"] = times;
                int base = 3840 / value;
                if (dotted)
                    base += base / 2;
                // Integer division drops fractions: a plain 128th in 7:4 is 30 * 4 / 7 = 17 ticks.
                options.push_back({base * times / enters, enters == 1 ? 1 : 4, std::move(duration)});
            }
    std::stable_sort(options.begin(), options.end(),
                     [](const RhythmOption& a, const RhythmOption& b) { return a.ticks > b.ticks; });
    return options;
}

const std::vector<RhythmOption>& rhythmOptions()
{
    static const std::vector<RhythmOption> options = buildRhythmOptions();
    return options;
}

// For each length a split may take, the value that ends its cheapest spelling (-1 where none does), worked out
// once, since an edit that cuts many beats asks for many lengths.
const std::vector<signed char>& lastValues()
{
    static const std::vector<signed char> table = [] {
        const std::vector<RhythmOption>& options = rhythmOptions();
        constexpr int unreached = std::numeric_limits<int>::max();
        const auto size = static_cast<std::size_t>(longestSplitSpan) + 1;
        std::vector<int> cost(size, unreached);
        // The 64 option indexes fit in a signed char, leaving -1 free for unreachable lengths.
        std::vector<signed char> choice(size, -1);
        cost[0] = 0;
        for (int n = 1; n <= longestSplitSpan; ++n) {
            for (std::size_t o = 0; o < options.size(); ++o) {
                const RhythmOption& option = options[o];
                // Skipping unreached remainders also keeps the sum below from overflowing.
                if (option.ticks > n || cost[static_cast<std::size_t>(n - option.ticks)] == unreached)
                    continue;
                const int candidate = cost[static_cast<std::size_t>(n - option.ticks)] + option.weight;
                // Strictly less, so on equal cost the earlier, longer option stays last: 1200
                // becomes 240 then 960, not 480 then 720.
                if (candidate < cost[static_cast<std::size_t>(n)]) {
                    cost[static_cast<std::size_t>(n)] = candidate;
                    choice[static_cast<std::size_t>(n)] = static_cast<signed char>(o);
                }
            }
        }
        return choice;
    }();
    return table;
}

}

bool hasRhythmicParts(int length)
{
    // Entry 0 of the table is -1, so zero needs its own test; the range tests must precede the
    // lookup.
    return length == 0
           || (length > 0 && length <= longestSplitSpan && lastValues()[static_cast<std::size_t>(length)] >= 0);
}

bool rhythmicParts(int length, std::vector<Json>& parts)
{
    parts.clear();
    if (length < 0 || length > longestSplitSpan)
        return false;
    if (length == 0)
        return true;
    const std::vector<RhythmOption>& options = rhythmOptions();
    const std::vector<signed char>& last = lastValues();
    if (last[static_cast<std::size_t>(length)] < 0)
        return false;
    // A reachable length leaves only reachable remainders, so the index is never -1 and n ends
    // exactly at 0.
    for (int n = length; n > 0;) {
        const RhythmOption& option = options[static_cast<std::size_t>(last[static_cast<std::size_t>(n)])];
        parts.push_back(option.duration);
        n -= option.ticks;
    }
    std::reverse(parts.begin(), parts.end());
    return true;
}

}
