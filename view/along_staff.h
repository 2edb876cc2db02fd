#pragma once
// Marks of one kind along a row, set side by side between the start and the end of the row's staff.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace tesk::layout {

namespace alongStaff {

// Sets the marks taking turns over `lines` lines, mark k on line k % lines: each at its own place, or `gap` right of
// the start of the mark before it and of the end of the one before it on its line, so that they read in turn, the
// line over another starting each of its marks after the one under it; then, from the last back, one that would run
// past the staff's `end` is set to the left so that it ends there, the marks before it making way. True where none
// then starts before `lowest`.
inline bool takeTurns(std::vector<double>& x, const std::vector<double>& own, const std::vector<double>& widths,
                      double gap, double end, double lowest, std::size_t lines)
{
    const std::size_t count = x.size();
    for (std::size_t k = 0; k < count; ++k) {
        x[k] = own[k];
        if (k > 0)
            x[k] = std::max(x[k], x[k - 1] + gap);
        if (k >= lines)
            x[k] = std::max(x[k], x[k - lines] + widths[k - lines] + gap);
    }
    bool fits = true;
    for (std::size_t k = count; k-- > 0;) {
        x[k] = std::min(x[k], end - widths[k]);
        if (k + 1 < count)
            x[k] = std::min(x[k], x[k + 1] - gap);
        if (k + lines < count)
            x[k] = std::min(x[k], x[k + lines] - gap - widths[k]);
        fits = fits && x[k] >= lowest;
    }
    return fits;
}

}

// Sets the marks of one kind of a row, given in the order they are played, each from its own place (`x`, its left)
// and `widths` wide: side by side, at least `gap` apart, each at its own place or right of the one before; one that
// would run past the staff's `end` is set to the left so that it ends there, the marks before it making way, none
// further left than the staff's `start`. Where they cannot all stand so on one line, they take turns over as few
// lines as hold them so, the first on the line, the second over it, and so on, each starting right of the start of
// the mark played before it: read left to right, whatever line each stands on, they come in the order they are
// played. Each mark's line is returned, 0 for those that stand on the line. A single mark wider than the whole staff
// stands from the staff's start, and the marks after it no further left.
inline std::vector<int> setAlongStaff(std::vector<double>& x, const std::vector<double>& widths, double gap,
                                      double start, double end)
{
    const std::vector<double> own = x;
    const std::size_t count = x.size();
    std::vector<int> levels(count, 0);
    if (count == 0)
        return levels;
    const double lowest = std::min(start, own.front()) - 1e-9;
    std::size_t lines = 1;
    while (!alongStaff::takeTurns(x, own, widths, gap, end, lowest, lines) && lines < count)
        ++lines;
    // Only a mark wider than the staff leaves marks before its start on lines of their own: they start there.
    for (std::size_t k = 0; k < count; ++k) {
        if (x[k] < lowest)
            x[k] = std::min(start, own[k]);
        if (k > 0)
            x[k] = std::max(x[k], x[k - 1]);
        levels[k] = static_cast<int>(k % lines);
    }
    return levels;
}

}
