/*
 * Tests the arithmetic behind zooming with the wheel, on plain numbers without a window: which
 * list entry a step reaches, and which scroll position then centres the cursor.
 */
#include <gtest/gtest.h>

#include "window/navigation/score_view_wiring.h"

namespace {

TEST(ZoomSteps, AWheelStepMovesAlongTheZoomListAndStopsAtItsEnds)
{
    // The sum is held within the list: 5 + 40 becomes 7, the last of eight entries.
    const struct {
        const char* name;
        int current;
        int steps;
        int count;
        int expected;
    } cases[] = {
        {"one step in", 3, 1, 8, 4},
        {"one step out", 3, -1, 8, 2},
        {"several steps at once", 2, 3, 8, 5},
        {"at the last entry", 7, 1, 8, 7},
        {"at the first entry", 0, -2, 8, 0},
        {"past the end is the last entry", 5, 40, 8, 7},
        {"an empty list keeps the index", 0, 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::scoreView::zoomStepIndex(c.current, c.steps, c.count), c.expected) << c.name;
}

TEST(ZoomSteps, AWheelZoomCentresTheCursorBoxInTheViewport)
{
    // The expected point is the scaled corner plus the margin plus half the scaled box, less half
    // the viewport: 100 + 12 + 5 - 200 = -83. Negative results stay, as clamping is left to the
    // caller. In the third case 75 + 22.5 - 200 = -102.5 becomes -103.
    const struct {
        const char* name;
        QRectF cursor;
        double scale;
        double margin;
        QSize viewport;
        std::optional<QPoint> expected;
    } cases[] = {
        {"page layout at 100 %", {100, 200, 10, 40}, 1.0, 12.0, {400, 300}, QPoint(100 + 12 + 5 - 200, 200 + 12 + 20 - 150)},
        {"doubled scale", {100, 200, 10, 40}, 2.0, 24.0, {400, 300}, QPoint(200 + 24 + 10 - 200, 400 + 24 + 40 - 150)},
        {"screen layouts have no margin", {300, 50, 8, 30}, 1.5, 0.0, {600, 400}, QPoint(450 + 6 - 300, -103)},
        {"half a pixel rounds away from zero", {0, 0, 1, 1}, 1.0, 0.0, {0, 0}, QPoint(1, 1)},
        {"a box without width centres nothing", {100, 200, 0, 40}, 1.0, 12.0, {400, 300}, std::nullopt},
        {"a box without height centres nothing", {100, 200, 10, 0}, 1.0, 12.0, {400, 300}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::scoreView::centredScroll(c.cursor, c.scale, c.margin, c.viewport), c.expected) << c.name;
}

}
