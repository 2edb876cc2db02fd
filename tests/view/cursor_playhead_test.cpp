/*
 * Checks what the score page does as playback moves: which parts of the widget it repaints, where
 * the edit cursor lands, and how layout positions turn into widget pixels. The repaint test shows
 * a real page, lets Qt deliver its pending events after each step and looks at the regions that
 * arrived. The other tests set fields on a laid-out page and ask it directly. Layout units become
 * pixels by the layout scale, and positions, unlike widths and heights, have the screen margin
 * added.
 */
#include "input_page_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>

#include <vector>

namespace {

using namespace tesk::testing;

// A page that remembers which areas it was asked to repaint.
class RecordingPage : public ScorePage {
public:
    // One region for each paint event, in order of arrival. The tests clear it before a step so
    // that only that step's repaints are counted.
    std::vector<QRegion> painted;

protected:
    // Records without calling the base class, so nothing is drawn.
    void paintEvent(QPaintEvent* event) override { painted.push_back(event->region()); }
};

// The widget strip the page repaints for a playhead rectangle.
QRect strip(const ScorePage& page, const QRectF& rect)
{
    // Scales the rectangle, shifts it by the margin and adds 4 pixels on every side. toAlignedRect
    // then rounds outward, so pixels covered only in part belong to the strip as well.
    const double scale = page.layoutScale();
    const double margin = page.screenMargin();
    return QRectF(rect.x() * scale + margin - 4.0, rect.y() * scale + margin - 4.0, rect.width() * scale + 8.0,
                  rect.height() * scale + 8.0)
        .toAlignedRect();
}

TEST(PlayheadRepaint, AMoveRepaintsOnlyTheOldAndNewStrips)
{
    guiApplication();
    RecordingPage page;
    page.musicFontFamily = musicFamily();
    page.zoom = 1.25;
    page.setScore(std::make_shared<const tesk::Score>(scoreOf({quarterBars(12)})));
    page.relayout(false);
    page.show();
    // Delivers the first paints now. They remain in the list, which is why the next check looks at
    // its last entry only.
    QApplication::processEvents();

    page.setPlaybackTick(960);
    QApplication::processEvents();
    ASSERT_FALSE(page.painted.empty());
    EXPECT_EQ(page.painted.back(), QRegion(page.rect())) << "starting playback repaints the whole page";

    // Must be read before the tick changes, since playheadRect tells only the present position.
    const QRectF before = page.playheadRect();
    page.painted.clear();
    page.setPlaybackTick(960 + 100);
    QApplication::processEvents();
    EXPECT_TRUE(page.painted.empty()) << "a move inside one beat leaves the playhead where it was";

    // The second beat of bar 3, counted from 0, at tick 13440: a different column, so the playhead
    // really moves.
    page.setPlaybackTick(960 + 3 * 3840 + 960);
    const QRectF after = page.playheadRect();
    QApplication::processEvents();
    // Both strips arrive in one event, because Qt merges the updates requested before events are
    // processed.
    ASSERT_EQ(page.painted.size(), 1u);
    const QRegion expected = QRegion(strip(page, before)) + QRegion(strip(page, after));
    // The painted area may be smaller than the padded strips but not reach outside them; the two
    // centres then show that neither strip was left out.
    EXPECT_TRUE(page.painted[0].subtracted(expected).isEmpty()) << "nothing outside the two strips";
    EXPECT_TRUE(page.painted[0].contains(strip(page, before).center()));
    EXPECT_TRUE(page.painted[0].contains(strip(page, after).center()));

    page.painted.clear();
    page.setPlaybackTick(-1);
    QApplication::processEvents();
    ASSERT_EQ(page.painted.size(), 1u);
    EXPECT_EQ(page.painted[0], QRegion(page.rect())) << "stopping repaints the whole page once";
}

TEST(CursorFollowsPlayback, TheCursorLandsOnTheBeatAtTheTick)
{
    TrackBuilder builder;
    // The first bar holds two voices, four quarters on string 2 against two halves on strings 5
    // and 4, so voice and string tell which beat was taken. The second bar is half filled, and the
    // third has a beat without notes.
    builder.bar(4, 4).beats(4, played(4, {tab(2, 1)}));
    builder.voice(1).beat(played(2, {tab(5, 3)})).beat(played(2, {tab(4, 2)}));
    builder.bar(4, 4).beat(played(2, {tab(1, 0)}));
    builder.bar(4, 4).beat(tesk::Beat{});
    auto page = laidOutPage({builder.build()});
    struct Case {
        const char* name;
        std::int64_t tick;
        int startVoice;
        int bar, voice, beat, string;
        bool hasStep;
    };
    // Tick 1960 falls within the quarter that starts at 1920, so the cursor is on beat 1. Tick
    // 7800 lies after the half note that ended at 6720, and the cursor stays on that note. A tick
    // before the first bar goes to the first beat.
    const Case cases[] = {
        {"before the first bar", 0, 0, 0, 0, 0, 2, true},
        {"both voices start here: the cursor keeps its voice", 960, 1, 0, 1, 0, 5, true},
        {"both voices start here, voice 1", 960, 0, 0, 0, 0, 2, true},
        {"between beats", 960 + 1000, 0, 0, 0, 1, 2, true},
        {"past the last beat of a half-filled bar", 960 + 3840 + 3000, 0, 1, 0, 0, 1, true},
        {"a bar of empty beats", 960 + 2 * 3840 + 10, 1, 2, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        // The page is shared by all cases, so the cursor is put back each time. The step flag
        // starts as true, so a false one must come from the move itself.
        page->cursorVoice = c.startVoice;
        page->cursorString = 2;
        page->cursorInNotation = true;
        page->cursorHasStep = true;
        page->moveCursorToTick(c.tick);
        EXPECT_EQ(page->cursorBar, c.bar) << c.name;
        EXPECT_EQ(page->cursorVoice, c.voice) << c.name;
        EXPECT_EQ(page->cursorBeat, c.beat) << c.name;
        // A beat without notes gives no string to land on, so the string is compared only where
        // there is a step.
        if (c.hasStep) {
            EXPECT_EQ(page->cursorString, c.string) << c.name;
        }
        EXPECT_EQ(page->cursorHasStep, c.hasStep) << c.name;
    }
}

TEST(GeometryQueries, BarRectAndWidgetRectsUseZoomAndMargin)
{
    auto page = laidOutPage({quarterBars(8)});
    page->zoom = 1.5;
    const double scale = page->layoutScale();
    // The margin grows with the zoom: 12 * 1.5 = 18 pixels.
    const double margin = 12.0 * 1.5;
    EXPECT_EQ(page->toWidgetRect(QRectF(10, 20, 30, 40)),
              QRectF(10 * scale + margin, 20 * scale + margin, 30 * scale, 40 * scale));

    const auto& boxes = page->measureRows[0];
    ASSERT_GE(boxes.size(), 2u);
    const ScorePage::BarSpan first = page->barRect(boxes[0].bar);
    EXPECT_TRUE(first.valid);
    // The lead-in is the width of the bar before in the same row. The first bar has none before it
    // and uses its own width.
    EXPECT_EQ(first.leadIn, static_cast<int>(std::lround(boxes[0].width * scale))) << "a row's first bar leads in by itself";
    const ScorePage::BarSpan second = page->barRect(boxes[1].bar);
    EXPECT_EQ(second.left, static_cast<int>(std::lround((page->systemLeft + boxes[1].x) * scale + margin)));
    EXPECT_EQ(second.leadIn, static_cast<int>(std::lround(boxes[0].width * scale)));
    const ScorePage::BarSpan outside = page->barRect(100);
    EXPECT_FALSE(outside.valid);
    EXPECT_EQ(outside.left + outside.right + outside.leadIn, 0);
    EXPECT_FALSE(page->barRect(-1).valid);

    page->verticalLayout = true;
    EXPECT_EQ(page->toWidgetRect(QRectF(10, 20, 30, 40)).topLeft(), QPointF(10 * scale, 20 * scale))
        << "no screen margin in the vertical layout";
}

}
