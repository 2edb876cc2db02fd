#include "view/along_staff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tesk::layout {

namespace alongStaff {
namespace {

// What the rounding of the sums that set a mark may leave.
constexpr double slack = 1e-6;
constexpr double infinity = std::numeric_limits<double>::infinity();

bool inColumn(double left, double other, double apart)
{
    return std::abs(left - other) < apart - slack;
}

// A row with what every way of setting it needs: the furthest left a mark may start (the staff's start, or the first
// mark's own place where it lies before it) and the room from there to the staff's end.
struct Row {
    const AlongStaffRow& marks;
    double lowest;
    double room;

    explicit Row(const AlongStaffRow& row)
        : marks(row), lowest(std::min(row.start, row.own.front()) - 1e-9), room(row.end - lowest)
    {
    }
    std::size_t count() const { return marks.own.size(); }
    double width(std::size_t k) const { return marks.widths[k]; }
    // A mark wider than the whole staff stands from its start on a line of its own.
    bool wide(std::size_t k) const { return width(k) > room; }
};

// The lines' marks: each line's, in the order they are played.
std::vector<std::vector<std::size_t>> membersOf(const std::vector<int>& levels)
{
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const auto line = static_cast<std::size_t>(levels[k]);
        if (line >= members.size())
            members.resize(line + 1);
        members[line].push_back(k);
    }
    return members;
}

// The marks from left to right, those that start alike in the order they are played.
std::vector<std::size_t> byLeft(const std::vector<double>& x)
{
    std::vector<std::size_t> order(x.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    return order;
}

// Whether two marks of different lines start within a word space of each other. Two marks wider than the staff both
// stand from its start: only lines read one after another keep such marks in order.
bool hasColumn(const Row& row, const AlongStaffLayout& layout)
{
    if (std::all_of(layout.levels.begin(), layout.levels.end(), [](int level) { return level == 0; }))
        return false;
    const std::vector<std::size_t> order = byLeft(layout.x);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const double left = layout.x[order[i]];
        for (std::size_t j = i + 1; j < order.size() && inColumn(left, layout.x[order[j]], row.marks.apart); ++j)
            if (layout.levels[order[i]] != layout.levels[order[j]])
                return true;
    }
    return false;
}

// Whether nothing of the marks is broken: each line's marks, in the order they are played, left to right and `gap`
// apart; every mark inside the staff, but one wider than it, which stands alone from the staff's start.
bool intact(const Row& row, const AlongStaffLayout& layout)
{
    const AlongStaffRow& marks = row.marks;
    if (layout.x.size() != row.count() || layout.levels.size() != row.count())
        return false;
    for (const std::vector<std::size_t>& line : membersOf(layout.levels)) {
        for (std::size_t m = 0; m < line.size(); ++m) {
            const std::size_t k = line[m];
            if (row.wide(k)) {
                if (line.size() > 1 || std::abs(layout.x[k] - std::min(marks.start, marks.own[k])) > slack)
                    return false;
                continue;
            }
            if (layout.x[k] < row.lowest - slack || layout.x[k] + row.width(k) > marks.end + slack)
                return false;
            if (m > 0 && layout.x[k] < layout.x[line[m - 1]] + row.width(line[m - 1]) + marks.gap - slack)
                return false;
        }
    }
    return true;
}

// Whether the lines read one after another, from the lowest up: every mark of a line is played after every mark of
// the lines under it, as a sentence runs on from line to line.
bool lineAfterLine(const AlongStaffLayout& layout)
{
    return std::is_sorted(layout.levels.begin(), layout.levels.end());
}

// Whether a reader can read an intact layout in the order the marks are played: line after line, where two lines may
// start marks at one left edge as the lines of a table do; else left to right across the lines, where marks in a
// column could be read either way.
bool reads(const Row& row, const AlongStaffLayout& layout)
{
    return intact(row, layout) && (lineAfterLine(layout) || !hasColumn(row, layout));
}

// Sets the marks taking turns on the lines `levels` gives them: each at its own place, or `step` right of the start
// of the mark played before it and `gap` right of the end of the one before it on its line, so that read left to
// right, whatever line each stands on, they come in the order they are played; then, from the last back, one that
// would run past the staff's end is set to the left so that it ends there, the marks before it making way.
AlongStaffLayout takeTurns(const Row& row, std::vector<int> levels, double step)
{
    const AlongStaffRow& marks = row.marks;
    const std::size_t count = row.count();
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> before(count, none);
    std::vector<std::size_t> after(count, none);
    for (const std::vector<std::size_t>& line : membersOf(levels))
        for (std::size_t m = 1; m < line.size(); ++m) {
            before[line[m]] = line[m - 1];
            after[line[m - 1]] = line[m];
        }
    std::vector<double> x = marks.own;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            x[k] = std::max(x[k], x[k - 1] + step);
        if (before[k] != none)
            x[k] = std::max(x[k], x[before[k]] + row.width(before[k]) + marks.gap);
    }
    for (std::size_t k = count; k-- > 0;) {
        x[k] = std::min(x[k], marks.end - row.width(k));
        if (k + 1 < count)
            x[k] = std::min(x[k], x[k + 1] - step);
        if (after[k] != none)
            x[k] = std::min(x[k], x[after[k]] - marks.gap - row.width(k));
    }
    return {std::move(x), std::move(levels)};
}

