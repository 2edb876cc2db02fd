/*
 * Checks where layoutTempoMarks puts tempo marks and the lines of gradual tempo changes, on
 * made-up geometry that lets the expected coordinates be worked out by hand. Layout holds a
 * three-bar score laid out in two rows: bar 0 in the first, bars 1 and 2 in the second. Tests
 * build their changes with tempoChange and pass them to Layout::run, which derives the matching
 * lane with laneOf and supplies fixedMetrics for text widths. Two tests call layoutTempoMarks
 * directly, because they need another right edge or a value laneOf could not read.
 */
#include "view/tempo_marks.h"

#include "view/view_score_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tesk::Json;
using tesk::mixing::MarkRow;
using tesk::mixing::MixChange;
using namespace tesk::testing;

tesk::Score threeBars()
{
    TrackBuilder track;
    for (int i = 0; i < 3; ++i)
        track.bar().beats(4, played(4, {tab(1, 0)}));
    return scoreOf({track.build(), track.build()});
}

// Ticks start at 960 and a bar lasts 3840, so bar 1 covers 4800 to 8640. The four beats sit at 20,
// 60, 100 and 140 from the box's left edge.
MeasureBox quarterBox(int bar, double x)
{
    MeasureBox box;
    box.bar = bar;
    box.x = x;
    box.contentStart = 20.0;
    const int start = 960 + bar * 3840;
    for (int i = 0; i < 4; ++i)
        box.positions[start + i * 960] = 20.0 + 40.0 * i;
    // One beat's width past the last beat: 140 + 40.
    box.contentEnd = 180.0;
    box.endTick = start + 3840;
    box.width = 190.0;
    return box;
}

// The duration counts quarters and 0 means an immediate change. An omitted extra is a null Json,
// so nothing is merged; a key given in extra replaces the one set here.
MixChange tempoChange(int track, int bar, std::int64_t tick, double value, int duration = 0, Json extra = {})
{
    MixChange c;
    c.track = track;
    c.bar = bar;
    c.tick = tick;
    c.change = {{"tempo", {{"value", value}, {"duration", duration}}}};
    if (extra.is_object())
        c.change.update(extra);
    return c;
}

// The tempo lane the automation would build from the changes: 120 before the first.
tesk::mixing::Lane laneOf(const std::vector<MixChange>& changes)
{
    tesk::mixing::Lane lane;
    lane.initial = 120;
    // Assigning by tick lets a later change at the same tick replace an earlier one, so the order
    // of the vector matters.
    for (const MixChange& c : changes)
        lane.changes[c.tick] = {c.change["tempo"]["value"].get<double>(), c.change["tempo"]["duration"].get<int>()};
    lane.finalize();
    return lane;
}

// Seven units per character whatever fonts are installed: "= 90" is 28 wide and "= 150" is 35.
tesk::mixing::TempoTextMetrics fixedMetrics()
{
    tesk::mixing::TempoTextMetrics metrics;
    metrics.boldWidth = [](const QString& text) { return 7.0 * text.size(); };
    metrics.boldAscent = 10.0;
    metrics.wordSpace = 7.0;
    metrics.quarterWidth = 8.0;
    metrics.accelWidth = 30.0;
    metrics.rallWidth = 20.0;
    return metrics;
}

// The rows are given the addresses of first and second, so a Layout has to stay where it was
// built: a copy's rows would still refer to the boxes of the original.
struct Layout {
    tesk::Score score = threeBars();
    std::vector<MeasureBox> first{quarterBox(0, 0)};
    std::vector<MeasureBox> second{quarterBox(1, 0), quarterBox(2, 190)};
    std::vector<MarkRow> rows{MarkRow{0, &first, 100, 200, 0}, MarkRow{0, &second, 400, 500, 1}};

    tesk::mixing::TempoLayout run(const std::vector<MixChange>& changes)
    {
        // The right limit of 1050 lies far beyond both rows, so in tests using run it is the boxes
        // that bound the marks: the first row ends at 50 + 190 = 240.
        return tesk::mixing::layoutTempoMarks(score, changes, laneOf(changes), rows, 50.0, 50.0 + 1000.0,
                                              fixedMetrics());
    }
};

