#include "view/along_staff.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <iterator>
#include <limits>
#include <queue>
#include <vector>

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

// Whether the marks read across the lines, left to right, in the order they are played: each starts at least `gap`
// right of the start of the one played before it, whatever line it stands on, as marks side by side on one line do.
bool readAcross(const Row& row, const AlongStaffLayout& layout)
{
    for (std::size_t k = 1; k < row.count(); ++k)
        if (layout.x[k] < layout.x[k - 1] + row.marks.gap - slack)
            return false;
    return true;
}

// Whether a reader can read an intact layout in the order the marks are played, in one of the two ways marks on
// lines are read: across the lines, left to right; or line after line, where two lines may start marks at one left
// edge as the lines of a table do. Lines shared out any other way read in no order, even where each reads in order.
bool reads(const Row& row, const AlongStaffLayout& layout)
{
    return intact(row, layout) && (readAcross(row, layout) || lineAfterLine(layout));
}

// Sets the marks taking turns on the lines `levels` gives them: each at its own place, or `gap` right of the start of
// the mark played before it and of the end of the one before it on its line, so that read left to right, whatever
// line each stands on, they come in the order they are played; then, from the last back, one that would run past the
// staff's end is set to the left so that it ends there, the marks before it making way. Where some way of setting the
// marks so on these lines holds them, this one does.
AlongStaffLayout takeTurns(const Row& row, std::vector<int> levels)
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
            x[k] = std::max(x[k], x[k - 1] + marks.gap);
        if (before[k] != none)
            x[k] = std::max(x[k], x[before[k]] + row.width(before[k]) + marks.gap);
    }
    for (std::size_t k = count; k-- > 0;) {
        x[k] = std::min(x[k], marks.end - row.width(k));
        if (k + 1 < count)
            x[k] = std::min(x[k], x[k + 1] - marks.gap);
        if (after[k] != none)
            x[k] = std::min(x[k], x[after[k]] - marks.gap - row.width(k));
    }
    return {std::move(x), std::move(levels)};
}

// Each mark k on line k % lines, the first on the line, the second over it, and so on.
std::vector<int> inRotation(std::size_t count, std::size_t lines)
{
    std::vector<int> levels(count);
    for (std::size_t k = 0; k < count; ++k)
        levels[k] = static_cast<int>(k % lines);
    return levels;
}

// Marks taking turns on a number of lines, set one by one in the order they are played, each as far left as the mark
// before it and the lines let it: where each line is next free, the soonest first, and where the next mark may start
// at the earliest, `gap` right of the start of the mark set last. Which line is free when does not matter to the
// marks still to come, only how many are free by when, so the lines are kept as a sorted list of those times.
struct Turns {
    std::vector<double> free;
    double floor;

    Turns(const Row& row, std::size_t lines) : free(lines, -infinity), floor(row.lowest) {}

    // Where a mark `width` wide starts on the line free at `at`, which it then takes: from the later of then and the
    // turn's floor.
    double take(const Row& row, double at, double width)
    {
        const double left = std::max(floor, at);
        const double freeAgain = left + width + row.marks.gap;
        free.erase(std::lower_bound(free.begin(), free.end(), at));
        free.insert(std::upper_bound(free.begin(), free.end(), freeAgain), freeAgain);
        floor = std::max(row.lowest, left + row.marks.gap);
        return left;
    }
    // Where a mark `width` wide starts on the line free first, which it then takes.
    double takeFirst(const Row& row, double width) { return take(row, free.front(), width); }
    // When the line free at `at` can take the next mark, the floor included.
    double from(double at) const { return std::max(floor, at); }
};

// Whether the marks from `k` on can take their turns after those `turns` holds. Each is set, in the order they are
// played, as far left as the mark before it and the line whose marks end first let it: any line free by then is as
// good as another for the marks after it, since they start later still. So each starts as far left, and each line
// ends as early, as in any way of setting them: where this does not hold them, no way of taking turns does.
bool turnsHold(const Row& row, const Turns& turns, std::size_t k)
{
    // Times kept on a heap rather than a sorted list, so that a row tried on many lines costs little more.
    std::priority_queue<double, std::vector<double>, std::greater<>> free(turns.free.begin(), turns.free.end());
    double floor = turns.floor;
    for (; k < row.count(); ++k) {
        const double left = std::max(floor, free.top());
        if (left + row.width(k) > row.marks.end)
            return false;
        free.pop();
        free.push(left + row.width(k) + row.marks.gap);
        floor = std::max(row.lowest, left + row.marks.gap);
    }
    return true;
}