// Whether the marks can start each `gap` right of the one played before it inside the staff, as turns need.
bool turnsFit(const Row& row)
{
    double left = row.lowest - row.marks.gap;
    for (std::size_t k = 0; k < row.count(); ++k) {
        left = std::max(row.lowest, left + row.marks.gap);
        if (left + row.width(k) > row.marks.end)
            return false;
    }
    return true;
}

// Each mark k on line k % lines, the first on the line, the second over it, and so on.
std::vector<int> inRotation(std::size_t count, std::size_t lines)
{
    std::vector<int> levels(count);
    for (std::size_t k = 0; k < count; ++k)
        levels[k] = static_cast<int>(k % lines);
    return levels;
}

// A way for the marks to take turns on `lines` lines at the most, each on the lowest line it can: found by setting
// each, in the order they are played, as far left as the marks before it let it, which is where it stands furthest
// left in any such way. Empty where the search finds none.
std::vector<int> turnsOnLines(const Row& row, std::size_t lines)
{
    // Rows this crowded are short: past these many steps no way is looked for further.
    constexpr std::size_t mostSteps = 4096;
    const AlongStaffRow& marks = row.marks;
    const std::size_t count = row.count();
    // The furthest right each may start with the marks after it still starting `gap` after it inside the staff.
    std::vector<double> latest(count);
    for (std::size_t k = count; k-- > 0;)
        latest[k] = std::min(marks.end - row.width(k), k + 1 < count ? latest[k + 1] - marks.gap : infinity);
    std::vector<int> levels(count, 0);
    std::vector<double> lineEnd(lines, -infinity);
    std::size_t steps = 0;
    const auto share = [&](const auto& self, std::size_t k, std::size_t opened, double previous) -> bool {
        if (k == count)
            return true;
        if (++steps > mostSteps)
            return false;
        for (std::size_t line = 0; line < std::min(opened + 1, lines); ++line) {
            const double left = std::max({row.lowest, previous + marks.gap, lineEnd[line] + marks.gap});
            if (left > latest[k])
                continue;
            const double before = lineEnd[line];
            lineEnd[line] = left + row.width(k);
            levels[k] = static_cast<int>(line);
            if (self(self, k + 1, std::max(opened, line + 1), left))
                return true;
            lineEnd[line] = before;
        }
        return false;
    };
    return share(share, 0, 0, row.lowest - marks.gap) ? levels : std::vector<int>{};
}

// How far the marks of a line reach side by side from its start, as marks are added to it in the order they are
// played: an empty line holds any mark and keeps one wider than the room to itself; a mark of no width takes its
// place and its gap like any other.
struct Reach {
    double value = -infinity;

    bool holds(double width, double gap, double room) const
    {
        return value == -infinity || (width <= room && value + gap + width <= room);
    }
    void add(double width, double gap, double room)
    {
        value = width > room ? infinity : value == -infinity ? width : value + gap + width;
    }
};

