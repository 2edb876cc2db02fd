#pragma once
// Marks of one kind along a row, set side by side between the start and the end of the row's staff.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace tesk::layout {

// Sets the marks of one kind of a row, given in order, each from its own place (`x`, its left) and `widths` wide:
// side by side, at least `gap` apart, each at its own place or right of the one before; one that would run past the
// staff's `end` is set to the left so that it ends there, the marks before it making way, none further left than
// the staff's `start`. Where they cannot all stand so, the first ones that can stand there, from their own places,
// and the later ones stand over them, set the same way from their own places among themselves, and so on: each
// mark's level is returned, 0 for those that stand on the line. A single mark wider than the whole staff stands from
// the staff's start.
inline std::vector<int> setAlongStaff(std::vector<double>& x, const std::vector<double>& widths, double gap,
                                      double start, double end)
{
    const std::vector<double> own = x;
    const std::size_t count = x.size();
    std::vector<int> levels(count, 0);
    // Where the marks [first, last) stand once those that would run past the end make way: the left of the first.
    const auto madeWay = [&](std::size_t first, std::size_t last, bool set) {
        double limit = end;
        double left = x[first];
        for (std::size_t k = last; k > first; --k) {
            if (x[k - 1] + widths[k - 1] <= limit)
                break;
            const double moved = limit - widths[k - 1];
            if (set)
                x[k - 1] = moved;
            left = moved;
            limit = moved - gap;
        }
        return left;
    };
    int level = 0;
    for (std::size_t first = 0; first < count; ++level) {
        double right = -std::numeric_limits<double>::infinity();
        for (std::size_t i = first; i < count; ++i) {
            x[i] = i == first ? own[i] : std::max(own[i], right + gap);
            right = x[i] + widths[i];
        }
        // Those that stand there: all from the first on that make way no further than the start, at least the first.
        const double lowest = std::min(start, x[first]) - 1e-9;
        std::size_t last = count;
        while (last > first + 1 && madeWay(first, last, false) < lowest)
            --last;
        madeWay(first, last, true);
        if (x[first] < lowest)
            x[first] = std::min(start, own[first]);
        for (std::size_t i = first; i < last; ++i)
            levels[i] = level;
        first = last;
    }
    return levels;
}

}
