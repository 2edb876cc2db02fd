// The pane around the canvas: wheel gestures bound to zoom and scroll, the zoom sliders and their labels, the
// playhead and cursor kept in sight, refreshes after edits, and failures caught at its edge.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "pianoroll/piano_roll_colors.h"
#include "pianoroll/piano_roll_keyboard_gutter.h"
#include "pianoroll/piano_roll_ruler.h"
#include "pianoroll/wheel_gestures.h"
#include "tests/pianoroll/piano_roll_fixture.h"

namespace {

using namespace tesk::testing;
using tesk::pianoRoll::WheelBindings;
using tesk::pianoRoll::WheelOutcome;

// Each bar holds four quarter notes on string 2 and lasts 3840 ticks, and the first bar starts at
// tick 960. Frets repeat every twelve bars, so with 40 bars fret 3 comes back in bars 4, 16, 28
// and 40. The scrolling tests need the track to be much wider than the view.
std::shared_ptr<tesk::Score> longTrack(int bars = 40)
{
    ScoreBuilder builder;
    for (int bar = 0; bar < bars; ++bar)
        builder.bar().beats(4, beat(duration(4), {note(2, bar % 12)}));
    return scoreFrom(builder.document());
}

struct WheelCase {
    const char* name;
    WheelBindings bindings;
    Qt::KeyboardModifiers modifiers;
    QPoint angle;
    QPoint pixels;
    WheelOutcome::Target target;
    int zoomSteps;
    int scrollChange;
};

TEST(WheelGestures, EachCombinationRunsTheActionBoundToIt)
{
    WheelBindings inverted;
    inverted.invertHorizontalZoom = inverted.invertVerticalScroll = true;
    // A binding is a number for the modifiers held: the two rebound cases show 0 as the wheel
    // alone and 1 as Ctrl. Both are exchanged together, or two actions would claim the same
    // modifiers.
    WheelBindings swapped;
    swapped.verticalScroll = 1;
    swapped.horizontalZoom = 0;
    // Turning the wheel up is positive and scrolls towards smaller values. A notch is 120 and
    // scrolls three single steps: 3 × 20 = 60 sideways, 3 × 10 = 30 vertically. Pixel distances
    // win over the angle when both are given and scroll one to one, so 25 pixels give -25 whatever
    // the angle of 40 says. For zooming they are tripled first: 40 × 3 = 120, one step. With (-30,
    // 4) the sideways part decides and the 4 is dropped.
    const WheelCase cases[] = {
        {"Ctrl zooms horizontally", {}, Qt::ControlModifier, {0, 120}, {}, WheelOutcome::HorizontalZoom, 1, 0},
        {"Ctrl and Shift zoom vertically", {}, Qt::ControlModifier | Qt::ShiftModifier, {0, -240}, {},
         WheelOutcome::VerticalZoom, -2, 0},
        {"Shift scrolls horizontally", {}, Qt::ShiftModifier, {0, 120}, {}, WheelOutcome::HorizontalScroll, 0, -60},
        {"the wheel alone scrolls vertically", {}, Qt::NoModifier, {0, -120}, {}, WheelOutcome::VerticalScroll, 0, 30},
        {"a sideways wheel scrolls horizontally", {}, Qt::NoModifier, {120, 0}, {}, WheelOutcome::HorizontalScroll, 0, -60},
        {"a touchpad's pixels scroll by themselves", {}, Qt::NoModifier, {0, 40}, {0, 25}, WheelOutcome::VerticalScroll,
         0, -25},
        {"a touchpad's sideways pixels", {}, Qt::NoModifier, {}, {-30, 4}, WheelOutcome::HorizontalScroll, 0, 30},
        {"a touchpad's pixels zoom three times over", {}, Qt::ControlModifier, {}, {0, 40}, WheelOutcome::HorizontalZoom,
         1, 0},
        {"inverted zoom", inverted, Qt::ControlModifier, {0, 120}, {}, WheelOutcome::HorizontalZoom, -1, 0},
        {"inverted scroll", inverted, Qt::NoModifier, {0, -120}, {}, WheelOutcome::VerticalScroll, 0, -30},
        {"rebound: the wheel alone zooms", swapped, Qt::NoModifier, {0, 120}, {}, WheelOutcome::HorizontalZoom, 1, 0},
        {"rebound: Ctrl scrolls", swapped, Qt::ControlModifier, {0, 120}, {}, WheelOutcome::VerticalScroll, 0, -30},
        {"Ctrl and Shift still zoom vertically", swapped, Qt::ShiftModifier | Qt::ControlModifier, {0, 120}, {},
         WheelOutcome::VerticalZoom, 1, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The remainders start at zero for each case, so that none inherits part of a notch from
        // the one before.
        int horizontal = 0;
        int vertical = 0;
        const WheelOutcome outcome =
            tesk::pianoRoll::wheelOutcome(c.bindings, c.modifiers, c.angle, c.pixels, horizontal, vertical, 20, 10);
        EXPECT_EQ(outcome.target, c.target);
        EXPECT_EQ(outcome.zoomSteps, c.zoomSteps);
        EXPECT_EQ(outcome.scrollChange, c.scrollChange);
    }
    // All four actions are moved off 0, and the plain wheel must then do nothing rather than fall
    // back to scrolling. That two of them share 1 does not matter here, since no modifier is held.
    WheelBindings unbound;
    unbound.verticalScroll = 1;  // the wheel alone is bound to nothing now
    unbound.horizontalZoom = 3;
    unbound.verticalZoom = 2;
    unbound.horizontalScroll = 1;
    int horizontal = 0;
    int vertical = 0;
    EXPECT_EQ(tesk::pianoRoll::wheelOutcome(unbound, Qt::NoModifier, {0, 120}, {}, horizontal, vertical, 20, 10).target,
              WheelOutcome::Nothing);
}

// The caller owns the two remainders and passes them back in with each event; that is how a wheel
// reporting parts of a notch still reaches a full step.
TEST(WheelGestures, HalfNotchesAddUpToOneZoomStep)
{
    int horizontal = 0;
    int vertical = 0;
    const WheelBindings bindings;
    EXPECT_EQ(tesk::pianoRoll::wheelOutcome(bindings, Qt::ControlModifier, {0, 60}, {}, horizontal, vertical, 1, 1).target,
              WheelOutcome::Nothing);
    EXPECT_EQ(horizontal, 60);
    const WheelOutcome second =
        tesk::pianoRoll::wheelOutcome(bindings, Qt::ControlModifier, {0, 60}, {}, horizontal, vertical, 1, 1);
    EXPECT_EQ(second.target, WheelOutcome::HorizontalZoom);
    EXPECT_EQ(second.zoomSteps, 1);
    EXPECT_EQ(horizontal, 0);
    // The remainder keeps its sign: -300 gives two whole steps of -120 and leaves -60. The
    // vertical remainder stays 0, because the two zoom directions do not share one.
    tesk::pianoRoll::wheelOutcome(bindings, Qt::ControlModifier, {0, -300}, {}, horizontal, vertical, 1, 1);
    EXPECT_EQ(horizontal, -60);
    EXPECT_EQ(vertical, 0);
}

TEST(PianoRollView, ZoomIsLimitedNotifiedOnceAndShownOnTheSliders)
{
    ShownView shown(longTrack());
    PianoRollView& view = *shown.view;
    // The second argument asks for the zoom to be reported. The recorder gets both zooms in
    // percent, after limiting, so 0.249 arrives as 25 beside the untouched 100.
    view.setHorizontalZoom(0.249, true);
    EXPECT_DOUBLE_EQ(view.horizontalZoom(), 0.25);
    EXPECT_DOUBLE_EQ(shown.canvas().horizontalZoom(), 0.25);
    ASSERT_EQ(shown.recorder.zooms.size(), 1u);
    EXPECT_EQ(shown.recorder.zooms[0], std::make_pair(25, 100));
    const int scroll = view.scrollArea()->horizontalScrollBar()->value();
    // A difference this small counts as no change: nothing is reported and the scroll position is
    // left alone.
    view.setHorizontalZoom(0.250001, true);
    EXPECT_EQ(shown.recorder.zooms.size(), 1u);
    EXPECT_EQ(view.scrollArea()->horizontalScrollBar()->value(), scroll);

    view.setHorizontalZoom(1.5, false);
    view.setVerticalZoom(0.5, false);
    EXPECT_EQ(shown.recorder.zooms.size(), 1u);
    auto* horizontal = view.findChild<QSlider*>(QStringLiteral("PianoRollHorizontalZoom"));
    auto* vertical = view.findChild<QSlider*>(QStringLiteral("PianoRollVerticalZoom"));
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(horizontal->value(), 150);
    EXPECT_EQ(vertical->value(), 50);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("PianoRollHorizontalZoomLabel"))->text(), "H 150%");
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("PianoRollVerticalZoomLabel"))->text(), "V 50%");
    EXPECT_EQ(horizontal->toolTip(), "Horizontal zoom: Ctrl + Scroll");
    EXPECT_EQ(vertical->toolTip(), "Vertical zoom: Ctrl + Shift + Scroll");
    EXPECT_DOUBLE_EQ(shown.canvas().rowHeight(), 8.5);

    // Moving a slider zooms and notifies.
    horizontal->setValue(200);
    EXPECT_DOUBLE_EQ(view.horizontalZoom(), 2.0);
    ASSERT_EQ(shown.recorder.zooms.size(), 2u);
    // The report carries both zooms, so the vertical 50 that was set silently above shows up here
    // for the first time.
    EXPECT_EQ(shown.recorder.zooms[1], std::make_pair(200, 50));

    // New bindings have to rewrite the tooltips, which name the modifiers; the 40 is a percentage
    // that reaches the canvas as 0.4.
    view.setPreferences(40, 2, 0, 1, 3, false, false, false, false);
    EXPECT_EQ(horizontal->toolTip(), "Horizontal zoom: Shift + Scroll");
    EXPECT_DOUBLE_EQ(shown.canvas().ghostOpacity, 0.4);
}