// The fewest lines a reader is asked to read: each mark, in the order they are played, on the lowest line that still
// holds it. Each mark's line; none where that takes more than `most` lines, which is given up as soon as it does.
std::vector<int> fewestLines(const std::vector<double>& widths, double gap, double room,
                             std::size_t most = std::numeric_limits<std::size_t>::max())
{
    std::vector<Reach> reach;
    std::vector<int> levels;
    for (const double width : widths) {
        std::size_t line = 0;
        while (line < reach.size() && !reach[line].holds(width, gap, room))
            ++line;
        if (line == reach.size()) {
            if (reach.size() == most)
                return {};
            reach.emplace_back();
        }
        reach[line].add(width, gap, room);
        levels.push_back(static_cast<int>(line));
    }
    return levels;
}

// Each mark on the line of the marks played before it while that line, `room` long, holds it, else on the next: read
// line by line from the lowest, as a sentence runs on, they come in the order they are played. Gives how many lines
// they take, and each mark's line in `levels` where asked.
std::size_t runningOn(const std::vector<double>& widths, double gap, double room, std::vector<int>* levels = nullptr)
{
    Reach reach;
    int line = 0;
    for (const double width : widths) {
        if (!reach.holds(width, gap, room)) {
            ++line;
            reach = Reach();
        }
        reach.add(width, gap, room);
        if (levels != nullptr)
            levels->push_back(line);
    }
    return static_cast<std::size_t>(line) + 1;
}

// Where a mark of one line may start, `apart` clear of `edges` (sorted), the left edges of other lines' marks: from
// `left`, past each edge it comes near, towards the right or towards the left. Each edge passed leaves no clear place
// behind, so this is the nearest clear place that way.
double clearOf(double left, const std::vector<double>& edges, double apart, bool rightwards)
{
    if (rightwards) {
        for (auto edge = std::lower_bound(edges.begin(), edges.end(), left - apart); edge != edges.end(); ++edge) {
            if (*edge >= left + apart - slack)
                break;
            if (inColumn(left, *edge, apart))
                left = *edge + apart;
        }
    } else {
        for (auto edge = std::upper_bound(edges.begin(), edges.end(), left + apart); edge != edges.begin();) {
            --edge;
            if (*edge <= left - apart + slack)
                break;
            if (inColumn(left, *edge, apart))
                left = *edge - apart;
        }
    }
    return left;
}

// Sets the marks `members` of one line, in the order they are played, side by side `gap` apart inside the staff, each
// as near its own place as the line lets it and `apart` clear of `edges` (sorted). False, and nothing set, where they
// cannot all stand so.
bool setLine(std::vector<double>& x, const Row& row, const std::vector<std::size_t>& members,
             const std::vector<double>& edges, double apart)
{
    const AlongStaffRow& marks = row.marks;
    // From the last back, the furthest right each may start with the marks after it still standing: any clear place
    // between the end of the one before it and there leaves them room.
    std::vector<double> furthest(members.size());
    for (std::size_t m = members.size(); m-- > 0;) {
        const double right = m + 1 < members.size() ? furthest[m + 1] - marks.gap : marks.end;
        furthest[m] = clearOf(right - row.width(members[m]), edges, apart, false);
    }
    if (furthest.empty() || furthest.front() < row.lowest)
        return false;
    double floor = row.lowest;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const std::size_t k = members[m];
        const double wanted = std::clamp(marks.own[k], floor, furthest[m]);
        const double later = clearOf(wanted, edges, apart, true);
        const double earlier = clearOf(wanted, edges, apart, false);
        double left = furthest[m];
        if (later <= furthest[m])
            left = later;
        if (earlier >= floor && (later > furthest[m] || wanted - earlier < later - wanted))
            left = earlier;
        x[k] = left;
        floor = left + row.width(k) + marks.gap;
    }
    return true;
}

