// Marks of one kind along a row: on one line where they fit, else taking turns on as few lines as hold them, read in
// the order they are played across the lines, left to right, or else running on line after line, whatever the row
// holds: marks of no width, several on one beat, hundreds on a short staff.
#include "counted_lines.h"

#include "view/along_staff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double gap = 8.0;   // between tempo marks side by side
constexpr double apart = 3.2; // a word space of the tempo marks' font

TEST(AlongStaff, AMarkTooWideForItsTurnLeavesTheOthersWhereTheyStand)
{
    // The staff runs from 0 to 250. Three plain marks, 40 wide, stand at their beats 10, 60 and 110 on one line;
    // a named mark played after them does not fit beside them, nor can it take its turn over the second of them and
    // still end inside the staff, so it stands over them on a line of its own, the three left where they are.
    struct Case {
        const char* name;
        double namedWidth;
        double namedAt;
        double expectedLeft;
    };
    const Case cases[] = {
        {"a name that ends at the staff's end", 200, 160, 50},
        {"a name wider than the staff starts at the staff's start", 300, 160, 0},
        {"a name that would start at the left edge of the first mark stands 8 left of it", 240, 160, 2},
        {"a name that would start 6 left of the second mark stands 8 left of it", 196, 160, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = {10, 60, 110, c.namedAt};
        const std::vector<double> widths = {40, 40, 40, c.namedWidth};
        const std::vector<int> levels = tesk::layout::setAlongStaff(x, widths, gap, apart, 0, 250);
        EXPECT_EQ(levels, (std::vector<int>{0, 0, 0, 1}));
        EXPECT_EQ(x, (std::vector<double>{10, 60, 110, c.expectedLeft}));
    }
}

TEST(AlongStaff, MarksThatCannotTakeTurnsLineByLineStillReadInTheOrderTheyArePlayed)
{
    // The staff runs from 0 to 200 or 250; marks 40 wide, and a named one, never two at a time on the line over the
    // first.
    struct Case {
        const char* name;
        double end;
        std::vector<double> own;
        std::vector<double> widths;
        std::vector<int> levels;
        std::vector<double> x;
    };
    const Case cases[] = {
        // The name cannot stand beside the first mark, nor can the last stand after it on its line: it takes its
        // turn over the first, the two after it on the line. Read left to right they come in turn.
        {"the second, named, over the first, the third and fourth beside the first", 200, {0, 20, 60, 100},
         {40, 160, 40, 40}, {0, 1, 0, 0}, {0, 20, 60, 108}},
        // The name, fourth, can start after neither the first three side by side nor the third in any turn: the
        // three keep their beats, and the name and the fifth run on over them, read line by line.
        {"the fourth, named, and the fifth over the first three", 250, {10, 60, 110, 120, 200},
         {40, 40, 40, 200, 40}, {0, 0, 0, 1, 1}, {10, 60, 110, 2, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = c.own;
        EXPECT_EQ(tesk::layout::setAlongStaff(x, c.widths, gap, apart, 0, c.end), c.levels);
        EXPECT_EQ(x, c.x);
    }
}

TEST(AlongStaff, TheCheckOfARowTellsWhatAReaderCannotRead)
{
    // The staff runs from 0 to 200, every mark's beat at 10; marks 8 apart side by side, a word space of 3.2.
    struct Case {
        const char* name;
        std::vector<double> widths;
        std::vector<double> x;
        std::vector<int> levels;
        bool readable;
    };
    const Case cases[] = {
        {"side by side, 8 apart", {40, 40, 40}, {0, 48, 96}, {0, 0, 0}, true},
        {"two marks of a line 7 apart meet", {40, 40}, {0, 47}, {0, 0}, false},
        {"a line read right to left", {40, 40}, {60, 0}, {0, 0}, false},
        {"a mark running past the staff's end", {40, 40}, {0, 161}, {0, 0}, false},
        {"a mark starting before the staff's start", {40, 40}, {-1, 100}, {0, 1}, false},
        {"turns, each 8 right of the one before", {40, 40, 40}, {0, 8, 48}, {0, 1, 0}, true},
        {"turns with two lines starting marks 3 apart, in a column", {40, 40, 40}, {0, 3, 48}, {0, 1, 0}, false},
        {"the later of two marks under the earlier, in a column", {40, 40}, {3, 0}, {1, 0}, false},
        {"line after line, two lines starting marks at one left edge", {40, 40, 40}, {0, 48, 0}, {0, 0, 1}, true},
        // Each line in the order they are played and no two marks in a column, but read across the lines or line
        // after line they come 0, 3, 1, 2.
        {"lines shared out, each in play order, no column", {40, 40, 40, 40}, {0, 100, 150, 50}, {0, 1, 1, 0},
         false},
        {"turns 7 apart, less than the gap", {40, 40, 40}, {0, 7, 48}, {0, 1, 0}, false},
        {"marks of no width meet as others do", {0, 0}, {10, 10}, {0, 0}, false},
        {"marks of no width take their gap", {0, 0, 40}, {10, 18, 26}, {0, 0, 0}, true},
        {"a mark wider than the staff alone from its start", {40, 230}, {10, 0}, {0, 1}, true},
        {"a mark wider than the staff beside another", {40, 230}, {0, 48}, {0, 0}, false},
        {"a mark wider than the staff not at its start", {40, 230}, {50, 20}, {0, 1}, false},
        {"two marks wider than the staff, line after line", {230, 40, 230}, {0, 10, 0}, {0, 1, 2}, true},
        {"two marks wider than the staff in a column, lines read out of order", {230, 40, 230}, {0, 10, 0},
         {1, 0, 2}, false},
        {"61 marks one a line, line after line", std::vector<double>(61, 40), std::vector<double>(61, 0),
         [] {
             std::vector<int> levels(61);
             for (std::size_t k = 0; k < levels.size(); ++k)
                 levels[k] = static_cast<int>(k);
             return levels;
         }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tesk::layout::AlongStaffRow row{std::vector<double>(c.x.size(), 10), c.widths, gap, apart, 0, 200};
        EXPECT_EQ(tesk::layout::readableAlongStaff(row, {c.x, c.levels}), c.readable);
    }
}

// Where marks taking turns on the lines `levels` gives them stand: each at its beat, or `gap` right of the start of the
// mark played before it and of the end of the one before it on its line; then, from the last back, one that would run
// past the staff's `end` set left to end there, the marks before it making way.
std::vector<double> setInTurns(const std::vector<double>& own, const std::vector<double>& widths, double rowGap,
                               double end, const std::vector<int>& levels)
{
    const std::size_t count = own.size();
    std::vector<double> x = own;
    std::vector<std::size_t> before(count, count);
    std::vector<std::size_t> after(count, count);
    std::vector<std::size_t> lastOn;
    for (std::size_t k = 0; k < count; ++k) {
        const auto line = static_cast<std::size_t>(levels[k]);
        if (line >= lastOn.size())
            lastOn.resize(line + 1, count);
        if (lastOn[line] < count) {
            before[k] = lastOn[line];
            after[lastOn[line]] = k;
        }
        lastOn[line] = k;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            x[k] = std::max(x[k], x[k - 1] + rowGap);
        if (before[k] < count)
            x[k] = std::max(x[k], x[before[k]] + widths[before[k]] + rowGap);
    }
    for (std::size_t k = count; k-- > 0;) {
        x[k] = std::min(x[k], end - widths[k]);
        if (k + 1 < count)
            x[k] = std::min(x[k], x[k + 1] - rowGap);
        if (after[k] < count)
            x[k] = std::min(x[k], x[after[k]] - rowGap - widths[k]);
    }
    return x;
}

// The fewest lines on which the marks take turns one line after another, as the build before set them: the first on
// the line, the second over it, and so on, each starting `gap` right of the one before; none where no number does.
int linesInTurns(const std::vector<double>& own, const std::vector<double>& widths, double lowest, double end)
{
    const std::size_t count = own.size();
    for (std::size_t lines = 1; lines <= count; ++lines) {
        std::vector<int> levels(count);
        for (std::size_t k = 0; k < count; ++k)
            levels[k] = static_cast<int>(k % lines);
        const std::vector<double> x = setInTurns(own, widths, gap, end, levels);
        if (std::all_of(x.begin(), x.end(), [&](double left) { return left >= lowest; }))
            return static_cast<int>(lines);
    }
    return 0;
}

// Numbers drawn one after another from a seed, the same on every machine.
struct Draws {
    std::uint64_t seed;

    std::uint32_t operator()()
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(seed >> 33);
    }
};

// Rows of tempo marks in the order they are played, each from its beat, on a staff from 40 to `end`.
struct GeneratedRow {
    std::vector<double> own;
    std::vector<double> widths;
    double end = 0;
};

// Rows of 1 to 200 tempo marks, from a hidden tempo of no width and a plain "= 60" (36) to names wider than the staff,
// several on one beat, at beats anywhere along the staff; rows of 10 to 40 changes on one beat; and rows of a dozen
// changes in each of up to six bars; on staves from 100 units wide to a whole page's.
std::vector<GeneratedRow> generatedRows(int count)
{
    Draws next{20261217};
    const double staffWidths[] = {100, 150, 200, 300, 450, 533, 700};
    std::vector<GeneratedRow> rows;
    for (int row = 0; row < count; ++row) {
        const double start = 40;
        const double staff = staffWidths[next() % 7];
        const double markWidths[] = {0, 36, 38, 44, 44, 65, 130, 150, 260, 285, staff - 2, staff + 20};
        // Now and then only plain marks, so that rows of nothing but turns come too.
        const bool plain = row % 3 == 0;
        const auto width = [&] { return plain ? 36.0 + next() % 10 : markWidths[next() % 12]; };
        GeneratedRow generated;
        generated.end = start + staff;
        const std::uint32_t kind = next() % 12;
        if (kind < 9) {
            const std::size_t marks = kind < 5 ? 1 + next() % 8 : kind < 8 ? 1 + next() % 40 : 1 + next() % 200;
            for (std::size_t k = 0; k < marks; ++k) {
                const bool sameBeat = k > 0 && next() % 4 == 0;
                generated.own.push_back(sameBeat ? generated.own.back() : start - 3 + staff * (next() % 1000) / 1000.0);
                generated.widths.push_back(width());
            }
        } else if (kind == 9) {
            const double beat = start - 3 + staff * (next() % 1000) / 1000.0;
            for (std::uint32_t k = 10 + next() % 31; k > 0; --k) {
                generated.own.push_back(beat);
                generated.widths.push_back(width());
            }
        } else {
            const std::uint32_t bars = 1 + next() % 6;
            for (std::uint32_t bar = 0; bar < bars; ++bar)
                for (int k = 0; k < 12; ++k) {
                    generated.own.push_back(start - 3 + staff * (bar + (k + 0.5) / 12.0) / bars);
                    generated.widths.push_back(width());
                }
        }
        // Marks of no width first, in the middle, or several.
        if (row % 5 == 1) {
            for (std::uint32_t hidden = 1 + next() % 3; hidden > 0; --hidden)
                generated.widths[hidden == 1 ? 0 : next() % generated.widths.size()] = 0;
        }
        std::sort(generated.own.begin(), generated.own.end());
        rows.push_back(std::move(generated));
    }
    return rows;
}

int linesOf(const std::vector<int>& levels)
{
    return *std::max_element(levels.begin(), levels.end()) + 1;
}

// Marks taking turns as the plain search sets them, each of its trials setting every mark after the one it tries
// again: on the fewest lines that hold them, each mark on the lowest line that leaves the marks after it their turns,
// then set from their beats as the placement sets marks on given lines. Kept here, slow as it is, so that the faster
// search can be held against it.
struct PlainTurns {
    std::vector<int> levels;
    std::vector<double> x;
};

PlainTurns plainTurns(const std::vector<double>& own, const std::vector<double>& widths, double gap, double start,
                      double end)
{
    const std::size_t count = own.size();
    const double lowest = std::min(start, own.front()) - 1e-9;
    struct Lines {
        std::vector<double> ends;
        double last;
    };
    const auto place = [&](Lines& lines, std::size_t k, std::size_t line) {
        const double left = std::max({lowest, lines.last + gap, lines.ends[line] + gap});
        if (left + widths[k] > end)
            return false;
        lines.ends[line] = left + widths[k];
        lines.last = left;
        return true;
    };
    const auto hold = [&](Lines lines, std::size_t k) {
        for (; k < count; ++k) {
            const auto first = std::min_element(lines.ends.begin(), lines.ends.end()) - lines.ends.begin();
            if (!place(lines, k, static_cast<std::size_t>(first)))
                return false;
        }
        return true;
    };
    const auto empty = [&](std::size_t lines) {
        return Lines{std::vector<double>(lines, -std::numeric_limits<double>::infinity()), lowest - gap};
    };
    std::size_t lines = 1;
    while (lines < count && !hold(empty(lines), 0))
        ++lines;
    PlainTurns turns{std::vector<int>(count, 0), {}};
    Lines set = empty(lines);
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t line = 0; line < lines; ++line) {
            Lines tried = set;
            if (place(tried, k, line) && hold(tried, k + 1)) {
                set = std::move(tried);
                turns.levels[k] = static_cast<int>(line);
                break;
            }
        }
    turns.x = setInTurns(own, widths, gap, end, turns.levels);
    return turns;
}

// A row of `count` marks, one every `apart` units from 40, `widths` giving the k-th's width, on a staff ending `past`
// units past the last.
template <typename Widths>
GeneratedRow longRow(std::size_t count, double apart, double past, Widths widths)
{
    GeneratedRow row;
    for (std::size_t k = 0; k < count; ++k) {
        row.own.push_back(40 + apart * static_cast<double>(k));
        row.widths.push_back(widths(k));
    }
    row.end = row.own.back() + past;
    return row;
}

TEST(AlongStaff, MarksTakingTurnsStandAsThePlainSearchSetsThem)
{
    // Where the marks read across their lines and not in rotation (the first on the line, the second over it, ...),
    // each took the lowest line that leaves the rest their turns: just as the plain search sets them. A row on which
    // the search would take far longer than the plain one takes for a page's row may be set otherwise, but then still
    // across the same lines, and no mark further from its beat than the plain search sets the furthest.
    struct Case {
        std::string name;
        GeneratedRow row;
        double gap;
        bool asThePlainSearch;
        // Made to take turns out of rotation, where a generated row may set its marks any way.
        bool outOfRotation;
    };
    Draws next{20261218};
    std::vector<Case> cases = {
        {"marks 20 apart, 26 to 37 wide, every fifth a name 150 wide", longRow(800, 20, 200, [](std::size_t k) {
             return k % 5 == 4 ? 150.0 : 26.0 + static_cast<double>(k * 7 % 12);
         }), gap, true, true},
        {"names 40 to 440 wide, 30 apart", longRow(400, 30, 60, [&](std::size_t) {
             return 40.0 + next() % 400;
         }), gap, true, true},
        {"1,700 names 40 to 1,040 wide, 30 apart, no gap", longRow(1700, 30, 100, [&](std::size_t) {
             return 40.0 + next() % 1000;
         }), 0, false, true},
    };
    std::vector<GeneratedRow> generated = generatedRows(6000);
    for (std::size_t r = 0; r < generated.size(); ++r)
        cases.push_back({"generated row " + std::to_string(r), std::move(generated[r]), gap, true, false});
    int rowsSearched = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = c.row.own;
        const std::vector<int> levels = tesk::layout::setAlongStaff(x, c.row.widths, c.gap, apart, 40, c.row.end);
        const int lines = linesOf(levels);
        // A mark wider than the staff never takes turns, so a row with one that reads across runs on.
        const double room = c.row.end - std::min(40.0, c.row.own.front());
        bool across = lines > 1;
        bool inRotation = true;
        for (std::size_t k = 0; k < levels.size(); ++k) {
            across = across && c.row.widths[k] <= room && (k == 0 || x[k] >= x[k - 1] + c.gap - 1e-6);
            inRotation = inRotation && levels[k] == static_cast<int>(k % static_cast<std::size_t>(lines));
        }
        EXPECT_TRUE(!c.outOfRotation || (across && !inRotation)) << "the row takes turns out of rotation";
        if (!across || inRotation)
            continue;
        ++rowsSearched;
        const PlainTurns plain = plainTurns(c.row.own, c.row.widths, c.gap, 40, c.row.end);
        EXPECT_EQ(lines, linesOf(plain.levels));
        if (c.asThePlainSearch) {
            EXPECT_EQ(levels, plain.levels);
            EXPECT_EQ(x, plain.x);
            continue;
        }
        const auto furthest = [&](const std::vector<double>& set) {
            double furthest = 0;
            for (std::size_t k = 0; k < set.size(); ++k)
                furthest = std::max(furthest, std::abs(set[k] - c.row.own[k]));
            return furthest;
        };
        EXPECT_TRUE(tesk::layout::readableAlongStaff({c.row.own, c.row.widths, c.gap, apart, 40, c.row.end},
                                                     {x, levels}));
        EXPECT_LE(furthest(x), furthest(plain.x));
    }
    EXPECT_GT(rowsSearched, 100) << "many rows take turns out of rotation";
}

TEST(AlongStaff, RowsOfHundredsOfThousandsOfMarksAreSetSoThatTheyRead)
{
    // A file can hold any number of tempo changes: each row, however long and odd, gets a place for every mark that a
    // reader can read, never more lines than running on takes, and is set without a hang.
    constexpr std::size_t count = 200000;
    struct Case {
        const char* name;
        GeneratedRow row;
        double gap;
    };
    Draws next{20261218};
    const double pageBeat = 700.0 / count;
    const Case cases[] = {
        {"hidden tempos of no width, all on one beat", longRow(count, 0, 640, [](std::size_t) { return 0.0; }), gap},
        {"two in three names wider than a page's staff", longRow(count, pageBeat, 0, [](std::size_t k) {
             return k % 3 == 0 ? 40.0 : 800.0;
         }), gap},
        {"plain marks over a page's staff, too many for turns", longRow(count, pageBeat, 0, [](std::size_t k) {
             return 36.0 + static_cast<double>(k % 10);
         }), gap},
        {"a change on every beat of the Horizontal Screen, every fifth named", longRow(count, 20, 200, [](std::size_t k) {
             return k % 5 == 4 ? 150.0 : 26.0 + static_cast<double>(k * 7 % 12);
         }), gap},
        {"names of 20 to 420 on beats 10 apart, no gap", longRow(count, 10, 50, [&](std::size_t) {
             return 20.0 + next() % 400;
         }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double lowest = std::min(40.0, c.row.own.front());
        std::vector<double> x = c.row.own;
        const std::vector<int> levels = tesk::layout::setAlongStaff(x, c.row.widths, c.gap, apart, 40, c.row.end);
        ASSERT_EQ(levels.size(), count);
        EXPECT_TRUE(tesk::layout::readableAlongStaff({c.row.own, c.row.widths, c.gap, apart, 40, c.row.end},
                                                     {x, levels}));
        EXPECT_LE(linesOf(levels), tesk::testing::linesRunningOn(c.row.widths, c.gap, c.row.end - lowest));
    }
}

TEST(AlongStaff, GeneratedRowsKeepEveryRule)
{
    const double start = 40;
    int rowsOnMoreLines = 0;
    int rowsWithNoWidth = 0;
    int rowsOnOneBeat = 0;
    int rowsInColumnsLineAfterLine = 0;
    int rowsOverTheCount = 0;
    int rowsWithWideMarks = 0;
    const std::vector<GeneratedRow> rows = generatedRows(6000);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double>& own = rows[r].own;
        const std::vector<double>& widths = rows[r].widths;
        const double end = rows[r].end;
        const std::size_t count = own.size();
        std::vector<double> x = own;
        const std::vector<int> levels = tesk::layout::setAlongStaff(x, widths, gap, apart, start, end);

        std::string trace = "row " + std::to_string(r) + ", staff " + std::to_string(end - start) + ":";
        for (std::size_t k = 0; k < std::min<std::size_t>(count, 40); ++k)
            trace += " [line " + std::to_string(levels[k]) + " at " + std::to_string(x[k]) + ", " +
                     std::to_string(widths[k]) + " wide, beat at " + std::to_string(own[k]) + "]";
        SCOPED_TRACE(trace);
        ASSERT_EQ(levels.size(), count);
        ASSERT_EQ(x.size(), count);
        const double lowest = std::min(start, own.front());
        const double room = end - lowest;
        const int lines = linesOf(levels);
        const int counted = tesk::testing::countedLines(widths, gap, room);
        const bool lineAfterLine = std::is_sorted(levels.begin(), levels.end());
        bool inColumn = false;
        if (lines > 1)
            ++rowsOnMoreLines;
        if (lines > counted)
            ++rowsOverTheCount;
        if (std::find(widths.begin(), widths.end(), 0.0) != widths.end())
            ++rowsWithNoWidth;
        if (count >= 10 && own.front() == own.back())
            ++rowsOnOneBeat;
        if (std::any_of(widths.begin(), widths.end(), [&](double width) { return width > room; }))
            ++rowsWithWideMarks;

        // The lines: none empty; no more than running on line after line takes, nor than turns one line after
        // another take where they hold the marks on no more than the count's lines.
        for (int line = 0; line < lines; ++line)
            EXPECT_NE(std::find(levels.begin(), levels.end(), line), levels.end())
                << "line " << line << " holds a mark";
        EXPECT_LE(lines, tesk::testing::linesRunningOn(widths, gap, room))
            << "no more lines than running on line after line takes";
        const int inTurns = linesInTurns(own, widths, lowest - 1e-9, end);
        if (inTurns > 0 && inTurns <= counted) {
            EXPECT_LE(lines, inTurns) << "no more lines than taking turns one line after another";
        }

        for (std::size_t k = 0; k < count; ++k) {
            const bool wide = widths[k] > room;
            if (wide) {
                EXPECT_DOUBLE_EQ(x[k], std::min(start, own[k]))
                    << "mark " << k << ", wider than the staff, starts at its start or its beat before it";
            } else {
                EXPECT_GE(x[k], lowest - 1e-6) << "mark " << k << " starts inside the staff";
                EXPECT_LE(x[k] + widths[k], end + 1e-6) << "mark " << k << " ends inside the staff";
            }
            for (std::size_t later = k + 1; later < count; ++later) {
                if (levels[later] == levels[k]) {
                    EXPECT_TRUE(!wide && widths[later] <= room && x[later] >= x[k] + widths[k] + gap - 1e-6)
                        << "mark " << later << " stands right of mark " << k << ", played before it on its line, "
                        << gap << " clear of it";
                } else if (std::abs(x[k] - x[later]) < apart - 1e-6) {
                    inColumn = true;
                    EXPECT_TRUE(lineAfterLine) << "marks " << k << " and " << later
                                               << " stand in a column on lines that do not read one after another";
                }
            }
        }
        if (inColumn)
            ++rowsInColumnsLineAfterLine;
        // Lines that do not read one after another read across: each mark starts the gap right of the one played
        // before it, whatever line it stands on.
        for (std::size_t k = 1; k < count && !lineAfterLine; ++k)
            EXPECT_GE(x[k], x[k - 1] + gap - 1e-6)
                << "mark " << k << " starts " << gap << " right of mark " << k - 1 << ", played before it";
        EXPECT_TRUE(tesk::layout::readableAlongStaff({own, widths, gap, apart, start, end}, {x, levels}));

        // A wider staff never takes more lines for the same marks, however much wider.
        int narrowerLines = lines;
        for (double wider = 5; wider <= 300; wider += 5) {
            std::vector<double> xWider = own;
            const int widerLines = linesOf(tesk::layout::setAlongStaff(xWider, widths, gap, apart, start, end + wider));
            EXPECT_LE(widerLines, narrowerLines) << "the same marks on a staff " << wider << " units wider";
            narrowerLines = widerLines;
        }
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(rowsOnMoreLines, 2000) << "the rows generated are crowded enough to try the lines";
    EXPECT_GT(rowsWithNoWidth, 500) << "marks of no width come often";
    EXPECT_GT(rowsOnOneBeat, 300) << "rows of many changes on one beat come often";
    EXPECT_GT(rowsWithWideMarks, 500) << "marks wider than the staff come often";
    EXPECT_GT(rowsInColumnsLineAfterLine, 50) << "some rows read line after line in columns";
    EXPECT_GT(rowsOverTheCount, 50) << "some rows need more lines than the count to read line after line";
}

}