TEST(PianoRollView, WheelNotchesZoomAndScrollTheView)
{
    ShownView shown(longTrack());
    PianoRollView& view = *shown.view;
    const auto turn = [&](Qt::KeyboardModifiers modifiers, QPoint angle) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        view.wheelZoomScroll(&event);
    };
    turn(Qt::ControlModifier, {0, 120});
    // One step is five percentage points: 1.00 to 1.05, then 1.10 after the two half notches,
    // whose remainder the view must keep between events.
    EXPECT_DOUBLE_EQ(view.horizontalZoom(), 1.05);
    turn(Qt::ControlModifier, {0, 60});
    turn(Qt::ControlModifier, {0, 60});
    EXPECT_DOUBLE_EQ(view.horizontalZoom(), 1.1);
    turn(Qt::ControlModifier | Qt::ShiftModifier, {0, -120});
    EXPECT_DOUBLE_EQ(view.verticalZoom(), 0.95);
    QScrollBar* vertical = view.scrollArea()->verticalScrollBar();
    const int before = vertical->value();
    turn(Qt::NoModifier, {0, -120});
    EXPECT_EQ(vertical->value(), before + 3 * vertical->singleStep());
}

TEST(PianoRollView, APlayheadPastFourFifthsOfTheViewScrollsItToAFifth)
{
    ShownView shown(longTrack());
    PianoRollView& view = *shown.view;
    QScrollBar* horizontal = view.scrollArea()->horizontalScrollBar();
    horizontal->setValue(0);
    const int width = view.scrollArea()->viewport()->width();
    const long long inside = 960 + 4 * 960;  // 268.8 px: within the view
    view.setPlayhead(inside, true);
    EXPECT_EQ(horizontal->value(), 0);
    EXPECT_EQ(shown.canvas().playheadTick(), inside);
    // Tick 960 lies at x = 0, so this lands at 0.9 of the width, beyond the limit of 0.8. With
    // false the playhead moves but the view stays.
    const long long beyond = 960 + static_cast<long long>(0.9 * width / shown.canvas().pixelsPerTick());
    view.setPlayhead(beyond, false);
    EXPECT_EQ(horizontal->value(), 0);
    view.setPlayhead(beyond + 1, true);
    // The playhead ends up a fifth from the left: in a view 1000 pixels wide, one at 900 scrolls
    // to 900 - 200 = 700.
    EXPECT_EQ(horizontal->value(), static_cast<int>(std::round(shown.canvas().xForTick(beyond + 1) - 0.2 * width)));
    // One left of the view scrolls the same way.
    horizontal->setValue(horizontal->maximum());
    // Two bars in, the playhead is at 7680 × 0.07 = 537.6 pixels, left of the scrolled view. The
    // target is held at 0, as a view wider than 2688 pixels would otherwise make it negative.
    view.setPlayhead(960 + 3840 * 2, true);
    EXPECT_EQ(horizontal->value(), std::max(0, static_cast<int>(std::round(3840 * 2 * shown.canvas().pixelsPerTick()
                                                                             - 0.2 * width))));
    view.setPlayhead(-1, true);
    EXPECT_EQ(shown.canvas().playheadTick(), -1);
}

