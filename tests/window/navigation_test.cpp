/*
 * Checks the navigation rules as plain functions on a small score and on made-up numbers, without
 * a window. A command id and a cursor give a target, which navigate() applies to a CursorState
 * together with its selection; the tests for bar, track and marker steps check the index a command
 * leads to, or that there is none. The later tests cover which row holds a bar and how far to
 * scroll to keep bar, system or cursor in view. An empty optional stands for no target or no
 * scrolling needed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "window/navigation/navigation.h"

namespace {

using namespace tesk::testing;
namespace nav = tesk::navigation;

// Bar 0: four quarters; bar 1: two halves (voice 1 holds one whole); bar 2: four quarters with a marker;
// bar 3: one whole with a marker. A second track of four strings.
tesk::Score smallScore()
{
    // The beats go to track 0 and the second track stays empty, which the case of a voice without
    // beats relies on.
    ScoreBuilder builder;
    builder.track(4).onTrack(0);
    builder.bar().beats(4, beat(duration(4), {note(1, 0)}));
    builder.bar().beats(2, beat(duration(2), {note(2, 3)})).voice(1).beat(beat(duration(1), {note(3, 5)}));
    builder.bar().beats(4, beat(duration(4), {note(1, 1)}));
    // lastHeader() means the bar added last, so a marker has to be set before the next bar() call.
    builder.lastHeader()["marker"] = kind("Marker");
    builder.bar().beat(beat(duration(1), {note(1, 2)}));
    builder.lastHeader()["marker"] = kind("Marker");
    return tesk::Score(builder.document());
}

// Four quarters of 960 ticks. The first bar starts at tick 960, not 0, so barStart(1) is 4800, and
// barStart(4) is the end of the four-bar score.
constexpr int barLength = 3840;
constexpr int barStart(int bar) { return 960 + bar * barLength; }

TEST(Navigation, TargetsOfTheBarAndFileEnds)
{
    const tesk::Score score = smallScore();
    struct Case {
        const char* id;
        nav::Cursor cursor;
        nav::Target expected;
    };
    // End targets lie one tick before the next bar (4799 for bar 0), so the tick still belongs to
    // its bar. The beat comes from the cursor's voice: at the end of bar 1 voice 0 would give beat
    // 1, while voice 1 holds a single beat and gives 0.
    const Case cases[] = {
        {"Navigate_BarStart", {0, 1, 0, 1, 1}, {1, barStart(1), 0}},
        {"Navigate_BarEnd", {0, 0, 0, 0, 1}, {0, barStart(1) - 1, 3}},
        {"Navigate_BarEnd in voice 2", {0, 1, 1, 0, 1}, {1, barStart(2) - 1, 0}},
        {"Navigate_FileStart", {0, 2, 0, 2, 1}, {0, barStart(0), 0}},
        // The last beat of the cursor voice in the last bar, not past it.
        {"Navigate_FileEnd", {0, 0, 0, 2, 1}, {3, barStart(4) - 1, 0}},
        {"Navigate_SelectFileEnd", {0, 1, 0, 0, 1}, {3, barStart(4) - 1, 0}},
        // A voice without beats in the target bar gives beat 0.
        {"Navigate_BarEnd on the second track", {1, 2, 1, 0, 1}, {2, barStart(3) - 1, 0}},
    };
    for (const Case& c : cases) {
        // The words after the first space only tell the cases apart and must not reach the lookup.
        const QString id = QString::fromLatin1(c.id).section(QLatin1Char(' '), 0, 0);
        const auto target = nav::navigationTarget(score, c.cursor, id);
        ASSERT_TRUE(target) << c.id;
        EXPECT_EQ(target->bar, c.expected.bar) << c.id;
        EXPECT_EQ(target->tick, c.expected.tick) << c.id;
        EXPECT_EQ(target->beat, c.expected.beat) << c.id;
    }
    EXPECT_FALSE(nav::navigationTarget(score, {5, 0, 0, 0, 1}, QStringLiteral("Navigate_BarEnd")))
        << "a cursor track the score does not have";
}

TEST(Navigation, RepeatedSelectingKeepsTheFirstAnchor)
{
    const tesk::Score score = smallScore();
    nav::CursorState state;
    state.cursor = {0, 0, 0, 2, 1};
    // The start of beat 2, where the cursor stands: 960 + 1920 = 2880. The caller supplies this
    // tick, and it becomes the anchor of a new selection.
    const std::int64_t middle = barStart(0) + 1920;
    nav::navigate(score, state, QStringLiteral("Navigate_SelectBarEnd"), middle);
    EXPECT_TRUE(state.selection.active);
    EXPECT_TRUE(state.selection.keepAnchor);
    EXPECT_FALSE(state.selection.wholeBars);
    EXPECT_EQ(state.selection.anchor, (SelectionPoint{0, middle}));
    EXPECT_EQ(state.selection.end, (SelectionPoint{0, barStart(1) - 1}));
    EXPECT_EQ(state.cursor.beat, 3);

    // keepAnchor is set by now, so the tick passed here (3840) is ignored and the selection still
    // runs from 2880.
    nav::navigate(score, state, QStringLiteral("Navigate_SelectFileEnd"), barStart(1) - 960);
    EXPECT_EQ(state.selection.anchor, (SelectionPoint{0, middle})) << "the first anchor stays";
    EXPECT_EQ(state.selection.end, (SelectionPoint{3, barStart(4) - 1}));
    EXPECT_EQ(state.cursor.bar, 3);
    EXPECT_EQ(state.rememberedTick, -1);

    nav::navigate(score, state, QStringLiteral("Navigate_FileStart"), 0);
    EXPECT_FALSE(state.selection.active) << "a plain move drops the selection";
    EXPECT_EQ(state.cursor.bar, 0);
    EXPECT_EQ(state.cursor.beat, 0);
}

TEST(Navigation, SelectingAfterAMouseSelectionAnchorsAtTheCursor)
{
    const tesk::Score score = smallScore();
    nav::CursorState state;
    state.cursor = {0, 2, 0, 1, 1};
    // This selection is active but keepAnchor is false, so its anchor must not survive: the
    // command starts afresh from the tick passed in.
    state.selection = {true, true, false, {0, 960}, {1, 4800}};
    nav::navigate(score, state, QStringLiteral("Navigate_SelectBarStart"), barStart(2) + 960);
    EXPECT_EQ(state.selection.anchor, (SelectionPoint{2, barStart(2) + 960}));
    // The end lies before the anchor, 8640 against 9600, so code that reads a selection has to
    // accept either order.
    EXPECT_EQ(state.selection.end, (SelectionPoint{2, barStart(2)}));
    EXPECT_FALSE(state.selection.wholeBars);
}

TEST(Navigation, BarStepsAndClamping)
{
    struct Case {
        const char* id;
        int cursorBar;
        int barCount;
        nav::BarStep expected;
    };
    const Case cases[] = {
        {"Bar_First", 2, 4, {0, true, true}},
        {"Bar_Last", 0, 4, {3, true, false}},
        {"Bar_Previous", 2, 4, {1, false, false}},
        {"Bar_Next", 2, 4, {3, false, false}},
    };
    // Jumps to the first and last bar set goTo, steps by one bar leave it false.
    for (const Case& c : cases) {
        const auto step = nav::barStep(QString::fromLatin1(c.id), c.cursorBar, c.barCount);
        ASSERT_TRUE(step) << c.id;
        EXPECT_EQ(step->bar, c.expected.bar) << c.id;
        EXPECT_EQ(step->goTo, c.expected.goTo) << c.id;
        EXPECT_EQ(step->fromStart, c.expected.fromStart) << c.id;
    }
    // An id that merely shares the prefix gives no value, which keeps it apart from a step to bar
    // 0.
    EXPECT_FALSE(nav::barStep(QStringLiteral("Bar_Insert"), 0, 4));
    EXPECT_EQ(nav::clampBar(-1, 4), 0);
    EXPECT_EQ(nav::clampBar(4, 4), 3);
    EXPECT_EQ(nav::clampBar(2, 4), 2);
    // With no bars the result is still 0, which is not a valid index then, so an empty score needs
    // its own check before the result is used.
    EXPECT_EQ(nav::clampBar(3, 0), 0);
}

TEST(Navigation, MarkersAroundTheReferenceBar)
{
    const tesk::Score score = smallScore();
    const std::vector<int> markers = nav::markerBars(score);
    EXPECT_EQ(markers, (std::vector<int>{2, 3}));
    struct Case {
        int reference;
        bool next;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {0, true, 2}, {2, true, 3}, {3, true, std::nullopt}, {3, false, 2}, {2, false, std::nullopt}, {1, false, std::nullopt},
    };
    // The reference bar itself does not count: from marker bar 2 the next is 3 and there is no
    // previous one. The search does not wrap around at either end.
    for (const Case& c : cases)
        EXPECT_EQ(nav::markerTarget(markers, c.reference, c.next), c.expected)
            << "reference " << c.reference << (c.next ? " next" : " previous");
    EXPECT_EQ(nav::barOfTick(score, barStart(2) + 5), 2);
    EXPECT_EQ(nav::barOfTick(score, 0), 0) << "before the first bar";
}

TEST(Navigation, TrackSteps)
{
    struct Case {
        const char* id;
        int track;
        std::optional<int> expected;
        bool understood;
    };
    const Case cases[] = {
        {"Track_Previous", 0, 0, true},     {"Track_GoToP", 2, 1, true},     {"Track_Next", 2, 2, true},
        {"Track_GoToN", 0, 1, true},        {"Track_First", 2, 0, true},     {"Track_Last", 0, 2, true},
        {"Track_GoTo3", 0, 2, true},        {"Track_GoTo0", 1, -1, true},    {"Track_GoToX", 0, std::nullopt, false},
        {"Track_Insert", 0, std::nullopt, false},
    };
    // Previous and next stop at the first and last of the three tracks. The number in GoTo counts
    // from one, so Track_GoTo3 gives index 2. Track_GoTo0 is understood yet gives -1, so the
    // caller has to check the range before using the index.
    for (const Case& c : cases) {
        const auto step = nav::trackStep(QString::fromLatin1(c.id), c.track, 3);
        EXPECT_EQ(step.track, c.expected) << c.id;
        EXPECT_EQ(step.understood, c.understood) << c.id;
    }
}

TEST(Navigation, RowOfABarTakesTheCurrentTracksRows)
{
    const auto boxes = [](std::initializer_list<int> bars) {
        std::vector<MeasureBox> row;
        for (const int bar : bars) {
            MeasureBox box;
            box.bar = bar;
            row.push_back(box);
        }
        return row;
    };
    const std::vector<std::vector<MeasureBox>> rows{boxes({0, 1}), boxes({0, 1}), boxes({2, 3}), boxes({2, 3})};
    // The second argument names the track of each row. Bar 3 is in rows 2 and 3, and track 1
    // selects row 3. A bar found in no row gives -1.
    EXPECT_EQ(nav::rowOfBar(rows, {0, 1, 0, 1}, 1, 3), 3);
    EXPECT_EQ(nav::rowOfBar(rows, {0, 1, 0, 1}, 0, 1), 0);
    EXPECT_EQ(nav::rowOfBar(rows, {}, 1, 2), 2) << "rows without a track entry count as the current track";
    EXPECT_EQ(nav::rowOfBar(rows, {0, 1, 0, 1}, 0, 7), -1);
}

TEST(Navigation, ScrollingKeepsTheCursorInView)
{
    struct Case {
        const char* name;
        int left, right;
        std::optional<int> centre;
        int value, width;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"bar inside stays", 100, 300, 150, 50, 400, std::nullopt},
        {"bar beyond the right edge ends at it", 300, 600, 400, 50, 400, 200},
        {"bar before the left edge starts it", 20, 200, 100, 50, 400, 20},
        {"wide bar, cursor near the left edge", 0, 1000, 260, 250, 300, 220},
        {"wide bar, cursor near the right edge", 0, 1000, 540, 250, 300, 280},
        {"wide bar, cursor well inside", 0, 1000, 400, 250, 300, std::nullopt},
        {"wide bar without a cursor box", 0, 1000, std::nullopt, 250, 300, std::nullopt},
        {"narrow viewport margin is a third of it", 0, 1000, 101, 100, 60, 81},
    };
    // A bar that fits is brought in whole: 600 - 400 = 200. In a wider bar the view follows the
    // cursor with a margin of 40, or a third of the width if that is less: 260 - 40 = 220, 540 +
    // 40 - 300 = 280, and at width 60, 101 - 20 = 81.
    for (const Case& c : cases)
        EXPECT_EQ(nav::keepInView(c.left, c.right, c.centre, c.value, c.width), c.expected) << c.name;
}

TEST(Navigation, TheCursorsSystemComesIntoViewWithTheTitleWhereBothFit)
{
    // Viewport 300 pixels high.
    const struct {
        const char* name;
        int value;
        int top;
        int bottom;
        std::optional<int> head;
        int result;
    } cases[] = {
        {"a system in view stays", 100, 150, 300, std::nullopt, 100},
        {"a system above comes in at the top", 500, 150, 300, std::nullopt, 150},
        {"a system below comes in at the bottom", 0, 400, 550, std::nullopt, 250},
        {"a system taller than the view shows its top", 0, 400, 800, std::nullopt, 400},
        {"the first system brings its page's top", 900, 150, 280, 0, 0},
        {"the title is shown even while the system is in view", 100, 150, 280, 0, 0},
        {"page and system in view stay", 50, 220, 330, 60, 50},
        {"a first system too tall for its title shows itself", 900, 220, 520, 0, 220},
    };
    // With a head, the span from head to bottom is tried first. In the fifth row it is 280, which
    // fits in 300, so the view goes to 0; in the last it is 520, so the system's own span counts
    // and the view goes to its top, 220. A system below the view is aligned by its bottom: 550 -
    // 300 = 250.
    for (const auto& c : cases)
        EXPECT_EQ(nav::systemInView(c.value, 300, c.top, c.bottom, c.head), c.result) << c.name;
}

TEST(Navigation, CentringAndOverviewShift)
{
    // The item's middle is scaled, offset and put at the middle of the view: (100 + 20 / 2) * 2 +
    // 12 - 400 / 2 = 32.
    EXPECT_EQ(nav::centredScroll(100, 20, 2.0, 12, 400, {0, 1000}), 32);
    EXPECT_EQ(nav::centredScroll(10, 20, 1.0, 0, 400, {0, 1000}), 0) << "clamped at the minimum";
    EXPECT_EQ(nav::centredScroll(2000, 20, 1.0, 0, 400, {0, 1000}), 1000) << "clamped at the maximum";
    // The shift is the distance past the limit, 560 - 540 = 20 in the second call. Position 500
    // does not reach it, and passing false turns the shift off.
    EXPECT_EQ(nav::overviewShift(true, 500, 600, 24), 0);
    EXPECT_EQ(nav::overviewShift(true, 560, 600, 24), 20) << "margin 5 cells, limit 540";
    EXPECT_EQ(nav::overviewShift(true, 1900, 2000, 24), 100) << "margin a fifth of the width, limit 1800";
    EXPECT_EQ(nav::overviewShift(false, 1900, 2000, 24), 0);
    // The middle of the rectangle, (12, 40), doubles to (24, 80). The call with true gives just
    // that, the one with false lies 24 further on both axes.
    EXPECT_EQ(nav::cursorCentre(QRectF(10, 20, 4, 40), 2.0, 1.0, false), QPoint(48, 104));
    EXPECT_EQ(nav::cursorCentre(QRectF(10, 20, 4, 40), 2.0, 1.0, true), QPoint(24, 80));
}

}
