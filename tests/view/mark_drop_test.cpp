// Marks over a staff come down onto the ink under them: as low as it lets each, a small gap clear and no closer to the
// staff than its clearance, up only off ink they stood on or closer over it than the gap, further from a text beside
// them, the later kinds over the earlier ones; and the marks of one kind along a row stand level, stepping only where
// one of them would stand too high over its ink, the later of two that would read as one on their line standing over
// it.
#include "view/mark_drop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

using painting::BandMark;
using painting::MarkKind;

// A staff from x 0 to 400 whose top line is at 100: marks may come down to 88, 12 over it.
constexpr double lineTop = 100;
constexpr double lowestBottom = lineTop - painting::staffClearance;

layout::Ground emptyStaff()
{
    layout::Ground ground{layout::Skyline(0, 400, 200), {}, layout::InkPieces()};
    ground.raise(QRectF(0, lineTop, 400, 0.5));
    return ground;
}

// A mark of one box drawn from its line at 0.
BandMark mark(MarkKind kind, QRectF box, std::size_t group, double line = 0)
{
    return {kind, line, {{box, box}}, group};
}

// A mark of one text, its glyphs the box, standing on its line down to the box's bottom, in a font whose space is
// `space` wide (none given: the mark keeps textSideGap from a text of its kind, as a sign of the music font does).
BandMark text(MarkKind kind, QRectF box, std::size_t group, double space = 0)
{
    return {kind, 0, {{box, box, true, true, box.bottom(), space}}, group};
}

TEST(MarkDrop, EachMarkComesDownAsLowAsTheInkUnderItsOwnWidthLets)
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
        {"a stem closer beside it than the gap holds it", {QRectF(52.5, 40, 1, 30)}, mark(MarkKind::Tempo, text, 0),
         40 - 3 - 30},
        {"standing on a number: up, 3 clear of it", {QRectF(20, 25, 8, 6)}, mark(MarkKind::Tempo, text, 0),
         25 - 3 - 30},
        {"closer than the clearance over nothing: stays", {}, mark(MarkKind::Tempo, QRectF(10, 85, 40, 8), 0), 0},
        {"clear of a note but closer than the gap: up to the gap", {QRectF(30, 31.5, 6, 5)},
         mark(MarkKind::Tempo, text, 0), 31.5 - 3 - 30},
    };
    for (const Case& c : cases) {
        layout::Ground skyline = emptyStaff();
        for (const QRectF& ink : c.ink)
            skyline.raise(ink);
        const std::vector<double> moves = painting::dropMarks(skyline, {c.mark}, lowestBottom);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_NEAR(moves[0], c.move, 1e-9) << c.name;
    }
}

TEST(MarkDrop, ATextStandsOnItsGlyphsAndKeepsItsLineByItsDescent)
{
    // "Up" over a note at 60: its line reaches its font's descent at 33, its glyphs end at 31.
    BandMark up{MarkKind::Text, 0, {{QRectF(10, 20, 20, 13), QRectF(10, 22, 20, 9)}}, 0};
    layout::Ground skyline = emptyStaff();
    skyline.raise(QRectF(12, 60, 6, 5));
    EXPECT_NEAR(painting::dropMarks(skyline, {up}, lowestBottom).at(0), 60 - 3 - 33, 1e-9) << "down by its line";
    // Over a note at 35 its line would reach into the gap, its glyphs do not: it stays.
    layout::Ground close = emptyStaff();
    close.raise(QRectF(12, 35, 6, 5));
    EXPECT_NEAR(painting::dropMarks(close, {up}, lowestBottom).at(0), 0, 1e-9);
}

