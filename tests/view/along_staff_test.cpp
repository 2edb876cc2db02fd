// Marks of one kind along a row: on one line where they fit, else in turns or on as few lines as hold them, each
// line read in the order they are played and no two lines starting a mark at one left edge.
#include "counted_lines.h"

#include "view/along_staff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double gap = 8.0;   // between tempo marks side by side
constexpr double apart = 3.2; // a word space of the tempo marks' font

// The lines of the build before: the first marks that fit side by side on the line, the next ones over them, and
// so on, a line at least for each mark wider than the room.
int linesOneAfterAnother(const std::vector<double>& widths, double room)
{
    int lines = 0;
    double used = room + 1;
    for (const double width : widths) {
        if (used + gap + width > room) {
            ++lines;
            used = width;
        } else {
            used += gap + width;
        }
    }
    return lines;
}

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

TEST(AlongStaff, GeneratedRowsKeepEveryRule)
{
    // Rows of 2 to 8 tempo marks, from a plain "= 60" (36) to names wider than the staff, over staves as wide as a
    // short last row and as a whole page's, at beats anywhere along them, in the order they are played.
    std::uint64_t seed = 20261217;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    const double staffWidths[] = {200, 300, 450, 700};
    int rowsOnMoreLines = 0;
    for (int row = 0; row < 3000; ++row) {
        const double start = 40;
        const double staff = staffWidths[next() % 4];
        const double end = start + staff;
        const double markWidths[] = {36, 38, 65, 130, 150, 285, staff + 20};
        const std::size_t count = 2 + next() % 7;
        std::vector<double> own;
        std::vector<double> widths;
        for (std::size_t k = 0; k < count; ++k) {
            own.push_back(start - 3 + staff * (next() % 1000) / 1000.0);
            widths.push_back(markWidths[next() % 7]);
        }
        std::sort(own.begin(), own.end());
        std::vector<double> x = own;
        const std::vector<int> levels = tesk::layout::setAlongStaff(x, widths, gap, apart, start, end);

        std::string trace = "row " + std::to_string(row) + ", staff " + std::to_string(staff) + ":";
        for (std::size_t k = 0; k < count; ++k)
            trace += " [line " + std::to_string(levels[k]) + " at " + std::to_string(x[k]) + ", " +
                     std::to_string(widths[k]) + " wide, beat at " + std::to_string(own[k]) + "]";
        SCOPED_TRACE(trace);
        ASSERT_EQ(levels.size(), count);
        const double lowest = std::min(start, own.front());
        const double room = end - lowest;
        const int lines = *std::max_element(levels.begin(), levels.end()) + 1;
        EXPECT_LE(lines, tesk::testing::countedLines(widths, gap, room)) << "no more lines than the count";
        EXPECT_LE(lines, linesOneAfterAnother(widths, room)) << "no more lines than the build before";
        if (lines > 1)
            ++rowsOnMoreLines;

        // What each line holds side by side, to spare.
        std::vector<double> spare(static_cast<std::size_t>(lines), room + gap);
        for (std::size_t k = 0; k < count; ++k)
            spare[static_cast<std::size_t>(levels[k])] -= widths[k] + gap;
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
                    EXPECT_TRUE(wide || widths[later] > room || x[later] >= x[k] + widths[k] + gap - 1e-6)
                        << "mark " << later << " stands right of mark " << k << ", played before it on its line, "
                        << gap << " clear of it";
                    continue;
                }
                // A mark with less than a word space of room has nowhere else to stand; and lines too full to let
                // their marks step a word space either side of each other line's cannot keep them apart.
                const double tight = 2 * (lines - 1) * apart;
                const bool excused = widths[k] > room - apart || widths[later] > room - apart ||
                                     (spare[static_cast<std::size_t>(levels[k])] < tight &&
                                      spare[static_cast<std::size_t>(levels[later])] < tight);
                EXPECT_TRUE(excused || std::abs(x[k] - x[later]) >= apart - 1e-6)
                    << "marks " << k << " and " << later << " stand in a column";
            }
        }
    }
    EXPECT_GT(rowsOnMoreLines, 1000) << "the rows generated are crowded enough to try the lines";
}

}