TEST(PianoRollView, TheCursorIsKeptInSightUnlessAKeyboardSelectionFoundNotes)
{
    ShownView shown(longTrack());
    PianoRollView& view = *shown.view;
    QScrollBar* horizontal = view.scrollArea()->horizontalScrollBar();
    QScrollBar* vertical = view.scrollArea()->verticalScrollBar();
    horizontal->setValue(0);
    vertical->setValue(0);
    shown.canvas().placeCursor(960 + 3840 * 30, 70);
    // The cursor report waits for the event loop, so events have to be processed before the
    // recorder and the scroll bars are read.
    QCoreApplication::processEvents();
    const double centre = shown.canvas().cursorRect().center().x();
    const double width = view.scrollArea()->viewport()->width();
    // A cursor beyond the right edge is brought to three quarters of the width, not just to the
    // edge.
    EXPECT_EQ(horizontal->value(), static_cast<int>(std::round(centre - 0.75 * width)));
    EXPECT_GT(vertical->value(), 0);
    ASSERT_FALSE(shown.recorder.cursorReports.empty());
    EXPECT_EQ(shown.recorder.cursorReports.back(), (std::vector<int>{0, 0, 30, 960 + 3840 * 30}));

    // A right click on a key that selects notes moves the cursor to the first of them without scrolling.
    horizontal->setValue(horizontal->maximum());
    const int kept = horizontal->value();
    // Rows run downwards from pitch 127, so key 62 lies 65 rows down; subtracting the scroll
    // offset gives the place in the gutter, and 3 more pixels land inside the row instead of on
    // its edge.
    const int y = static_cast<int>((127 - 62) * shown.canvas().rowHeight() - vertical->value() + 3);
    QTest::mouseClick(view.gutter(), Qt::RightButton, Qt::NoModifier, QPoint(40, y));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.canvas().cursorTick(), 960 + 3840 * 3);  // bar 4: fret 3 on string 2
    EXPECT_EQ(horizontal->value(), kept);
}