// The fewest lines, no more than `most`, on which the marks take turns; none where not even `most` lines hold them
// so. A line more never takes a way away, so the count is found halving.
std::size_t fewestLinesInTurns(const Row& row, std::size_t most)
{
    if (!turnsHold(row, Turns(row, most), 0))
        return 0;
    std::size_t fewer = 0;
    while (most - fewer > 1) {
        const std::size_t middle = fewer + (most - fewer) / 2;
        (turnsHold(row, Turns(row, middle), 0) ? most : fewer) = middle;
    }
    return most;
}

// The right ends of the marks still to come as they take their turns from where the marks so far stand: each can be
// set, those from one on moved right together, and the furthest right from one on read, each in time that grows as
// the logarithm of the marks.
class RightEnds {
public:
    explicit RightEnds(std::size_t count) : count_(count), top_(4 * std::max<std::size_t>(count, 1), -infinity),
        moved_(top_.size(), 0) {}

    void set(std::size_t k, double right) { set(1, 0, count_, k, right); }
    void moveFrom(std::size_t k, double by) { move(1, 0, count_, k, by); }
    double furthestFrom(std::size_t k) const { return furthest(1, 0, count_, k); }

private:
    // Each node holds the furthest right end of its marks, and how far all of them were moved together since.
    void set(std::size_t node, std::size_t low, std::size_t high, std::size_t k, double right)
    {
        if (high - low == 1) {
            top_[node] = right;
            return;
        }
        right -= moved_[node];
        const std::size_t middle = low + (high - low) / 2;
        if (k < middle)
            set(2 * node, low, middle, k, right);
        else
            set(2 * node + 1, middle, high, k, right);
        top_[node] = std::max(top_[2 * node], top_[2 * node + 1]) + moved_[node];
    }
    void move(std::size_t node, std::size_t low, std::size_t high, std::size_t from, double by)
    {
        if (high <= from)
            return;
        if (from <= low) {
            top_[node] += by;
            moved_[node] += by;
            return;
        }
        const std::size_t middle = low + (high - low) / 2;
        move(2 * node, low, middle, from, by);
        move(2 * node + 1, middle, high, from, by);
        top_[node] = std::max(top_[2 * node], top_[2 * node + 1]) + moved_[node];
    }
    double furthest(std::size_t node, std::size_t low, std::size_t high, std::size_t from) const
    {
        if (high <= from)
            return -infinity;
        if (from <= low)
            return top_[node];
        const std::size_t middle = low + (high - low) / 2;
        return std::max(furthest(2 * node, low, middle, from), furthest(2 * node + 1, middle, high, from)) +
               moved_[node];
    }

    std::size_t count_;
    std::vector<double> top_;
    std::vector<double> moved_;
};

// How much later the marks still to come could start on the lines that `one` leaves them than on those `other` does,
// at the least and at the most: each line free soonest against the other's, the next soonest against the next, and
// so on.
struct Spread {
    double least = infinity;
    double most = -infinity;
};

Spread spread(const Turns& one, const Turns& other)
{
    Spread spread;
    for (std::size_t line = 0; line < one.free.size(); ++line) {
        const double later = one.from(one.free[line]) - other.from(other.free[line]);
        spread.least = std::min(spread.least, later);
        spread.most = std::max(spread.most, later);
    }
    return spread;
}

