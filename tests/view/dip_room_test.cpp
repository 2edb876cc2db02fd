// Where the label band of a row may take room over a dip of the row above: its marks where they are drawn.
#include "view/dip_room.h"

#include <gtest/gtest.h>

namespace tesk::testing {
namespace {

TEST(DipRoom, ASectionMarkerTakesTheBandWhereItIsDrawnSetLeftAtTheStavesEnd)
{
    // Bar 1 from 50 to 250, bar 2 from 250 to 290, where the staves end.
    Track track;
    track.measures.resize(2);
    std::vector<MeasureBox> boxes(2);
    boxes[0].bar = 0;
    boxes[0].width = 200;
    boxes[1].bar = 1;
    boxes[1].x = 200;
    boxes[1].width = 40;
    const double systemLeft = 50;

    track.measures[1].markerTitle = "A";
    const std::vector<layout::Span> fitting = layout::bandSpans(track, boxes, systemLeft, {}, true);
    ASSERT_EQ(fitting.size(), 1u);
    EXPECT_DOUBLE_EQ(fitting[0].first, 250) << "a marker that fits stands from its bar's start";

    track.measures[1].markerTitle = "Outro section, the last time round";
    const std::vector<layout::Span> wide = layout::bandSpans(track, boxes, systemLeft, {}, true);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NEAR(wide[0].second, 290, 1e-9) << "it ends where the staves end";
    EXPECT_LT(wide[0].first, 240) << "it reaches back over the bar before";
    // A dip over the end of the bar before stands under it.
    EXPECT_TRUE(layout::spansMeet({{240, 250}}, wide));
    // Without a marker where a system opens, nothing of it takes the band.
    EXPECT_TRUE(layout::bandSpans(track, boxes, systemLeft, {}, false).empty());
}

}
}