TEST(PianoRollView, EditsRefreshTheShownTrackAndTheGhostsOfTheOthers)
{
    ScoreBuilder builder;
    builder.track();
    for (int bar = 0; bar < 3; ++bar) {
        builder.bar();
        builder.onTrack(0).beat(beat(duration(1), {note(1, bar)}));
        builder.onTrack(1).beat(beat(duration(1), {note(2, bar)}));
    }
    ShownView shown(scoreFrom(builder.document()));
    PianoRollView& view = *shown.view;
    view.setMultitrack(true, {});
    ASSERT_EQ(shown.canvas().ghosts().size(), 3);
    // The score is changed without the view knowing; the canvas goes on showing what it built
    // earlier until it is told which bars changed.
    tesk::Score& live = *shown.score;
    live.tracks[0].measures[1].beats[0].notes[0].fret = 7;
    live.tracks[1].measures[2].beats[0].notes.clear();
    // Each pair is a track and a bar, both from zero. The edited note becomes 64 + 7 = 71 and the
    // emptied bar loses its ghost, while the pair for bar 99, which does not exist, has to be
    // passed over.
    view.measuresChanged({{0, 1}, {1, 2}, {0, 99}});
    EXPECT_EQ(shown.canvas().items()[1].pitch, 71);
    EXPECT_EQ(shown.canvas().ghosts().size(), 2);
    // Nothing without changes.
    live.tracks[0].measures[0].beats[0].notes[0].fret = 9;
    // The fret is 9 already, yet the item keeps 64 instead of 73, which shows that an empty list
    // rebuilds nothing.
    view.measuresChanged({});
    EXPECT_EQ(shown.canvas().items()[0].pitch, 64);
}

