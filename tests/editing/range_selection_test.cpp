// The range selection kept on bars the score has once an edit took bars out: four 4/4 bars of quarters, starting at
// ticks 960, 4800, 8640 and 12480, the last ending at 16319.
#include "editing/range_selection.h"

#include "edit_host_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;

// The selection before the call, then what the call returns and leaves behind. Bars are 0-based,
// so 3 is the last one that exists, and tick 16320 is where a fifth would start.
struct FitCase {
    const char* name;
    bool active;
    bool wholeBars;
    bool keyboard;
    SelectionPoint anchor;
    SelectionPoint end;
    SelectionPoint origin;
    // what is left
    bool changed;
    bool activeAfter;
    bool keyboardAfter;
    SelectionPoint anchorAfter;
    SelectionPoint endAfter;
    SelectionPoint originAfter;
};

class FitSelection : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitSelection, LeavesNoSelectionOnBarsThatAreGone)
{
    const FitCase& c = GetParam();
    // The selection is written straight into the page, which is how it can point at bars 4 and 5
    // that this score does not have.
    RecordingHost host(quarterScore(4));
    ScorePage& page = host.page();
    page.selectionActive = c.active;
    page.wholeBarSelection = c.wholeBars;
    page.keyboardSelection = c.keyboard;
    page.selectionAnchor = c.anchor;
    page.selectionEnd = c.end;
    page.selectionOrigin = c.origin;
    // The return value tells whether anything was changed, the keyboard flag alone included.
    EXPECT_EQ(tesk::editing::fitSelectionToScore(page, *host.score), c.changed);
    EXPECT_EQ(page.selectionActive, c.activeAfter);
    EXPECT_EQ(page.keyboardSelection, c.keyboardAfter);
    // Once the selection is off, wholeBarSelection is left unchecked.
    if (c.activeAfter)
        EXPECT_TRUE(page.wholeBarSelection == c.wholeBars);
    EXPECT_EQ(page.selectionAnchor, c.anchorAfter);
    EXPECT_EQ(page.selectionEnd, c.endAfter);
    EXPECT_EQ(page.selectionOrigin, c.originAfter);
}

// Bar ranges are cut back: an end at bar 5, tick 23999, becomes bar 3, tick 16319, and an origin
// there moves with it. Beat ranges that reach past the end are turned off instead of cut. A
// selection turned off keeps its old positions. With nothing selected, only a keyboard origin on a
// missing bar matters, and it costs the keyboard flag so that no later key grows a range from
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitSelection,
    ::testing::Values(
        FitCase{"WholeBarsInsideStayAsTheyAre", true, true, true, {1, 4800}, {2, 12479}, {1, 4800},
                false, true, true, {1, 4800}, {2, 12479}, {1, 4800}},
        FitCase{"WholeBarsPastTheEndStopAtTheLastBar", true, true, true, {2, 8640}, {5, 23999}, {2, 8640},
                true, true, true, {2, 8640}, {3, 16319}, {2, 8640}},
        FitCase{"WholeBarsGrownLeftwardsStopAtTheLastBarOnTheOriginSide", true, true, true, {5, 23999}, {1, 4800},
                {5, 23999}, true, true, true, {3, 16319}, {1, 4800}, {3, 16319}},
        FitCase{"WholeBarsAllGoneAreTurnedOff", true, true, false, {4, 16320}, {5, 23999}, {4, 16320},
                true, false, false, {4, 16320}, {5, 23999}, {4, 16320}},
        FitCase{"BeatsReachingPastTheEndAreTurnedOff", true, false, true, {3, 13440}, {4, 17280}, {3, 13440},
                true, false, false, {3, 13440}, {4, 17280}, {3, 13440}},
        FitCase{"NothingSelectedKeepsItsAnchorsButGrowsNoMoreFromABarThatIsGone", false, true, true, {0, 960},
                {4, 20159}, {4, 20159}, true, false, false, {0, 960}, {4, 20159}, {4, 20159}},
        FitCase{"NothingSelectedFromTheMouseIsLeftAlone", false, true, false, {0, 960}, {4, 20159}, {0, 960},
                false, false, false, {0, 960}, {4, 20159}, {0, 960}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}
