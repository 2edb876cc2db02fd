/*
 * Checks how a song's page setup in millimetres becomes page size, margins and scale in layout
 * units. Each case wraps a setup in a song object, runs pageGeometry and compares whole-number
 * results, including those for absent, mistyped and out-of-range values.
 */
#include "view/layout_page_setup.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;
using tesk::layout::pageGeometry;

Json songWithSetup(const Json& setup)
{
    return Json{{"pageSetup", setup}};
}

TEST(LayoutPageSetup, PageSizesAndMarginsInLayoutUnits)
{
    struct Case {
        const char* name;
        Json setup;
        double scale, width, height, left, right, top, bottom;
    };
    const Json a4 = {{"x", 210}, {"y", 297}};
    // The sizes match 96 units to the inch divided by the proportion, rounded last: 210 / 25.4 *
    // 96 = 793.7 gives 794, and at 1.5 it gives 529. A margin stops at 40 % of its page side, so
    // 100 mm on 210 becomes 84 mm, or 317 units, and 30 mm on a 50 mm page becomes 20 mm, or 76.
    const Case cases[] = {
        {"missing setup is A4", Json::object(), 1.0, 794, 1123, 38, 38, 57, 38},
        {"A4 proportion 1", {{"pageSize", a4}, {"scoreSizeProportion", 1.0}}, 1.0, 794, 1123, 38, 38, 57, 38},
        {"proportion 2 is used as 1.5", {{"pageSize", a4}, {"scoreSizeProportion", 2.0}}, 1.5, 529, 748, 25, 25, 38, 25},
        {"proportion 0.1 is used as 0.5", {{"pageSize", a4}, {"scoreSizeProportion", 0.1}}, 0.5, 1587, 2245, 76, 76, 113, 76},
        {"left margin of 100 mm is 84 mm", {{"pageSize", a4}, {"pageMargin", {{"left", 100}, {"right", -5}}}}, 1.0, 794,
         1123, 317, 0, 57, 38},
        {"zero page size is 50 mm with margins within it",
         {{"pageSize", {{"x", 0}, {"y", -10}}}, {"pageMargin", {{"left", 30}, {"top", 30}, {"bottom", 30}}}}, 1.0, 189,
         189, 76, 38, 76, 76},
        {"mistyped values take defaults", {{"pageSize", {{"x", "wide"}}}, {"scoreSizeProportion", "big"}}, 1.0, 794,
         1123, 38, 38, 57, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = pageGeometry(songWithSetup(c.setup));
        EXPECT_DOUBLE_EQ(page.pageScale, c.scale);
        EXPECT_DOUBLE_EQ(page.width, c.width);
        EXPECT_DOUBLE_EQ(page.height, c.height);
        EXPECT_DOUBLE_EQ(page.leftMargin, c.left);
        EXPECT_DOUBLE_EQ(page.rightMargin, c.right);
        EXPECT_DOUBLE_EQ(page.topMargin, c.top);
        EXPECT_DOUBLE_EQ(page.bottomMargin, c.bottom);
        EXPECT_LE(page.leftMargin + page.rightMargin, page.width);
    }
}

}
