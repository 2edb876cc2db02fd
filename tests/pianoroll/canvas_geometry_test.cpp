// Where the canvas puts bars, ticks and pitches: its size with the room after the track, ticks to x, the grid that
// restarts at every bar line, and the end of a note being drawn.
#include <gtest/gtest.h>

#include "tests/pianoroll/piano_roll_fixture.h"

namespace {

using namespace tesk::testing;

// A guitar track of the given bars (numerator/4 each), one quarter note in every bar.
std::shared_ptr<tesk::Score> bars(std::initializer_list<int> numerators)
{
    ScoreBuilder builder;
    for (const int numerator : numerators)
        builder.bar(numerator, 4).beat(beat(duration(4), {note(1, 0)}));
    return scoreFrom(builder.document());
}

std::shared_ptr<tesk::Score> evenBars(int count, int numerator, int denominator)
{
    ScoreBuilder builder;
    for (int i = 0; i < count; ++i)
        builder.bar(numerator, denominator);
    return scoreFrom(builder.document());
}

struct SizeCase {
    const char* name;
    std::shared_ptr<tesk::Score> score;
    int track;
    double horizontalZoom;
    double verticalZoom;
    int viewportWidth;
    QSize expected;
};

TEST(CanvasGeometry, SizeLeavesRoomAfterTheTrackAndNeverGoesBelow900Pixels)
{
    const SizeCase cases[] = {
        {"no score", nullptr, 0, 1.0, 1.0, 0, {900, 1250}},
        {"a track the score lacks", bars({4}), 3, 1.0, 1.0, 0, {900, 1250}},
        // Two 4/4 bars are 537.6 px; with one more bar of room that is still below 900.
        {"short score", bars({4, 4}), 0, 1.0, 1.0, 0, {900, 128 * 17 + 1}},
        {"short score at a quarter of the zoom", bars({4, 4}), 0, 0.25, 1.0, 0, {900, 128 * 17 + 1}},
        // 20 bars of 268.8 px and one bar's length of room: 5644.8 px.
        {"room of one last bar", evenBars(20, 4, 4), 0, 1.0, 1.0, 0, {5645, 128 * 17 + 1}},
        // 100 bars of 1/4 (67.2 px): the room is 90 px, more than the last bar.
        {"at least 90 px of room", evenBars(100, 1, 4), 0, 1.0, 1.0, 0, {6810, 128 * 17 + 1}},
        {"double row height", bars({4, 4}), 0, 1.0, 2.0, 0, {900, 128 * 34 + 1}},
        {"never narrower than the viewport", bars({4, 4}), 0, 1.0, 1.0, 1500, {1500, 128 * 17 + 1}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PianoRollCanvas canvas;
        canvas.setViewportWidth(c.viewportWidth);
        canvas.setScore(c.score.get());
        canvas.setViewState(c.track, 0, 240, 0, c.horizontalZoom, c.verticalZoom);
        EXPECT_EQ(canvas.size(), c.expected);
        EXPECT_EQ(canvas.minimumSize(), c.expected);
        EXPECT_EQ(canvas.maximumSize(), c.expected);
    }
}

TEST(CanvasGeometry, TicksMapToXThroughTheBarTheyFallIn)
{
    const auto score = bars({4, 3, 4});  // bars at 960, 4800, 7680; end 11520
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    const double ppt = 67.19999999999999 / 960.0;
    ASSERT_EQ(canvas.measureX().size(), 3u);
    EXPECT_DOUBLE_EQ(canvas.measureX()[1], 3840 * ppt);
    EXPECT_DOUBLE_EQ(canvas.measureX()[2], (3840 + 2880) * ppt);
    const std::pair<long long, double> cases[] = {
        {960, 0.0},
        {4800 + 480, (3840 + 480) * ppt},
        {0, -960 * ppt},                       // before the first bar: measured from it
        {11520 + 960, (3840 + 2880 + 3840 + 960) * ppt},  // after the last: extrapolated from it
    };
    for (const auto& [tick, x] : cases)
        EXPECT_NEAR(canvas.xForTick(tick), x, 1e-9) << tick;
    EXPECT_NEAR(canvas.endX(), 10560 * ppt, 1e-9);

    canvas.setViewState(0, 0, 240, 0, 2.0, 1.0);
    EXPECT_NEAR(canvas.xForTick(4800), 3840 * ppt * 2, 1e-9);
    const QRectF note = canvas.noteRect(60, 960, 480);
    EXPECT_NEAR(note.left(), 1.0, 1e-9);
    EXPECT_NEAR(note.top(), 67 * 17 + 2, 1e-9);
    EXPECT_NEAR(note.width(), 480 * ppt * 2 - 2, 1e-9);
    EXPECT_NEAR(note.height(), 13, 1e-9);
    // A very short note keeps a visible width.
    EXPECT_NEAR(canvas.noteRect(60, 960, 1).width(), 4.0, 1e-9);
}

TEST(CanvasGeometry, SnappingRestartsTheGridAtEveryBarLine)
{
    const auto score = bars({4, 4});  // 960..4800..8640
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    canvas.setViewState(0, 0, 720, 0, 1.0, 1.0);
    const std::pair<long long, long long> cases[] = {
        {0, 960},           // before the first bar
        {1319, 960},
        {1320, 1680},
        {4700, 4560},       // the last grid point of bar 1, not the bar line
        {4800, 4800},       // the grid starts again at bar 2
        {5159, 4800},
        {5160, 5520},
        {8600, 8400},
        {100000, 99840},    // past the end the last bar's grid goes on
        {3000000000LL, 2147483646},
    };
    for (const auto& [tick, snapped] : cases)
        EXPECT_EQ(canvas.snapTick(tick), snapped) << tick;
}

TEST(CanvasGeometry, DrawnNoteEndsOnTheGridAfterItsStart)
{
    const auto score = bars({4, 4});
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    canvas.setViewState(0, 0, 480, 0, 1.0, 1.0);
    struct EndCase {
        const char* name;
        long long start;
        long long pointerTick;
        double nudge;
        int end;
    };
    const EndCase cases[] = {
        {"pointer left of a start on the grid", 960, 960, -30.0, 1440},
        {"pointer on the start", 960, 960, 0.0, 1440},
        {"pointer further right", 960, 2000, 0.0, 1920},
        {"start off the grid", 1000, 1000, 0.0, 1440},
        {"pointer across the bar line", 4500, 5100, 0.0, 5280},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canvas.endTickForX(c.start, canvas.xForTick(c.pointerTick) + c.nudge), c.end);
    }
}

TEST(CanvasGeometry, CursorBoxFollowsTheSelectedNoteAtTheCursorElseTheFirstSelected)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {note(1, 0), note(2, 0)})).beat(beat(duration(2), {note(3, 2)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    ASSERT_EQ(canvas.items().size(), 3);
    const double ppt = canvas.pixelsPerTick();
    // No selection: the insertion length at the cursor, which a rebuild puts at the first bar's start.
    EXPECT_EQ(canvas.cursorTick(), 960);
    EXPECT_EQ(canvas.cursorRect(), QRectF(0, (127 - 60) * 17.0, 240 * ppt, 17));
    canvas.selection = {PianoRollCanvas::keyOf(canvas.items()[2]), PianoRollCanvas::keyOf(canvas.items()[1])};
    EXPECT_EQ(canvas.cursorRect(), QRectF(0, (127 - 59) * 17.0, 960 * ppt, 17));
    canvas.setCursorPosition(0, 1920, false, 0);
    canvas.selection = {PianoRollCanvas::keyOf(canvas.items()[2]), PianoRollCanvas::keyOf(canvas.items()[1])};
    canvas.placeCursor(1920, 57);
    EXPECT_EQ(canvas.cursorRect(), QRectF(960 * ppt, (127 - 57) * 17.0, 1920 * ppt, 17));
}

}
