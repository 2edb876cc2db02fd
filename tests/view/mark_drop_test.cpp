// Marks over a staff come down onto the ink under them: as low as it lets each, a small gap clear and no closer to
// the staff than its clearance, up only off ink they stood on, the later kinds over the earlier ones, and marks
// that read as one line at one height.
#include "view/row_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::testing {
namespace {

using painting::BandMark;
using painting::MarkKind;

// A staff from x 0 to 400 whose top line is at 100: marks may come down to 88, 12 over it.
constexpr double lineTop = 100;
constexpr double lowestBottom = lineTop - painting::staffClearance;

layout::Skyline emptyStaff() { return layout::Skyline(0, 400, lineTop); }

// A mark of one box drawn from its line at 0.
BandMark mark(MarkKind kind, QRectF box, std::size_t group, double line = 0)
{
    return {kind, line, {{box, box}}, group};
}

TEST(RowMarks, EachMarkComesDownAsLowAsTheInkUnderItsOwnWidthLets)
{
    struct Case {
        std::string name;
        std::vector<QRectF> ink;  // what the row drew under the marks
        BandMark mark;
        double move;
    };
    const QRectF text(10, 20, 40, 10);  // bottom 30
    const Case cases[] = {
        {"over nothing: 12 over the staff", {}, mark(MarkKind::Tempo, text, 0), lowestBottom - 30},
        {"over a high note: 3 over it", {QRectF(30, 60, 6, 5)}, mark(MarkKind::Tempo, text, 0), 60 - 3 - 30},
        {"a note beside its width holds nothing", {QRectF(55, 40, 6, 5)}, mark(MarkKind::Tempo, text, 0),
         lowestBottom - 30},
        {"a note touching its side holds it", {QRectF(50.5, 40, 6, 5)}, mark(MarkKind::Tempo, text, 0),
         40 - 3 - 30},
        {"standing on a number: up, 3 clear of it", {QRectF(20, 25, 8, 6)}, mark(MarkKind::Tempo, text, 0),
         25 - 3 - 30},
        {"closer than the clearance over nothing: stays", {}, mark(MarkKind::Tempo, QRectF(10, 85, 40, 8), 0), 0},
        {"clear of a note but closer than the gap: stays", {QRectF(30, 31.5, 6, 5)},
         mark(MarkKind::Tempo, text, 0), 0},
    };
    for (const Case& c : cases) {
        layout::Skyline skyline = emptyStaff();
        for (const QRectF& ink : c.ink)
            skyline.raise(ink);
        const std::vector<double> moves = painting::dropMarks(skyline, {c.mark}, lowestBottom);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_NEAR(moves[0], c.move, 1e-9) << c.name;
    }
}

TEST(RowMarks, ATextStandsOnItsGlyphsAndKeepsItsLineByItsDescent)
{
    // "Up" over a note at 60: its line reaches its font's descent at 33, its glyphs end at 31.
    BandMark up{MarkKind::Text, 0, {{QRectF(10, 20, 20, 13), QRectF(10, 22, 20, 9)}}, 0};
    layout::Skyline skyline = emptyStaff();
    skyline.raise(QRectF(12, 60, 6, 5));
    EXPECT_NEAR(painting::dropMarks(skyline, {up}, lowestBottom).at(0), 60 - 3 - 33, 1e-9) << "down by its line";
    // Over a note at 35 its line would reach into the gap, its glyphs do not: it stays.
    layout::Skyline close = emptyStaff();
    close.raise(QRectF(12, 35, 6, 5));
    EXPECT_NEAR(painting::dropMarks(close, {up}, lowestBottom).at(0), 0, 1e-9);
}

TEST(RowMarks, LaterKindsStandOverEarlierOnesAndLinesOfMarksMoveAsOne)
{
    // Over an empty staff: a direction sign, then a tempo mark, a text and a section marker over the same span,
    // given out of order; each stands 3 over the one set before it.
    layout::Skyline skyline = emptyStaff();
    const std::vector<BandMark> stacked{
        mark(MarkKind::Marker, QRectF(0, 0, 40, 10), 0),
        mark(MarkKind::Text, QRectF(0, 20, 40, 10), 1),
        mark(MarkKind::Tempo, QRectF(0, 40, 40, 10), 2),
        mark(MarkKind::Direction, QRectF(0, 60, 20, 15), 3),
    };
    const std::vector<double> moves = painting::dropMarks(skyline, stacked, lowestBottom);
    const double sign = lowestBottom - 75;
    const double tempo = (60 + sign) - 3 - 50;
    const double text = (40 + tempo) - 3 - 30;
    const double marker = (20 + text) - 3 - 10;
    EXPECT_NEAR(moves[3], sign, 1e-9);
    EXPECT_NEAR(moves[2], tempo, 1e-9);
    EXPECT_NEAR(moves[1], text, 1e-9);
    EXPECT_NEAR(moves[0], marker, 1e-9);

    // A note at 50 under the first of two tempo marks side by side in one bar holds both; two texts as close
    // stand each on its own, and so do two tempo marks farther apart.
    const auto pair = [&](MarkKind kind, double gap) {
        layout::Skyline row = emptyStaff();
        row.raise(QRectF(5, 50, 6, 5));
        const std::vector<BandMark> marks{mark(kind, QRectF(0, 20, 30, 10), 0),
                                          mark(kind, QRectF(30 + gap, 20, 30, 10), 1)};
        return painting::dropMarks(row, marks, lowestBottom);
    };
    EXPECT_EQ(pair(MarkKind::Tempo, 8), (std::vector<double>{17, 17}));
    EXPECT_EQ(pair(MarkKind::Text, 8), (std::vector<double>{17, lowestBottom - 30}));
    EXPECT_EQ(pair(MarkKind::Tempo, 20), (std::vector<double>{17, lowestBottom - 30}));
    // The marks of one group move as one whatever their kind's rule: texts set one under the other.
    layout::Skyline row = emptyStaff();
    row.raise(QRectF(100, 50, 6, 5));
    EXPECT_EQ(painting::dropMarks(row, {mark(MarkKind::Text, QRectF(0, 20, 30, 10), 4),
                                        mark(MarkKind::Text, QRectF(90, 31, 30, 10), 4)},
                                  lowestBottom),
              (std::vector<double>{6, 6}));
}

}
}