// Sets the marks on the lines `levels` gives them, each line's in the order they are played, line by line from the
// lowest: the one mark of a line wider than the staff from its start, the others as `setLine` sets them, `gap` clear
// of the left edges of the lines under them, or else `apart` clear, or else as they would stand alone. Then, for each
// mark that still stands in a column with one of a higher line, that line is set again clear of every other line, or
// else the mark's own line is.
AlongStaffLayout setOnLines(const Row& row, std::vector<int> levels)
{
    const AlongStaffRow& marks = row.marks;
    const std::vector<std::vector<std::size_t>> members = membersOf(levels);
    AlongStaffLayout layout{marks.own, std::move(levels)};
    std::vector<double>& x = layout.x;
    std::vector<double> under;
    for (std::size_t line = 0; line < members.size(); ++line) {
        const std::size_t first = members[line].front();
        if (row.wide(first)) {
            x[first] = std::min(marks.start, marks.own[first]);
            under.insert(std::upper_bound(under.begin(), under.end(), x[first]), x[first]);
            continue;
        }
        if (!setLine(x, row, members[line], under, marks.gap) && !setLine(x, row, members[line], under, marks.apart))
            setLine(x, row, members[line], {}, marks.apart);
        for (const std::size_t k : members[line])
            under.insert(std::upper_bound(under.begin(), under.end(), x[k]), x[k]);
    }
    // Each mark, in the order they are played, with each mark of a higher line in a column with it, in that order.
    std::vector<std::size_t> leftToRight = byLeft(x);
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // A row of many marks can bring one column after another: past these many, the lines stand as they are.
    constexpr std::size_t mostTries = 64;
    std::size_t tries = 0;
    for (std::size_t i = 0; i < row.count() && tries < mostTries; ++i) {
        for (std::size_t from = 0; tries < mostTries; ++tries) {
            std::size_t j = none;
            const auto near = std::lower_bound(leftToRight.begin(), leftToRight.end(), x[i] - marks.apart,
                                               [&](std::size_t k, double left) { return x[k] < left; });
            for (auto k = near; k != leftToRight.end() && x[*k] < x[i] + marks.apart; ++k)
                if (*k >= from && layout.levels[*k] > layout.levels[i] && inColumn(x[i], x[*k], marks.apart))
                    j = std::min(j, *k);
            if (j == none)
                break;
            const auto setClear = [&](std::size_t line) {
                std::vector<double> edges;
                for (const std::size_t k : leftToRight)
                    if (static_cast<std::size_t>(layout.levels[k]) != line)
                        edges.push_back(x[k]);
                return setLine(x, row, members[line], edges, marks.apart);
            };
            if (setClear(static_cast<std::size_t>(layout.levels[j])) ||
                setClear(static_cast<std::size_t>(layout.levels[i])))
                leftToRight = byLeft(x);
            from = j + 1;
        }
    }
    return layout;
}

// The ways of sharing the marks out over `lines` lines that hold each line's marks side by side, a line taking marks
// only once the line under it has one, each mark on the lowest line it can first: handed one by one to `take` until it
// says enough. A row crowded enough to need them is rare and short; past a number of ways and steps none is looked for
// further.
template <typename Take>
void shareOut(const Row& row, std::size_t lines, const Take& take)
{
    constexpr std::size_t mostWays = 64;
    constexpr std::size_t mostSteps = 4096;
    // Each way tried sets every mark again: a long row tries fewer.
    constexpr std::size_t mostMarks = 1024;
    const std::size_t count = row.count();
    std::vector<int> levels(count, 0);
    std::vector<Reach> reach(lines);
    std::size_t ways = 0;
    std::size_t steps = 0;
    bool enough = false;
    const auto share = [&](const auto& self, std::size_t k, std::size_t opened) -> void {
        if (enough || ways >= mostWays || ways * count >= mostMarks || ++steps > mostSteps)
            return;
        if (k == count) {
            ++ways;
            enough = take(levels);
            return;
        }
        for (std::size_t line = 0; line < std::min(opened + 1, lines); ++line) {
            const Reach before = reach[line];
            if (!before.holds(row.width(k), row.marks.gap, row.room))
                continue;
            reach[line].add(row.width(k), row.marks.gap, row.room);
            levels[k] = static_cast<int>(line);
            self(self, k + 1, std::max(opened, line + 1));
            reach[line] = before;
        }
    };
    share(share, 0, 0);
}

// Sets the marks on the lines `levels` gives them, line by line from the lowest, each as far left as the marks before
// it on its line let it and a word space clear of the left edges of the marks already set on other lines.
AlongStaffLayout furthestLeft(const Row& row, std::vector<int> levels)
{
    const AlongStaffRow& marks = row.marks;
    AlongStaffLayout layout{marks.own, std::move(levels)};
    std::vector<double> edges;
    for (const std::vector<std::size_t>& line : membersOf(layout.levels)) {
        double left = row.lowest;
        for (const std::size_t k : line) {
            layout.x[k] = row.wide(k) ? std::min(marks.start, marks.own[k]) : clearOf(left, edges, marks.apart, true);
            left = layout.x[k] + row.width(k) + marks.gap;
        }
        for (const std::size_t k : line)
            edges.insert(std::upper_bound(edges.begin(), edges.end(), layout.x[k]), layout.x[k]);
    }
    return layout;
}