TEST(PianoRollView, TheRulerAlwaysPaintsFromTheScoreTheCanvasShows)
{
    ScoreBuilder repeated;
    repeated.bar().bar().bar();
    repeated.song()["measureHeaders"][1]["isRepeatOpen"] = true;
    repeated.song()["measureHeaders"][1]["repeatClose"] = 2;
    auto first = scoreFrom(repeated.document());
    ShownView shown(first, QSize(1200, 300));
    // Paints the ruler into an image and counts the pixels of exactly the repeat colour; blended
    // edge pixels do not count. The number means something only in comparison with another
    // score's.
    const auto repeatPixels = [&shown] {
        QImage image(shown.view->ruler()->size(), QImage::Format_ARGB32);
        shown.view->ruler()->render(&image);
        const QColor sign = tesk::pianoRoll::rulerColors(false).repeatSign;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += QColor(image.pixel(x, y)) == sign;
        return count;
    };
    const int withRepeats = repeatPixels();
    EXPECT_GT(withRepeats, 0);
    ScoreBuilder plain;
    plain.bar().bar().bar();
    auto second = scoreFrom(plain.document());
    shown.view->setScore(second.get());
    // Both references held here to the first score are dropped, so a ruler that had kept the old
    // pointer would paint from a score no longer there.
    first.reset();
    shown.score.reset();
    // Only the final bar line is drawn in the repeat colour now.
    const int withoutRepeats = repeatPixels();
    EXPECT_GT(withoutRepeats, 0);
    EXPECT_LT(withoutRepeats, withRepeats);
    EXPECT_TRUE(shown.view->scoreReplaced);
}

}

namespace {

using namespace tesk::testing;

TEST(PianoRollView, AFailureInADeferredCursorReportIsShownAndEndsTheGesture)
{
    // Two bars end at tick 960 + 2 × 3840 = 8640, which puts the later placement at 12480 past the
    // end.
    ShownView shown(longTrack(2));
    shown.view->cursorMoved = [](int, int, int, int) { throw std::runtime_error("The cursor cannot go there."); };
    shown.canvas().placeCursor(2000, 60);
    // Nothing has been thrown yet, as the report waits for the event loop. An exception must not
    // travel through Qt's event loop, so it has to become a warning before it gets there.
    EXPECT_TRUE(shown.recorder.warnings.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.recorder.warnings, (std::vector<QString>{"Piano Roll: The cursor cannot go there."}));
    // The deferred request for a bar past the end is guarded the same way.
    shown.view->appendBarRequested = []() -> bool { throw std::runtime_error("The score cannot grow."); };
    shown.canvas().placeCursor(960 + 3 * 3840, 60);
    QCoreApplication::processEvents();
    // Exactly one warning is added although cursorMoved still throws: the placement past the end
    // asks for a bar and brings no second failed report.
    ASSERT_EQ(shown.recorder.warnings.size(), 2u);
    EXPECT_EQ(shown.recorder.warnings[1], "Piano Roll: The score cannot grow.");
}

}
