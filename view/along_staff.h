#pragma once
// Marks of one kind along a row, set side by side between the start and the end of the row's staff.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace tesk::layout {

namespace alongStaff {

// Two marks of different lines whose left edges stand less than `apart` from each other stand in a column; a mark
// set exactly `apart` from another, give or take the rounding of the sums that set it, does not.
inline bool inColumn(double left, double other, double apart)
{
    return std::abs(left - other) < apart - 1e-6;
}

// Sets the marks taking turns on the lines `levels` gives them: each at its own place, or `gap` right of the start of
// the mark before it and of the end of the one before it on its line, so that read left to right, whatever line
// each stands on, they come in the order they are played; then, from the last back, one that would run past the
// staff's `end` is set to the left so that it ends there, the marks before it making way. True where none then
// starts before `lowest`.
inline bool takeTurns(std::vector<double>& x, const std::vector<double>& own, const std::vector<double>& widths,
                      const std::vector<int>& levels, double gap, double end, double lowest)
{
    const std::size_t count = x.size();
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // The mark before and after each on its line.
    std::vector<std::size_t> before(count, none);
    std::vector<std::size_t> after(count, none);
    std::vector<std::size_t> last;
    for (std::size_t k = 0; k < count; ++k) {
        const auto line = static_cast<std::size_t>(levels[k]);
        if (line >= last.size())
            last.resize(line + 1, none);
        if (last[line] != none) {
            before[k] = last[line];
            after[last[line]] = k;
        }
        last[line] = k;
    }
    for (std::size_t k = 0; k < count; ++k) {
        x[k] = own[k];
        if (k > 0)
            x[k] = std::max(x[k], x[k - 1] + gap);
        if (before[k] != none)
            x[k] = std::max(x[k], x[before[k]] + widths[before[k]] + gap);
    }
    bool fits = true;
    for (std::size_t k = count; k-- > 0;) {
        x[k] = std::min(x[k], end - widths[k]);
        if (k + 1 < count)
            x[k] = std::min(x[k], x[k + 1] - gap);
        if (after[k] != none)
            x[k] = std::min(x[k], x[after[k]] - gap - widths[k]);
        fits = fits && x[k] >= lowest;
    }
    return fits;
}

// Each mark k on line k % lines, the first on the line, the second over it, and so on.
inline std::vector<int> inRotation(std::size_t count, std::size_t lines)
{
    std::vector<int> levels(count);
    for (std::size_t k = 0; k < count; ++k)
        levels[k] = static_cast<int>(k % lines);
    return levels;
}

// A way for the marks to take turns on `lines` lines at the most, each mark on the lowest line it can: found by
// setting each, in the order they are played, as far left as the marks before it let it, `gap` right of the start
// of the one before it and of the end of the one before it on its line, which is where it stands furthest left in
// any such way. Each mark's line, none where there is no such way.
inline std::optional<std::vector<int>> turnsOnLines(const std::vector<double>& widths, double gap, double end,
                                                    double lowest, std::size_t lines)
{
    // Rows this crowded are short: past these many steps no way is looked for further.
    constexpr std::size_t mostSteps = 4096;
    const std::size_t count = widths.size();
    std::vector<int> levels(count, 0);
    std::vector<double> lineEnd(lines, -std::numeric_limits<double>::infinity());
    std::size_t steps = 0;
    const auto share = [&](const auto& self, std::size_t k, std::size_t opened, double previous) -> bool {
        if (k == count)
            return true;
        if (++steps > mostSteps)
            return false;
        for (std::size_t line = 0; line < std::min(opened + 1, lines); ++line) {
            const double left = std::max({lowest, previous + gap, lineEnd[line] + gap});
            if (left + widths[k] > end)
                continue;
            const double before = lineEnd[line];
            lineEnd[line] = left + widths[k];
            levels[k] = static_cast<int>(line);
            if (self(self, k + 1, std::max(opened, line + 1), left))
                return true;
            lineEnd[line] = before;
        }
        return false;
    };
    if (share(share, 0, 0, lowest - gap))
        return levels;
    return std::nullopt;
}

// Whether a line whose marks reach `reach` side by side (0 for none) still holds a mark `width` wide right of them,
// inside the `room`: an empty line holds any mark, which keeps it to itself where it is wider than the room.
inline bool holds(double reach, double width, double gap, double room)
{
    return reach == 0.0 || (width <= room && reach + gap + width <= room);
}

// How far the marks of such a line reach with that mark: past any room once it is wider than the room.
inline double reachWith(double reach, double width, double gap, double room)
{
    if (width > room)
        return std::numeric_limits<double>::infinity();
    return reach == 0.0 ? width : reach + gap + width;
}

// The fewest lines a reader is asked to read: each mark, in the order they are played, on the lowest line that
// still holds it. Each mark's line.
inline std::vector<int> fewestLines(const std::vector<double>& widths, double gap, double room)
{
    std::vector<double> reach;
    std::vector<int> lines;
    for (const double width : widths) {
        std::size_t line = 0;
        while (line < reach.size() && !holds(reach[line], width, gap, room))
            ++line;
        if (line == reach.size())
            reach.push_back(0.0);
        reach[line] = reachWith(reach[line], width, gap, room);
        lines.push_back(static_cast<int>(line));
    }
    return lines;
}

// Where a mark of one line may start, `apart` clear of `edges`, the left edges of other lines' marks: from `left`,
// past each edge it comes near, towards the right or towards the left.
inline double clearOf(double left, const std::vector<double>& edges, double apart, bool rightwards)
{
    // Each step passes one edge for good, so as many steps as there are edges settle it.
    for (std::size_t step = 0; step <= edges.size(); ++step) {
        const auto near =
            std::find_if(edges.begin(), edges.end(), [&](double edge) { return inColumn(left, edge, apart); });
        if (near == edges.end())
            break;
        left = rightwards ? *near + apart : *near - apart;
    }
    return left;
}

// Sets the marks `members` of one line, in the order they are played, side by side `gap` apart between `lowest` and
// `end`, each as near its own place (`own`) as the line lets it and `apart` clear of `edges`. False, and nothing
// set, where they cannot all stand so.
inline bool setLine(std::vector<double>& x, const std::vector<double>& own, const std::vector<double>& widths,
                    const std::vector<std::size_t>& members, double gap, double end, double lowest,
                    const std::vector<double>& edges, double apart)
{
    // From the last back, the furthest right each may start with the marks after it still standing: any clear place
    // between the end of the one before it and there leaves them room.
    std::vector<double> furthest(members.size());
    for (std::size_t m = members.size(); m-- > 0;) {
        const double right = m + 1 < members.size() ? furthest[m + 1] - gap : end;
        furthest[m] = clearOf(right - widths[members[m]], edges, apart, false);
    }
    if (furthest.empty() || furthest.front() < lowest)
        return false;
    double floor = lowest;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const std::size_t k = members[m];
        const double wanted = std::clamp(own[k], floor, furthest[m]);
        const double later = clearOf(wanted, edges, apart, true);
        const double earlier = clearOf(wanted, edges, apart, false);
        double left = furthest[m];
        if (later <= furthest[m])
            left = later;
        if (earlier >= floor && (later > furthest[m] || wanted - earlier < later - wanted))
            left = earlier;
        x[k] = left;
        floor = left + widths[k] + gap;
    }
    return true;
}

