/*
 * Checks the small calculations behind the score view's layout, panes, scrolling, zoom and fret
 * list by passing plain values and comparing results, without building a window or loading a
 * score. The tests share no state and can run in any order. Where a test walks a table of cases, a
 * failed EXPECT prints the row's name or input and the loop goes on to the next row.
 */
#include <gtest/gtest.h>

#include "window/navigation/score_view_wiring.h"
#include "window/interface/view_preferences.h"

namespace {

namespace vp = tesk::viewPreferences;

TEST(LayoutModes, EachLayoutSetsItsFlagsAndChecksItsAction)
{
    // PianoRoll sets paged as well as its own flag. Scroll gives the same flags and action as
    // Parchment.
    const struct {
        const char* layout;
        bool paged, vertical, horizontal, pianoRoll;
        const char* action;
    } cases[] = {
        {"Page", true, false, false, false, "View_PageMode"},
        {"Parchment", false, false, false, false, "View_ContinuousPageMode"},
        {"Vertical", false, true, false, false, "View_VerticalScreenMode"},
        {"Horizontal", false, false, true, false, "View_HorizontalScreenMode"},
        {"PianoRoll", true, false, false, true, "View_PianoRoll"},
        {"Scroll", false, false, false, false, "View_ContinuousPageMode"},
    };
    for (const auto& c : cases) {
        const vp::LayoutMode mode = vp::layoutMode(QLatin1String(c.layout));
        EXPECT_EQ(mode.paged, c.paged) << c.layout;
        EXPECT_EQ(mode.vertical, c.vertical) << c.layout;
        EXPECT_EQ(mode.horizontal, c.horizontal) << c.layout;
        EXPECT_EQ(mode.pianoRoll, c.pianoRoll) << c.layout;
        // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(mode.action, c.action) << c.layout;
    }
}

TEST(ViewPreferences, IconSizesTextsAndAppearance)
{
    EXPECT_EQ(vp::toolbarIconSize(16), QSize(20, 20));
    EXPECT_EQ(vp::toolbarIconSize(20), QSize(25, 25));
    // A quarter more than 25 is 31.25, so rounding to the nearest pixel would give 31 and fail
    // here.
    EXPECT_EQ(vp::toolbarIconSize(25), QSize(32, 32));
    // The first argument picks the staff, the second tells whether it is showing now; the text
    // offers the opposite.
    EXPECT_EQ(vp::notationActionText(true, false), QStringLiteral("Show Standard Notation"));
    EXPECT_EQ(vp::notationActionText(false, true), QStringLiteral("Hide Tab"));
    EXPECT_TRUE(vp::darkAppearance(QStringLiteral("Dark"), false));
    // The second argument decides only under System; Dark and Light override it.
    EXPECT_TRUE(vp::darkAppearance(QStringLiteral("System"), true));
    EXPECT_FALSE(vp::darkAppearance(QStringLiteral("System"), false));
    EXPECT_FALSE(vp::darkAppearance(QStringLiteral("Light"), true));
}

TEST(LowerPane, KeepsRoomForTheScoreAbove)
{
    // The score keeps 180 pixels: 500 - 5 - 180 = 315 caps the wanted 1000.
    EXPECT_EQ(vp::lowerPaneHeight(500, 5, 1000), 315);
    EXPECT_EQ(vp::lowerPaneHeight(500, 5, 100), 100);
    // 150 - 8 - 180 is negative, so the height stops at 1.
    EXPECT_EQ(vp::lowerPaneHeight(150, 8, 100), 1);
}

TEST(LowerPane, TheWindowsOwnFittingLeavesTheScoreThreeQuartersOfItsRoom)
{
    // The lower pane gets at most a quarter of what handle and chrome leave: (680 - 8 - 110) / 4
    // gives 140. In the fourth row the quarter would be 53, but 220 - 8 - 180 = 32 is tighter.
    const struct {
        const char* name;
        int splitter;
        int chrome;
        int wanted;
        int lower;
    } cases[] = {
        {"eleven tracks on a laptop", 680, 110, 300, 140},
        {"three tracks fit in their share", 680, 110, 100, 100},
        {"a tall window", 1000, 110, 300, 220},
        {"the fixed limit is tighter", 220, 0, 300, 32},
        {"toolbars take everything", 200, 400, 100, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vp::defaultLowerPaneHeight(c.splitter, 8, c.chrome, c.wanted), c.lower) << c.name;
}

TEST(ZoomScroll, TheSamePlaceStaysInViewWhenTheScaleDoubles)
{
    EXPECT_EQ(vp::keptScrollValue(300, 1.0, 2.0), 600);
    // 2.5 rounds up to 3.
    EXPECT_EQ(vp::keptScrollValue(5, 2.0, 1.0), 3);
    // An old scale of zero gives no ratio, so the value stays.
    EXPECT_EQ(vp::keptScrollValue(300, 0.0, 2.0), 300);
}

TEST(DragAutoScroll, StepsGrowTowardsAndBeyondTheEdges)
{
    // Positions 14 to 985 of 1000 are still. Outside them the step starts at 2, grows with
    // distance and stops at 36 either way.
    const struct {
        int position;
        int step;
    } cases[] = {{500, 0}, {14, 0}, {13, -2}, {0, -9}, {-100, -36}, {985, 0}, {986, 2}, {990, 4}, {2000, 36}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::scoreView::autoScrollStep(c.position, 1000), c.step) << c.position;
}

TEST(ZoomSteps, StayInsideTheList)
{
    EXPECT_EQ(tesk::scoreView::zoomStepIndex(3, 1, 10), 4);
    EXPECT_EQ(tesk::scoreView::zoomStepIndex(9, 1, 10), 9);
    // A jump of several steps past the start is clamped too.
    EXPECT_EQ(tesk::scoreView::zoomStepIndex(1, -5, 10), 0);
}

TEST(ContextFrets, CountsLimitsAndPitches)
{
    // Fret 0 counts, hence 25 entries for 24 frets; the list ends at fret 30, and a negative count
    // still leaves fret 0.
    EXPECT_EQ(tesk::scoreView::contextFrets(24, 0, 64, false).size(), 25u);
    EXPECT_EQ(tesk::scoreView::contextFrets(40, 0, 64, false).size(), 31u);
    EXPECT_EQ(tesk::scoreView::contextFrets(-1, 0, 64, false).size(), 1u);
    // A fret sounds the open string plus the larger of fret and capo.
    const auto high = tesk::scoreView::contextFrets(24, 2, 110, false);
    EXPECT_TRUE(high[17].enabled);   // 110 + 17 = 127
    EXPECT_FALSE(high[18].enabled);  // 128
    const auto capoed = tesk::scoreView::contextFrets(24, 10, 120, false);
    EXPECT_FALSE(capoed[0].enabled);  // under the capo the string sounds 130
    // The capo is not added to the fret: 120 + 7, not 120 + 5 + 7.
    EXPECT_TRUE(tesk::scoreView::contextFrets(24, 5, 120, false)[7].enabled);  // 127
    // Pitch 40 is within range, so it is the last argument that disables the fret.
    EXPECT_FALSE(tesk::scoreView::contextFrets(24, 0, 40, true)[0].enabled);
}

}