TEST(MarkDrop, LaterKindsStandOverEarlierOnesAndLinesOfMarksMoveAsOne)
{
    // Over an empty staff: a direction sign, then a tempo mark, a text and a section marker over the same span,
    // given out of order; each stands 3 over the one set before it.
    layout::Ground skyline = emptyStaff();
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

    // A note at 50 under the first of two tempo marks side by side in one bar holds both, and two texts as close
    // stand level too; two tempo marks far apart stand each on its own.
    const auto pair = [&](MarkKind kind, double gap) {
        layout::Ground row = emptyStaff();
        row.raise(QRectF(5, 50, 6, 5));
        const std::vector<BandMark> marks{mark(kind, QRectF(0, 20, 30, 10), 0),
                                          mark(kind, QRectF(30 + gap, 20, 30, 10), 1)};
        return painting::dropMarks(row, marks, lowestBottom);
    };
    EXPECT_EQ(pair(MarkKind::Tempo, 8), (std::vector<double>{17, 17}));
    EXPECT_EQ(pair(MarkKind::Text, 8), (std::vector<double>{17, 17}));
    EXPECT_EQ(pair(MarkKind::Tempo, 70), (std::vector<double>{17, lowestBottom - 30}));
    // The marks of one group move as one whatever their kind's rule: texts set one under the other.
    layout::Ground row = emptyStaff();
    row.raise(QRectF(100, 50, 6, 5));
    EXPECT_EQ(painting::dropMarks(row, {mark(MarkKind::Text, QRectF(0, 20, 30, 10), 4),
                                        mark(MarkKind::Text, QRectF(90, 31, 30, 10), 4)},
                                  lowestBottom),
              (std::vector<double>{6, 6}));
}

TEST(MarkDrop, CloseMarksStandOnOneLineAndFarOnesStepOnlyWhereTheLowerWouldFloat)
{
    // Each mark's own lowest line (larger is lower), how far it would stand there over its ink, and its span.
    // Marks less than 60 apart stand level whatever the ink; further apart, the lower is raised while it stands
    // no more than 16 over its ink, by its mark nearest the ink.
    struct Case {
        std::string name;
        std::vector<painting::LevelMark> marks;
        std::vector<double> lines;
    };
    const double none = -std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"close marks: one line at the highest whatever the ink",
         {{30, 3, 0, 30}, {10, 3, 40, 70}, {30, 3, 80, 110}},
         {10, 10, 10}},
        {"a chain of close neighbours is one run", {{30, 3, 0, 30}, {30, 3, 89, 119}, {5, 3, 178, 208}}, {5, 5, 5}},
        {"far apart, a mark held high over a note stands alone",
         {{30, 3, 0, 30}, {10, 3, 100, 130}, {30, 3, 200, 230}},
         {30, 10, 30}},
        {"far apart at close heights: one line", {{30, 3, 0, 30}, {25, 3, 100, 130}, {32, 3, 200, 230}}, {25, 25, 25}},
        {"a run is raised by its mark nearest its ink",
         {{20, 2, 0, 30}, {22, 1, 40, 70}, {5, 3, 200, 230}},
         {20, 20, 5}},
        {"a run whose marks all stand high joins a far neighbour",
         {{20, 10, 0, 30}, {22, 12, 40, 70}, {14, 3, 200, 230}},
         {14, 14, 14}},
        {"a mark over nothing joins its neighbours", {{10, 3, 0, 30}, {60, none, 200, 230}}, {10, 10}},
        {"far apart, heights 10 apart: a step only where the lower could not be raised",
         {{10, 3, 0, 30}, {20, 3, 100, 130}, {30, 3, 200, 230}},
         {10, 10, 30}},
        {"one mark", {{7, 3, 0, 10}}, {7}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(painting::levelLines(c.marks), c.lines) << c.name;

    // A row of a thousand close marks alternating between two heights 30 apart stands on the higher line.
    std::vector<painting::LevelMark> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back({i % 2 == 0 ? 40.0 : 70.0, 3, 40.0 * i, 40.0 * i + 30});
    const std::vector<double> lines = painting::levelLines(many);
    ASSERT_EQ(lines.size(), many.size());
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](double line) { return line == 40; }));
}