// Sets marks on the lines `levels` gives them, line by line from the lowest: the one mark of a line wider than the
// room stands from the staff's start, the others as `setLine` sets them, `gap` clear of the left edges of the lines
// under them, or else `apart` clear, or else as they would stand alone. Then a line with a mark that still starts
// within `apart` of another line's is set again clear of every other line, or else the other mark's line is. True
// where no two marks of different lines then start within `apart` of each other, but those that fill the staff.
inline bool setOnLines(std::vector<double>& x, const std::vector<double>& own, const std::vector<double>& widths,
                       const std::vector<int>& levels, std::size_t lines, double gap, double apart, double start,
                       double end, double lowest)
{
    const std::size_t count = x.size();
    std::vector<std::vector<std::size_t>> members(lines);
    for (std::size_t k = 0; k < count; ++k)
        members[static_cast<std::size_t>(levels[k])].push_back(k);
    // A mark with less than `apart` of room to move has nowhere to stand but where it stands: like a mark wider than
    // the staff, which stands from its start, it may stand at one edge with another.
    const auto fills = [&](std::size_t k) { return widths[k] > end - lowest - apart; };
    std::vector<double> under;
    for (const std::vector<std::size_t>& line : members) {
        if (widths[line.front()] > end - lowest)
            x[line.front()] = std::min(start, own[line.front()]);
        else if (!setLine(x, own, widths, line, gap, end, lowest, under, gap) &&
                 !setLine(x, own, widths, line, gap, end, lowest, under, apart))
            setLine(x, own, widths, line, gap, end, lowest, {}, apart);
        for (const std::size_t k : line)
            if (!fills(k))
                under.push_back(x[k]);
    }
    const auto setClear = [&](std::size_t line) {
        std::vector<double> edges;
        for (std::size_t k = 0; k < count; ++k)
            if (static_cast<std::size_t>(levels[k]) != line && !fills(k))
                edges.push_back(x[k]);
        return setLine(x, own, widths, members[line], gap, end, lowest, edges, apart);
    };
    const auto inAColumn = [&](std::size_t i, std::size_t j) {
        return levels[j] > levels[i] && !fills(i) && !fills(j) && inColumn(x[i], x[j], apart);
    };
    // A line set clear of every other brings no mark into a column, so each pair is looked at once.
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < count; ++j)
            if (inAColumn(i, j))
                (void)(setClear(static_cast<std::size_t>(levels[j])) || setClear(static_cast<std::size_t>(levels[i])));
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < count; ++j)
            if (inAColumn(i, j))
                return false;
    return true;
}

