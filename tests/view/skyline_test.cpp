// The skyline of a staff holds the highest ink over each stretch: a box over its width only, a sloping line at
// its own height along it, a curve at its outline rather than its box, and nothing outside the staff.
#include "view/skyline.h"

#include <QPainterPath>

#include <gtest/gtest.h>

namespace tesk::testing {
namespace {

using layout::Skyline;

// How high the ink reaches over [left, right], within a tolerance.
struct Case {
    const char* name;
    double left;
    double right;
    double top;
    double tolerance;
};

TEST(Skyline, HoldsTheHighestInkOverEachStretch)
{
    // A staff from 0 to 200 with nothing over it: 100 everywhere.
    Skyline skyline(0, 200, 100);
    skyline.raise(QRectF(10, 60, 10, 5));                 // a note head over [10, 20]
    skyline.raise(QLineF(40, 80, 60, 40), 0.5);           // a line rising from 80 to 40 over [40, 60]
    QPainterPath arc(QPointF(100, 90));                   // a tie from 100 to 180, highest at 70 in its middle
    arc.cubicTo(QPointF(120, 63.3), QPointF(160, 63.3), QPointF(180, 90));
    skyline.raise(arc.toSubpathPolygons(), 0.4);
    skyline.raise(QRectF(250, 10, 10, 10));               // beyond the staff: nothing there

    const Case cases[] = {
        {"nothing over the stretch: the floor", 0, 5, 100, 0},
        {"over the head", 12, 14, 60, 0},
        {"a stretch reaching the head", 0, 10, 60, 0},
        {"beside the head", 21, 38, 100, 0},
        {"the line's low end", 40, 40.9, 78, 2},
        {"the line's high end", 59.1, 60, 40, 1},
        {"the foot of the tie, not its top", 100, 101.5, 87, 2},
        {"the top of the tie", 138, 142, 69.6, 0.5},
        {"beyond the staff", 240, 270, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(skyline.top(c.left, c.right), c.top, c.tolerance) << c.name;
    EXPECT_TRUE(skyline.wouldRise(10, 30, 70)) << "ink up to 70 would rise over [21, 30]";
    EXPECT_FALSE(skyline.wouldRise(12, 14, 61)) << "ink up to 61 stays under the head";
}

TEST(Skyline, InkPiecesTellHowHighTheInkReachesOverASpanToAFractionOfAUnit)
{
    // A note head over [10, 16] at 60, a beam rising from 80 at x 20 to 70 at x 40, a curve from 100 to 140 highest
    // near 70 in its middle, and a line at 150 under the height kept.
    layout::InkPieces pieces(120);
    pieces.raise(QRectF(10, 60, 6, 5));
    pieces.raise(QLineF(20, 80, 40, 70), 1);
    QPainterPath arc(QPointF(100, 90));
    arc.cubicTo(QPointF(113, 63.3), QPointF(127, 63.3), QPointF(140, 90));
    pieces.raise(arc.toSubpathPolygons(), 0);
    pieces.raise(QLineF(0, 150, 200, 150), 0.5);
    const Case cases[] = {
        {"a span ending a quarter unit short of the head", 0, 9.75, 200, 0},
        {"a span reaching the head", 0, 10.25, 60, 0},
        {"the beam's low end, less its pen", 18.5, 19.5, 79, 0.01},
        {"the beam at 30", 29.5, 30, 74, 0.01},
        {"the top of the curve", 118, 122, 70, 0.2},
        {"the curve's foot", 100, 100.5, 89.3, 0.3},
        {"ink under the height kept is left out", 160, 170, 200, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pieces.top(c.left, c.right, 200), c.top, c.tolerance) << c.name;
}

}
}