TEST(MarkDrop, MarksOfOneKindStandLevelWhereTheInkLetsThem)
{
    // Three tempo marks over the staff; a note at 80 under the middle one holds it 3 over it, at 77. The others
    // would stand on the staff's clearance (88), 12 over the staff line, and raised to 77 they would stand 23 over
    // it, too high: the line steps. With the note at 89 the middle one stands at 86, and the others are raised to
    // it, 14 over the staff line.
    const auto tops = [](double note) {
        layout::Ground ground = emptyStaff();
        ground.raise(QRectF(110, note, 6, 5));
        const std::vector<BandMark> marks{mark(MarkKind::Tempo, QRectF(0, 20, 30, 10), 0),
                                          mark(MarkKind::Tempo, QRectF(100, 20, 30, 10), 1),
                                          mark(MarkKind::Tempo, QRectF(200, 20, 30, 10), 2)};
        std::vector<double> bottoms;
        for (const double move : painting::dropMarks(ground, marks, lowestBottom))
            bottoms.push_back(30 + move);
        return bottoms;
    };
    EXPECT_EQ(tops(80), (std::vector<double>{88, 77, 88}));
    EXPECT_EQ(tops(89), (std::vector<double>{86, 86, 86}));
}

TEST(MarkDrop, AMarkStandsOverATextBesideItThatItWouldReadAsOneWith)
{
    // A bar number "2" over [40, 46] from 80 to 87; a tempo mark's text ending at 35 would stand on the
    // clearance line (bottom 88), beside the number on one line: 5 apart it stands 3 over it, 10 apart it comes
    // down. Ink that is no text beside it holds it only within the side gap, and a text beside it far higher than
    // where it comes to stand is passed by.
    struct Case {
        std::string name;
        double right;       // where the mark's text ends
        bool beside;        // the ink beside is a text
        double numberTop;
        double bottom;      // where its text's bottom comes to stand
    };
    const Case cases[] = {
        {"a number 5 beside", 35, true, 80, 77},
        {"a number 10 beside", 30, true, 80, lowestBottom},
        {"a line 5 beside", 35, false, 80, lowestBottom},
        {"a number 5 beside, far higher", 35, true, 40, lowestBottom},
    };
    for (const Case& c : cases) {
        layout::Ground ground = emptyStaff();
        const QRectF number(40, c.numberTop, 6, 7);
        ground.raise(number);
        if (c.beside)
            ground.texts.raise(number);
        const std::vector<double> moves =
            painting::dropMarks(ground, {text(MarkKind::Tempo, QRectF(c.right - 30, 20, 30, 10), 0)}, lowestBottom);
        EXPECT_NEAR(30 + moves.at(0), c.bottom, 1e-9) << c.name;
    }
}

TEST(MarkDrop, ATextBesideAMarkAtItsRunsLineHoldsTheWholeRunOverIt)
{
    // Two tempo marks 20 apart: a note at 60 under the first holds the run's line at 57. There the second would
    // stand 5 beside a bar number from 50 to 57, which it would read as one with: the run stands 3 over the
    // number, both marks at 47. Without the number both stand at 57.
    const auto bottoms = [](bool number) {
        layout::Ground ground = emptyStaff();
        ground.raise(QRectF(10, 60, 6, 5));
        if (number) {
            const QRectF box(85, 50, 6, 7);
            ground.raise(box);
            ground.texts.raise(box);
        }
        const std::vector<BandMark> marks{text(MarkKind::Tempo, QRectF(0, 20, 30, 10), 0),
                                          text(MarkKind::Tempo, QRectF(50, 20, 30, 10), 1)};
        const std::vector<double> moves = painting::dropMarks(ground, marks, lowestBottom);
        return std::vector<double>{30 + moves[0], 30 + moves[1]};
    };
    EXPECT_EQ(bottoms(false), (std::vector<double>{57, 57}));
    EXPECT_EQ(bottoms(true), (std::vector<double>{47, 47}));
}

// The mark drawn from `line` instead of 0.
BandMark drawnFrom(BandMark mark, double line)
{
    mark.line = line;
    return mark;
}