// Each mark on the line of the marks played before it while that line holds it, else on the next: read line by
// line from the lowest, as a sentence runs on, they come in the order they are played. Each mark's line.
inline std::vector<int> runningOn(const std::vector<double>& widths, double gap, double room)
{
    std::vector<int> lines;
    double reach = 0.0;
    int line = 0;
    for (const double width : widths) {
        if (!holds(reach, width, gap, room)) {
            ++line;
            reach = 0.0;
        }
        reach = reachWith(reach, width, gap, room);
        lines.push_back(line);
    }
    return lines;
}

// Sets the marks on `most` lines at the most, as `setOnLines` sets them. The marks running on from line to line in
// the order they are played come first, where that many lines hold them so; then the ways of sharing them out that
// hold each line's marks side by side, a line taking marks only once the line under it has one, each mark on the
// lowest line it can first. The first way that leaves no two marks of different lines at one left edge is taken,
// else the first way tried. Each mark's line.
inline std::vector<int> setOnFewestLines(std::vector<double>& x, const std::vector<double>& own,
                                         const std::vector<double>& widths, std::size_t most, double gap, double apart,
                                         double start, double end, double lowest)
{
    // A row crowded enough to need them all is rare and short; past these many tries the first way stands.
    constexpr std::size_t mostWays = 64;
    constexpr std::size_t mostSteps = 4096;
    const std::size_t count = x.size();
    const double room = end - lowest;
    std::vector<int> chosen;
    std::vector<double> placed;
    std::size_t ways = 0;
    bool found = false;
    const auto tryWay = [&](const std::vector<int>& levels, std::size_t lines) {
        ++ways;
        std::vector<double> trial = own;
        found = setOnLines(trial, own, widths, levels, lines, gap, apart, start, end, lowest);
        if (found || chosen.empty()) {
            chosen = levels;
            placed = trial;
        }
    };
    const std::vector<int> running = runningOn(widths, gap, room);
    if (static_cast<std::size_t>(running.back()) < most)
        tryWay(running, static_cast<std::size_t>(running.back()) + 1);

    std::vector<int> levels(count, 0);
    std::vector<double> reach(most, 0.0); // how far each line's marks reach side by side
    std::size_t steps = 0;
    const auto share = [&](const auto& self, std::size_t k, std::size_t opened) -> void {
        if (found || ways >= mostWays || ++steps > mostSteps)
            return;
        if (k == count) {
            tryWay(levels, opened);
            return;
        }
        for (std::size_t line = 0; line < std::min(opened + 1, most); ++line) {
            const double before = reach[line];
            if (!holds(before, widths[k], gap, room))
                continue;
            reach[line] = reachWith(before, widths[k], gap, room);
            levels[k] = static_cast<int>(line);
            self(self, k + 1, std::max(opened, line + 1));
            reach[line] = before;
        }
    };
    share(share, 0, 0);
    x = placed;
    return chosen;
}

}