// The marks each on the lowest line that holds it, as on the narrowest staff, no wider than `wider`, on which that
// takes no more than `lines` lines; `wider` becomes that staff's room.
std::vector<int> fewestOnNarrower(const Row& row, std::size_t lines, double& wider)
{
    double narrower = 0;
    for (int halving = 0; halving < 16 && wider - narrower > 0.25; ++halving) {
        const double middle = (narrower + wider) / 2;
        (fewestLines(row.marks.widths, row.marks.gap, middle, lines).empty() ? narrower : wider) = middle;
    }
    return fewestLines(row.marks.widths, row.marks.gap, wider);
}

// The first way of setting the marks that a reader can read, in the order a reader prefers them. On one line; else
// taking turns on as few lines as hold them, up to the count of lines that `fewestLines` makes: the first on the line,
// the second over it, and so on, else each on the lowest line that lets it take its turn. Else on the count's lines,
// each line in the order they are played, no two lines starting marks at one left edge: running on from line to line,
// else shared out other ways. Where running on takes more lines than the count, on a line more at a time: each mark on
// the lowest line that holds it as on a narrower staff, near its own place or as far left as it may stand, with no
// column. Last, running on line after line, on as few lines as that takes: that always reads, and no way takes more.
AlongStaffLayout firstReadable(const Row& row)
{
    const AlongStaffRow& marks = row.marks;
    const std::size_t count = row.count();
    const std::vector<int> fewest = fewestLines(marks.widths, marks.gap, row.room);
    const auto most = static_cast<std::size_t>(*std::max_element(fewest.begin(), fewest.end())) + 1;
    std::vector<int> running;
    const std::size_t runningLines = runningOn(marks.widths, marks.gap, row.room, &running);
    AlongStaffLayout chosen;
    const auto outOfColumns = [&](AlongStaffLayout layout) {
        if (!intact(row, layout) || hasColumn(row, layout))
            return false;
        chosen = std::move(layout);
        return true;
    };
    if (turnsFit(row)) {
        for (std::size_t lines = 1; lines <= most; ++lines) {
            if (outOfColumns(takeTurns(row, inRotation(count, lines), marks.gap)))
                return chosen;
            // On one line the marks take turns only as they stand side by side, which the rotation has tried.
            if (lines >= 2) {
                std::vector<int> turns = turnsOnLines(row, lines);
                if (!turns.empty() && outOfColumns(takeTurns(row, std::move(turns), marks.gap)))
                    return chosen;
            }
        }
    }
    if (runningLines <= most && outOfColumns(setOnLines(row, running)))
        return chosen;
    bool found = false;
    shareOut(row, most, [&](const std::vector<int>& levels) { return found = outOfColumns(setOnLines(row, levels)); });
    if (found)
        return chosen;
    // Running on takes the fewest lines of any way that reads line after line: on fewer, only a way with no column
    // reads. A line more is taken only where the lines before hold the marks in no such way.
    double narrowest = row.room;
    for (std::size_t lines = most; lines < runningLines; ++lines) {
        std::vector<int> narrower = fewestOnNarrower(row, lines, narrowest);
        if (outOfColumns(setOnLines(row, narrower)) || outOfColumns(furthestLeft(row, std::move(narrower))))
            return chosen;
    }
    return setOnLines(row, std::move(running));
}

}
}


bool readableAlongStaff(const AlongStaffRow& row, const AlongStaffLayout& layout)
{
    if (row.own.empty())
        return layout.x.empty() && layout.levels.empty();
    return alongStaff::reads(alongStaff::Row(row), layout);
}

std::vector<int> setAlongStaff(std::vector<double>& x, const std::vector<double>& widths, double gap, double apart,
                               double start, double end)
{
    if (x.empty())
        return {};
    const AlongStaffRow row{x, widths, gap, apart, start, end};
    AlongStaffLayout layout = alongStaff::firstReadable(alongStaff::Row(row));
    x = std::move(layout.x);
    return std::move(layout.levels);
}

}