TEST(TempoMarks, PlainChangeGivesAMarkAtItsBeat)
{
    Layout layout;
    const auto result = layout.run({tempoChange(0, 0, 1920, 96, 0, {{"tempoName", "Moderato"}, {"hideTempo", true}})});
    ASSERT_EQ(result.marks.size(), 1u);
    EXPECT_TRUE(result.lines.empty());
    const auto& mark = result.marks[0];
    // The second beat is at 60 in its box, the row starts at 50, and a mark begins 3 left of its
    // beat.
    EXPECT_DOUBLE_EQ(mark.x, 50 + 60 - 3);
    EXPECT_DOUBLE_EQ(mark.y, 100);
    EXPECT_EQ(mark.tempo, 96);
    EXPECT_EQ(mark.tick, 1920);
    EXPECT_EQ(mark.name, "Moderato");
    EXPECT_TRUE(mark.hidden);
    EXPECT_EQ(mark.page, 0);
}

TEST(TempoMarks, OnlyTheLastTempoChangeOfATickShows)
{
    Layout layout;
    // Two tracks change the tempo at the same tick; the one listed last, 140, is kept.
    const auto result = layout.run({tempoChange(0, 0, 960, 100), tempoChange(1, 0, 960, 140)});
    ASSERT_EQ(result.marks.size(), 1u);
    EXPECT_EQ(result.marks[0].tempo, 140);
}

TEST(TempoMarks, TwoChangesOnNeighbouringBeatsStandSideBySide)
{
    Layout layout;
    // 85 on the first beat, 90 on the second: the second mark starts after the first one's "= 85".
    const auto result = layout.run({tempoChange(0, 0, 960, 85), tempoChange(0, 0, 1920, 90)});
    ASSERT_EQ(result.marks.size(), 2u);
    EXPECT_DOUBLE_EQ(result.marks[0].x, 50 + 20 - 3);
    // 67 + 8 + 4 + 28 = 107, exactly where the second mark would start on its own beat (50 + 60 -
    // 3), so without the shift the two would touch.
    const double firstEnd = result.marks[0].x + 8.0 + 4.0 + 7.0 * 4;  // note, gap, "= 85"
    EXPECT_GE(result.marks[1].x, firstEnd + 8.0);
    EXPECT_DOUBLE_EQ(result.marks[1].y, result.marks[0].y);
    // Far enough apart, a mark keeps its beat.
    const auto apart = layout.run({tempoChange(0, 0, 960, 85), tempoChange(0, 0, 3840, 90)});
    ASSERT_EQ(apart.marks.size(), 2u);
    EXPECT_DOUBLE_EQ(apart.marks[1].x, 50 + 140 - 3);
}