TEST(MarkDrop, AMarkThatWouldReadAsOneWithTheOneBeforeItOnTheLineStandsOverTheLineAlone)
{
    // Texts 10 high over an empty staff, less than 60 apart: one run, whose line sets their bottoms on 88. A text
    // that would stand there less than a space of its own font after one on the line (2.6 at the beat texts' size),
    // or meet it, stands over the line, its bottom the gap clear over that text's top (75); the line and the other
    // texts stay. Further apart the two stand side by side on the line, however close, as the words of a sentence
    // do. A mark without words (signs of the music font) keeps 8 from one of its kind; shapes keep the side gap (3).
    constexpr double space = 2.6;
    const auto sign = [](QRectF box, std::size_t group) {
        BandMark mark = text(MarkKind::Direction, box, group);
        mark.ink.front().words = false;
        return mark;
    };
    struct Case {
        std::string name;
        std::vector<BandMark> marks;
        std::vector<double> bottoms;
    };
    const Case cases[] = {
        {"4 after the one before, more than a word space: on the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Text, QRectF(44, 20, 40, 10), 1, space),
          text(MarkKind::Text, QRectF(120, 20, 40, 10), 2, space)},
         {88, 88, 88}},
        {"2.8 after, a word space and more though closer than the side gap: on the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Text, QRectF(42.8, 20, 40, 10), 1, space)},
         {88, 88}},
        {"shapes 2.8 apart, closer than the side gap: over the line",
         {mark(MarkKind::Text, QRectF(0, 20, 40, 10), 0), mark(MarkKind::Text, QRectF(42.8, 20, 40, 10), 1)},
         {88, 75}},
        {"2 after the one before, meeting it: over the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Text, QRectF(42, 20, 40, 10), 1, space),
          text(MarkKind::Text, QRectF(120, 20, 40, 10), 2, space)},
         {88, 75, 88}},
        {"running into the one before: over the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Text, QRectF(30, 20, 40, 10), 1, space)},
         {88, 75}},
        {"4 after, less than a space of its larger font (5): over the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, 5), text(MarkKind::Text, QRectF(44, 20, 40, 10), 1, 5)},
         {88, 75}},
        {"4 after a text of a larger font: its own space counts, on the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, 5),
          text(MarkKind::Text, QRectF(44, 20, 40, 10), 1, space)},
         {88, 88}},
        {"the text after one over the line stays on the line beside it",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Text, QRectF(42, 20, 40, 10), 1, space),
          text(MarkKind::Text, QRectF(85, 20, 40, 10), 2, space)},
         {88, 75, 88}},
        {"a text given under the one before it comes onto the line",
         {text(MarkKind::Text, QRectF(0, 20, 40, 10), 0, space),
          drawnFrom(text(MarkKind::Text, QRectF(60, 31, 40, 10), 1, space), 11)},
         {88, 88}},
        {"tempo marks 4 apart on one line",
         {text(MarkKind::Tempo, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Tempo, QRectF(44, 20, 40, 10), 1, space)},
         {88, 88}},
        {"tempo marks 2 apart: over the line",
         {text(MarkKind::Tempo, QRectF(0, 20, 40, 10), 0, space),
          text(MarkKind::Tempo, QRectF(42, 20, 40, 10), 1, space)},
         {88, 75}},
        {"signs of the music font 4 apart: over the line",
         {sign(QRectF(0, 20, 40, 10), 0), sign(QRectF(44, 20, 40, 10), 1)},
         {88, 75}},
        {"shapes 4 apart: side by side on the line",
         {mark(MarkKind::Text, QRectF(0, 20, 40, 10), 0), mark(MarkKind::Text, QRectF(44, 20, 40, 10), 1)},
         {88, 88}},
    };
    for (const Case& c : cases) {
        layout::Ground ground = emptyStaff();
        painting::LineEnds after;
        const std::vector<double> moves = painting::dropMarks(ground, c.marks, lowestBottom, {}, &after);
        std::vector<double> bottoms;
        for (std::size_t i = 0; i < moves.size(); ++i)
            bottoms.push_back(c.marks[i].ink.front().box.bottom() + moves[i]);
        EXPECT_EQ(bottoms, c.bottoms) << c.name;
        // The stretch after goes on from the line, not from a mark over it.
        const BandMark& last = c.marks.back();
        EXPECT_NEAR(after.at(last.kind).line, last.line + lowestBottom - last.ink.front().box.bottom() +
                                                  (last.kind == MarkKind::Tempo ? last.ink.front().baseline : 0),
                    1e-9)
            << c.name;
    }
}