// The marks taking turns on `lines` lines that hold them so, each, in the order they are played, on the lowest line
// that leaves the marks after it their turns, a line taken only once the line under it has a mark.
//
// A line free by the time the mark can start leaves the marks after it the same room as the line free first, so only
// lower lines free later are tried; and since the later a line is free the less room it leaves, none is tried that
// is free as late as one that failed. A trial sets the marks after the mark as far left as they go, beside the marks
// as they stand with the mark on the line free first, known from before. Two ways of taking turns never drift
// further apart as marks are added: where each line of the trial is free between two amounts later than the other's,
// every mark after it ends between the other's moved by those amounts. So the trial holds once the larger leaves the
// other's furthest end inside the staff, and fails once the smaller does not; once every line is free one amount
// later, the marks from there on stand as the others moved by that amount, and the trial ends. A row so costs time
// that grows with its marks, not with their square. A row so unusual that its trials run on past a bound of work has
// its marks after that set on the line free first, which still reads across the same lines.
std::vector<int> turnsOnLines(const Row& row, std::size_t lines)
{
    const std::size_t count = row.count();
    const double end = row.marks.end;
    RightEnds ahead(count);
    {
        Turns turns(row, lines);
        for (std::size_t k = 0; k < count; ++k)
            ahead.set(k, turns.takeFirst(row, row.width(k)) + row.width(k));
    }
    // Marks set `gap` apart move right together as the lines do only where `gap` is not negative.
    const bool movesTogether = row.marks.gap >= 0;
    // The bound of work, in lines of a trial compared with the others'.
    std::size_t work = (std::size_t{1} << 24) + 256 * count;
    Turns turns(row, lines);
    std::vector<double> lineFree(lines, -infinity);
    std::vector<int> levels(count, 0);
    std::vector<double> rights;
    for (std::size_t k = 0; k < count; ++k) {
        const double width = row.width(k);
        const double soonest = turns.from(turns.free.front());
        std::size_t line = 0;
        while (turns.from(lineFree[line]) > soonest)
            ++line;
        double failed = infinity;
        for (std::size_t lower = 0; lower < line && work > 0; ++lower) {
            if (lineFree[lower] >= failed)
                continue;
            Turns set = turns;
            set.takeFirst(row, width);
            Turns tried = turns;
            const double left = tried.take(row, lineFree[lower], width);
            bool holds = false;
            bool sure = false;
            bool together = false;
            double moved = 0;
            std::size_t next = k + 1;
            rights.assign(1, left + width);
            const double furthestAhead = ahead.furthestFrom(k + 1);
            for (; left + width <= end; ++next) {
                const Spread later = spread(tried, set);
                work -= std::min(work, lines);
                if (later.least == later.most && (movesTogether || later.most == 0)) {
                    together = true;
                    moved = later.most;
                    holds = sure || next == count || moved <= 0 || ahead.furthestFrom(next) + moved <= end;
                    break;
                }
                if (next == count) {
                    holds = true;
                    break;
                }
                if (!sure && movesTogether) {
                    // The furthest right from the trial's first mark on is as far as any from here on reaches, so
                    // the marks from here on are read only where it leaves the trial open.
                    sure = furthestAhead + later.most <= end;
                    if (!sure && furthestAhead + later.least > end && ahead.furthestFrom(next) + later.least > end)
                        break;
                }
                if (work == 0) {
                    holds = sure;
                    break;
                }
                set.takeFirst(row, row.width(next));
                const double right = tried.takeFirst(row, row.width(next)) + row.width(next);
                if (right > end)
                    break;
                rights.push_back(right);
            }
            if (!holds) {
                failed = lineFree[lower];
                continue;
            }
            for (std::size_t m = 0; m < rights.size(); ++m)
                ahead.set(k + m, rights[m]);
            if (together && moved != 0)
                ahead.moveFrom(next, moved);
            line = lower;
            break;
        }
        levels[k] = static_cast<int>(line);
        const double left = turns.take(row, lineFree[line], width);
        lineFree[line] = left + width + row.marks.gap;
    }
    return levels;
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

// Each mark on the line of the marks played before it while that line, `room` long, holds it, else on the next: read
// line by line from the lowest, as a sentence runs on, they come in the order they are played. Each mark's line.
std::vector<int> runningOn(const std::vector<double>& widths, double gap, double room)
{
    Reach reach;
    int line = 0;
    std::vector<int> levels;
    for (const double width : widths) {
        if (!reach.holds(width, gap, room)) {
            ++line;
            reach = Reach();
        }
        reach.add(width, gap, room);
        levels.push_back(line);
    }
    return levels;
}

using Edge = std::vector<double>::const_iterator;

// The first of the edges at the place of `edge`, and the edge past the last of them. Most edges stand alone, so each
// is looked at beside its neighbour first; a run of edges at one place is then passed in steps that double, costing
// the logarithm of its length.
Edge firstAlike(const std::vector<double>& edges, Edge edge)
{
    if (edge == edges.begin() || edge[-1] != *edge)
        return edge;
    std::ptrdiff_t step = 1;
    Edge low = edge;
    while (low - edges.begin() >= step && *(low - step) == *edge) {
        low -= step;
        step *= 2;
    }
    return std::lower_bound(low - std::min(step, low - edges.begin()), low, *edge);
}
Edge pastAlike(const std::vector<double>& edges, Edge edge)
{
    if (edge + 1 == edges.end() || edge[1] != *edge)
        return edge + 1;
    std::ptrdiff_t step = 1;
    Edge high = edge;
    while (edges.end() - high > step && *(high + step) == *edge) {
        high += step;
        step *= 2;
    }
    return std::upper_bound(high, high + std::min(step, edges.end() - high), *edge);
}

// Where a mark of one line may start, `apart` clear of `edges` (sorted), the left edges of other lines' marks: from
// `left`, past each edge it comes near, towards the right or towards the left. Each edge passed leaves no clear place
// behind, so this is the nearest clear place that way. Edges at one place move the mark alike, so the walk passes all
// of them at once, and a row of thousands of marks at one place costs no more. Each place looked at takes one of
// `work`: once none is left, the walk stops where it is.
double clearOf(double left, const std::vector<double>& edges, double apart, bool rightwards, std::size_t& work)
{
    if (rightwards) {
        for (Edge edge = std::lower_bound(edges.begin(), edges.end(), left - apart); edge != edges.end() && work > 0;
             edge = pastAlike(edges, edge), --work) {
            if (*edge >= left + apart - slack)
                break;
            if (inColumn(left, *edge, apart))
                left = *edge + apart;
        }
    } else {
        for (Edge edge = std::upper_bound(edges.begin(), edges.end(), left + apart); edge != edges.begin() && work > 0;
             edge = firstAlike(edges, edge), --work) {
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
             const std::vector<double>& edges, double apart, std::size_t& work)
{
    const AlongStaffRow& marks = row.marks;
    // From the last back, the furthest right each may start with the marks after it still standing: any clear place
    // between the end of the one before it and there leaves them room.
    std::vector<double> furthest(members.size());
    for (std::size_t m = members.size(); m-- > 0;) {
        const double right = m + 1 < members.size() ? furthest[m + 1] - marks.gap : marks.end;
        furthest[m] = clearOf(right - row.width(members[m]), edges, apart, false, work);
    }
    if (furthest.empty() || furthest.front() < row.lowest)
        return false;
    double floor = row.lowest;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const std::size_t k = members[m];
        const double wanted = std::clamp(marks.own[k], floor, furthest[m]);
        const double later = clearOf(wanted, edges, apart, true, work);
        const double earlier = clearOf(wanted, edges, apart, false, work);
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

// The marks from left to right, those that start alike in the order they are played, kept as one line's marks move;
// and for each mark, whether a mark of a higher line starts within `apart` of it, which the marks of most rows lack,
// so that only the others are looked at mark by mark.
class LeftToRight {
public:
    LeftToRight(const std::vector<double>& x, const std::vector<int>& levels, double apart)
        : x_(x), levels_(levels), apart_(apart), order_(byLeft(x)), higher_(x.size())
    {
        findHigher();
    }

    const std::vector<std::size_t>& order() const { return order_; }
    bool higherNear(std::size_t k) const { return higher_[k]; }

    // The marks `members`, all of one line, have moved.
    void moved(const std::vector<std::size_t>& members)
    {
        const int line = levels_[members.front()];
        std::vector<std::size_t> others;
        others.reserve(order_.size() - members.size());
        for (const std::size_t k : order_)
            if (levels_[k] != line)
                others.push_back(k);
        std::vector<std::size_t> movedOnes = members;
        std::stable_sort(movedOnes.begin(), movedOnes.end(),
                         [&](std::size_t a, std::size_t b) { return x_[a] < x_[b]; });
        order_.clear();
        std::merge(others.begin(), others.end(), movedOnes.begin(), movedOnes.end(), std::back_inserter(order_),
                   [&](std::size_t a, std::size_t b) { return x_[a] < x_[b] || (x_[a] == x_[b] && a < b); });
        findHigher();
    }

private:
    // For each mark, the highest line among the marks from `apart` left of it to `apart` right of it, found for all
    // marks in one sweep from left to right, the window's highest kept in a queue.
    void findHigher()
    {
        std::deque<std::size_t> highest;
        std::size_t next = 0;
        std::size_t first = 0;
        for (const std::size_t k : order_) {
            while (next < order_.size() && x_[order_[next]] < x_[k] + apart_) {
                while (!highest.empty() && levels_[order_[highest.back()]] <= levels_[order_[next]])
                    highest.pop_back();
                highest.push_back(next++);
            }
            while (first < order_.size() && x_[order_[first]] < x_[k] - apart_)
                ++first;
            while (!highest.empty() && highest.front() < first)
                highest.pop_front();
            higher_[k] = !highest.empty() && levels_[order_[highest.front()]] > levels_[k];
        }
    }

    const std::vector<double>& x_;
    const std::vector<int>& levels_;
    double apart_;
    std::vector<std::size_t> order_;
    std::vector<bool> higher_;
};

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
    // Edges looked at and moved while keeping lines' marks clear of other lines': a row of many thousands of marks
    // packed close, or on as many lines, could otherwise take time that grows with their square. Past this, the lines
    // still to set stand as they would alone, which line after line still reads.
    std::size_t work = std::size_t{1} << 27;
    std::vector<double> under;
    for (std::size_t line = 0; line < members.size(); ++line) {
        const std::size_t first = members[line].front();
        if (row.wide(first))
            x[first] = std::min(marks.start, marks.own[first]);
        else if (!setLine(x, row, members[line], under, marks.gap, work) &&
                 !setLine(x, row, members[line], under, marks.apart, work))
            setLine(x, row, members[line], std::vector<double>(), marks.apart, work);
        for (std::size_t m = 0; m < members[line].size() && work > 0; ++m) {
            const std::size_t k = members[line][m];
            const auto at = std::upper_bound(under.begin(), under.end(), x[k]);
            // Moving a list's entries up costs far less each than walking past them.
            work -= std::min(work, static_cast<std::size_t>(under.end() - at) / 16);
            under.insert(at, x[k]);
        }
    }
    // Each mark, in the order they are played, with each mark of a higher line in a column with it, in that order.
    LeftToRight leftToRight(x, layout.levels, marks.apart);
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // A row of many marks can bring one column after another: past these many, the lines stand as they are.
    constexpr std::size_t mostTries = 64;
    std::size_t tries = 0;
    for (std::size_t i = 0; i < row.count() && tries < mostTries && work > 0; ++i) {
        if (!leftToRight.higherNear(i))
            continue;
        for (std::size_t from = 0; tries < mostTries; ++tries) {
            std::size_t j = none;
            const std::vector<std::size_t>& order = leftToRight.order();
            const auto near = std::lower_bound(order.begin(), order.end(), x[i] - marks.apart,
                                               [&](std::size_t k, double left) { return x[k] < left; });
            for (auto k = near; k != order.end() && x[*k] < x[i] + marks.apart; ++k)
                if (*k >= from && layout.levels[*k] > layout.levels[i] && inColumn(x[i], x[*k], marks.apart))
                    j = std::min(j, *k);
            if (j == none)
                break;
            const auto setClear = [&](std::size_t line) {
                std::vector<double> edges;
                for (const std::size_t k : order)
                    if (static_cast<std::size_t>(layout.levels[k]) != line)
                        edges.push_back(x[k]);
                if (!setLine(x, row, members[line], edges, marks.apart, work))
                    return false;
                leftToRight.moved(members[line]);
                return true;
            };
            if (!setClear(static_cast<std::size_t>(layout.levels[j])))
                setClear(static_cast<std::size_t>(layout.levels[i]));
            from = j + 1;
        }
    }
    return layout;
}

// The first way of setting the marks that a reader can read, in the order a reader prefers them: on one line; else
// taking turns, on as few lines as hold them, up to as many as running on takes, the first on the line, the second
// over it and so on where that holds them, else each on the lowest line it can; else running on line after line, on
// the fewest lines that takes, which always reads.
AlongStaffLayout firstReadable(const Row& row)
{
    const AlongStaffRow& marks = row.marks;
    std::vector<int> running = runningOn(marks.widths, marks.gap, row.room);
    const std::size_t lines = fewestLinesInTurns(row, static_cast<std::size_t>(running.back()) + 1);
    if (lines == 0)
        return setOnLines(row, std::move(running));
    AlongStaffLayout inTurn = takeTurns(row, inRotation(row.count(), lines));
    if (intact(row, inTurn))
        return inTurn;
    inTurn = takeTurns(row, turnsOnLines(row, lines));
    // Turns that hold the marks are set whole; should rounding ever leave one a hair out, running on still reads.
    return intact(row, inTurn) ? inTurn : setOnLines(row, std::move(running));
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