TEST(TempoMarks, AMarkThatWouldRunPastTheStavesEndsWhereTheyEndAndItsNeighboursMakeWay)
{
    // The first row's staves run from 50 to 240; a mark "= 90" is 8 + 4 + 28 = 40 wide, its beat 3 right of it.
    struct Case {
        const char* name;
        std::vector<MixChange> changes;
        std::vector<double> xs;
    };
    // Tick 4800 ends bar 0 and also starts bar 1, which is in the other row; the changes name bar
    // 0 and their marks are expected in the first row. In the third case the mark at 3840 would
    // run from 187 to 227, past the 192 its neighbour leaves free, so it moves to 152.
    const Case cases[] = {
        {"heard at the very end of the row's last bar, it ends at the staves' end", {tempoChange(0, 0, 4800, 90)},
         {240 - 40}},
        {"a tick before that end, it would end at 267: it too", {tempoChange(0, 0, 4799, 90)}, {240 - 40}},
        {"the mark beside it makes way, 8 apart",
         {tempoChange(0, 0, 3840, 90), tempoChange(0, 0, 4800, 90)},
         {240 - 40 - 8 - 40, 240 - 40}},
        {"a mark far enough left keeps its beat", {tempoChange(0, 0, 960, 90), tempoChange(0, 0, 4800, 90)},
         {50 + 20 - 3, 240 - 40}},
        {"inside the staves, a mark keeps its beat", {tempoChange(0, 0, 3840, 90)}, {50 + 140 - 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        const auto result = layout.run(c.changes);
        // Stops here on a wrong count, since the loop below indexes the marks by the number of
        // expected positions.
        ASSERT_EQ(result.marks.size(), c.xs.size());
        for (std::size_t k = 0; k < c.xs.size(); ++k)
            EXPECT_DOUBLE_EQ(result.marks[k].x, c.xs[k]) << k;
    }
}

TEST(TempoMarks, InARowTooShortForItsMarksSideBySideTheyTakeTurnsOverTwoLinesOrMoreInTheOrderTheyArePlayed)
{
    // The first row's staves run from 50 to 240, 190 wide: four marks "= 90", each 40 wide and 8 apart, fit there
    // (184), five do not. Taking turns, each starts 8 right of the one played before it and 48 right of the one
    // before it on its line, the last ending at the staves' end: two lines hold five (the lower three, 136 wide),
    // three lines hold nine.
    const std::vector<MixChange> four = {tempoChange(0, 0, 3840, 90), tempoChange(0, 0, 4000, 90),
                                         tempoChange(0, 0, 4200, 90), tempoChange(0, 0, 4400, 90)};
    std::vector<MixChange> five = four;
    five.push_back(tempoChange(0, 0, 4800, 90));
    std::vector<MixChange> nine = five;
    for (const int tick : {4500, 4600, 4700, 4799})
        nine.push_back(tempoChange(0, 0, tick, 90));
    // The added ticks lie before 4800, which is already in the list; sorting restores playing
    // order, which the expected positions and levels follow by index.
    std::sort(nine.begin(), nine.end(), [](const MixChange& a, const MixChange& b) { return a.tick < b.tick; });
    struct Case {
        const char* name;
        std::vector<MixChange> changes;
        std::vector<double> xs;
        std::vector<int> levels;
    };
    // Positions follow from the right end. With two lines each mark starts at the smaller of 8
    // left of the next and 48 left of the one after that: 200, 192, 152, 144, 104. Nine marks
    // would put five on one line, 232 wide, hence three lines. The long name takes 21 x 7 = 147,
    // and with a word space of 7 and the 40 of "= 90" comes to 194, over the 190 available.
    const Case cases[] = {
        {"four fit: they make way from the end, on the line", four, {56, 104, 152, 200}, {0, 0, 0, 0}},
        {"five take turns over two lines", five, {104, 144, 152, 192, 200}, {0, 1, 0, 1, 0}},
        {"nine take turns over three lines", nine, {88, 96, 104, 136, 144, 152, 184, 192, 200},
         {0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {"a single mark wider than the staves starts at their start",
         {tempoChange(0, 0, 3840, 90, 0, {{"tempoName", "Allegro ma non troppo"}})}, {50}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        const auto result = layout.run(c.changes);
        ASSERT_EQ(result.marks.size(), c.xs.size());
        for (std::size_t k = 0; k < c.xs.size(); ++k) {
            EXPECT_DOUBLE_EQ(result.marks[k].x, c.xs[k]) << k;
            EXPECT_EQ(result.marks[k].level, c.levels[k]) << k;
        }
    }
}

TEST(TempoMarks, RampAcrossARowBreakContinuesAndClosesWithTheTempoReached)
{
    Layout layout;
    // 120 to 160 over four quarters from the third beat of bar 1: it ends on the third beat of bar 2.
    const auto result = layout.run({tempoChange(0, 0, 2880, 160, 4)});
    ASSERT_EQ(result.lines.size(), 2u);
    const auto& opening = result.lines[0];
    EXPECT_EQ(opening.text, "accel.");
    EXPECT_TRUE(opening.showText);
    EXPECT_DOUBLE_EQ(opening.x1, 50 + 100 - 3);
    // The first part runs to the end of the bar's content, 180, not to the edge of the box at 190.
    EXPECT_DOUBLE_EQ(opening.x2, 50 + 180);
    EXPECT_DOUBLE_EQ(opening.y1, 123);
    EXPECT_EQ(opening.page, 0);
    const auto& closing = result.lines[1];
    EXPECT_FALSE(closing.showText);
    EXPECT_EQ(closing.page, 1);
    EXPECT_DOUBLE_EQ(closing.x1, 50 + 20 - 3);

    ASSERT_EQ(result.marks.size(), 1u); // the ramp's own change draws no plain mark
    const auto& mark = result.marks[0];
    EXPECT_EQ(mark.tempo, 160);
    // The closing mark belongs to the last tick inside the ramp, one before its end.
    EXPECT_EQ(mark.tick, 6720 - 1);
    // No text in this row: the mark follows the line end (x of tick 6720, + 4).
    EXPECT_DOUBLE_EQ(mark.x, std::max(closing.x1 + 12, 50 + 100 + 4.0));
    // The line lies 23 below the row's 400, as the opening one lies 23 below 100; the mark's y is
    // 10.6 above it.
    EXPECT_DOUBLE_EQ(mark.y, 423 - 10.6);
    EXPECT_DOUBLE_EQ(closing.x2, mark.x - 4);
}

TEST(TempoMarks, FallingRampIsRall)
{
    Layout layout;
    // Two quarters from tick 960 end at 2880, on the third beat. Falling from 120 to 90 gives
    // "rall." where a rise gives "accel.".
    const auto result = layout.run({tempoChange(0, 0, 960, 90, 2)});
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].text, "rall.");
    ASSERT_EQ(result.marks.size(), 1u);
    // Text shown in this row: the mark starts after "rall." + 5 + 12.
    EXPECT_DOUBLE_EQ(result.marks[0].x, std::max(50 + 20 - 3 + 20 + 5 + 12.0, 50 + 100 + 4.0));
}

TEST(TempoMarks, RampCutShortByTheNextChangeHasNoClosingMark)
{
    Layout layout;
    // The ramp would last until 960 + 7680 = 8640, but the change at 2880 ends it before 160 is
    // reached, so no mark may claim 160.
    const auto result = layout.run({tempoChange(0, 0, 960, 160, 8), tempoChange(0, 0, 2880, 100)});
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(result.lines[0].x2, 50 + 100); // the line stops at the next change
    ASSERT_EQ(result.marks.size(), 1u);
    EXPECT_EQ(result.marks[0].tempo, 100);
}

TEST(TempoMarks, RampToTheTempoInForceIsAPlainMark)
{
    Layout layout;
    // The lane starts at 120, so this ramp has no distance to cover and there is no direction to
    // write as text.
    const auto result = layout.run({tempoChange(0, 0, 960, 120, 4)});
    EXPECT_TRUE(result.lines.empty());
    ASSERT_EQ(result.marks.size(), 1u);
    EXPECT_EQ(result.marks[0].tempo, 120);
}

TEST(TempoMarks, HiddenTargetWithoutNameRunsTheLineToTheRampEnd)
{
    Layout layout;
    const auto result = layout.run({tempoChange(0, 0, 960, 150, 2, {{"hideTempo", true}})});
    EXPECT_TRUE(result.marks.empty());
    ASSERT_EQ(result.lines.size(), 1u);
    // With no closing mark to make room for, the line keeps its full length to tick 2880 instead
    // of stopping 4 short of a mark.
    EXPECT_DOUBLE_EQ(result.lines[0].x2, 50 + 100);
}

TEST(TempoMarks, ClosingMarkNeverPassesTheRowEnd)
{
    Layout layout;
    // Called directly to set the right edge at 150. The ramp ends at tick 4800, at the end of the
    // bar's content, so a mark following it would start far beyond that edge.
    const auto result = tesk::mixing::layoutTempoMarks(layout.score, {tempoChange(0, 0, 960, 150, 4)},
                                                       laneOf({tempoChange(0, 0, 960, 150, 4)}), layout.rows, 50.0,
                                                       150.0, fixedMetrics());
    ASSERT_EQ(result.marks.size(), 1u);
    // 8 + 4 + 35 = 47, which puts the mark at 150 - 47 - 3 = 100.
    const double width = 8 + 4 + 7 * QStringLiteral("= 150").size();
    EXPECT_DOUBLE_EQ(result.marks[0].x, 150.0 - width - 3);
}

TEST(TempoMarks, ValueThatIsNotANumberIsATypeError)
{
    Layout layout;
    MixChange broken = tempoChange(0, 0, 960, 100);
    broken.change["tempo"]["value"] = "fast";
    // A default lane is used because laneOf reads the value as a double and would itself throw on
    // "fast", outside the expectation below.
    tesk::mixing::Lane lane;
    EXPECT_THROW(tesk::mixing::layoutTempoMarks(layout.score, {broken}, lane, layout.rows, 0, 100, fixedMetrics()),
                 tesk::Json::type_error);
}

}