TEST(MarkDrop, ARunLeftOpenByTheStretchBeforeGoesOnAtItsHeight)
{
    // Where the stretch before left the tempo marks' line at bottom 50 ending at x -20, a mark from 0 over an
    // empty staff goes on at that height; one starting 60 after it comes down on its own; and a note that holds
    // the mark higher than the line it was left at raises it. Where it leaves the line is told.
    const auto bottom = [](double left, double note) {
        layout::Ground ground = emptyStaff();
        ground.raise(QRectF(left + 10, note, 6, 5));
        painting::LineEnds after;
        const double move = painting::dropMarks(ground, {text(MarkKind::Tempo, QRectF(left, 20, 30, 10), 0)},
                                                lowestBottom, {{MarkKind::Tempo, {-20, 50}}}, &after)
                                .at(0);
        EXPECT_NEAR(after.at(MarkKind::Tempo).right, left + 30, 1e-9);
        EXPECT_NEAR(after.at(MarkKind::Tempo).line, 30 + move, 1e-9);
        return 30 + move;
    };
    EXPECT_EQ(bottom(0, 200), 50);
    EXPECT_EQ(bottom(40, 200), lowestBottom);
    EXPECT_EQ(bottom(0, 45), 42);
}

TEST(MarkDrop, TheOpeningTempoMarkStandsLevelWithTheTempoMarksUnlessSomethingStandsUnderIt)
{
    // The opening mark over the first bar, a tempo change further on standing 3 over a note at 88.5, and a
    // section marker that comes later over the first bar's start or elsewhere.
    const auto place = [](double markerLeft) {
        layout::Ground ground = emptyStaff();
        ground.raise(QRectF(210, 88.5, 6, 5));
        const std::vector<BandMark> marks{text(MarkKind::OpeningTempo, QRectF(0, 0, 40, 10), 0),
                                          text(MarkKind::Tempo, QRectF(200, 0, 40, 10), 1),
                                          text(MarkKind::Marker, QRectF(markerLeft, 0, 20, 8), 2)};
        std::vector<double> bottoms;
        const std::vector<double> moves = painting::dropMarks(ground, marks, lowestBottom);
        return std::vector<double>{10 + moves[0], 10 + moves[1], 8 + moves[2]};
    };
    // Level with the tempo change at 85.5; the marker on the staff's clearance far off.
    EXPECT_EQ(place(300), (std::vector<double>{85.5, 85.5, lowestBottom}));
    // A marker under the opening mark: the marker stands on the clearance line, the opening mark 3 over it.
    EXPECT_EQ(place(10), (std::vector<double>{lowestBottom - 8 - 3, 85.5, lowestBottom}));
}

TEST(MarkDrop, TheMarksTheLayoutSetOnALineOverTheOnesBeforeThemStandOverThemOnOneLine)
{
    // Tempo marks 10 high of a row too short for them side by side: two on the line, 8 apart, and two the layout
    // set on the line over them, one starting left of the first, the other far off over nothing. The first stands
    // over them, its bottom the gap clear over their tops (75), and they keep the line (88); the other stands level
    // with it, the two on one line.
    BandMark over = text(MarkKind::Tempo, QRectF(10, 20, 40, 10), 2);
    over.level = 1;
    BandMark alone = text(MarkKind::Tempo, QRectF(200, 20, 40, 10), 3);
    alone.level = 1;
    const std::vector<BandMark> marks = {text(MarkKind::Tempo, QRectF(20, 20, 40, 10), 0),
                                         text(MarkKind::Tempo, QRectF(68, 20, 40, 10), 1), over, alone};
    layout::Ground ground = emptyStaff();
    const std::vector<double> moves = painting::dropMarks(ground, marks, lowestBottom);
    std::vector<double> bottoms;
    for (std::size_t i = 0; i < moves.size(); ++i)
        bottoms.push_back(marks[i].ink.front().box.bottom() + moves[i]);
    EXPECT_EQ(bottoms, (std::vector<double>{88, 88, 75, 75}));
}

}
}