// Sets the marks of one kind of a row, given in the order they are played, each from its own place (`x`, its left)
// and `widths` wide: side by side, at least `gap` apart, each at its own place or right of the one before; one that
// would run past the staff's `end` is set to the left so that it ends there, the marks before it making way, none
// further left than the staff's `start`. Each mark's line is returned, 0 for those that stand on the line.
//
// Where they cannot all stand so on one line, they stand on no more lines than putting each mark, in the order they
// are played, on the lowest line that still holds it side by side right of the marks already there. Where that many
// lines let them take turns, each starting right of the start of the mark played before it, they do: the first on
// the line, the second over it, and so on, where that holds them, else each on the lowest line that lets it take its
// turn. Read left to right, whatever line each stands on, they come in the order they are played. Where a mark is too
// wide for its turn, the other marks do not move for it: each line holds marks in the order they are played, read
// left to right, each as near its own place as its line lets it; where that many lines hold them so, a line takes
// the marks played after those of the line under it, so that read line by line from the lowest they come in the
// order they are played, and else each mark stands on the lowest line that holds it. No two marks of different lines
// start within `apart` of each other (a word space: closer, they stand in a column that reads either way): where
// those lines leave two so, another way of sharing the marks out over no more lines is taken where one keeps them
// apart.
//
// A mark wider than the whole staff stands from the staff's start on a line of its own.
inline std::vector<int> setAlongStaff(std::vector<double>& x, const std::vector<double>& widths, double gap,
                                      double apart, double start, double end)
{
    const std::vector<double> own = x;
    const std::size_t count = x.size();
    if (count == 0)
        return {};
    const double lowest = std::min(start, own.front()) - 1e-9;
    const std::vector<int> fewest = alongStaff::fewestLines(widths, gap, end - lowest);
    const std::size_t most = static_cast<std::size_t>(*std::max_element(fewest.begin(), fewest.end())) + 1;
    for (std::size_t lines = 1; lines <= most; ++lines) {
        const std::vector<int> levels = alongStaff::inRotation(count, lines);
        if (alongStaff::takeTurns(x, own, widths, levels, gap, end, lowest))
            return levels;
        // On one line the marks take turns only as they stand side by side, which the rotation has tried.
        if (lines == 1)
            continue;
        if (const auto turns = alongStaff::turnsOnLines(widths, gap, end, lowest, lines)) {
            alongStaff::takeTurns(x, own, widths, *turns, gap, end, lowest);
            return *turns;
        }
    }
    return alongStaff::setOnFewestLines(x, own, widths, most, gap, apart, start, end, lowest);
}

}
