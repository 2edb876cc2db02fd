/*
 * Checks the fixed zoom list, the lookup of direction signs by command id and the name of the
 * music font, each in a test of its own.
 */
#include "window/interface/interface_tables.h"

#include <gtest/gtest.h>

#include "tests/window/window_test_app.h"

namespace {

TEST(ZoomChoices, TensFromFiftyToThreeHundredPercent)
{
    const QStringList choices = tesk::zoomChoices();
    // From 50 to 300 in tens gives 250 / 10 + 1 = 26 entries, and index 5 is 50 + 5 * 10 = 100.
    ASSERT_EQ(choices.size(), 26);
    EXPECT_EQ(choices.first(), QStringLiteral("50%"));
    EXPECT_EQ(choices[5], QStringLiteral("100%"));
    EXPECT_EQ(choices.last(), QStringLiteral("300%"));
}

TEST(DirectionFind, ExactCommandIdsOnly)
{
    const tesk::directions::Sign* coda = tesk::directions::find("BarNotation_Coda");
    ASSERT_NE(coda, nullptr);
    EXPECT_EQ(coda->label, "Coda");
    EXPECT_TRUE(coda->isTarget);
    const tesk::directions::Sign* jump = tesk::directions::find("BarNotation_DaSegnoSegnoAlFine");
    ASSERT_NE(jump, nullptr);
    EXPECT_FALSE(jump->isTarget);
    EXPECT_EQ(tesk::directions::find("BarNotation_DoubleBar"), nullptr);
    // Neither a shortened nor a lengthened id may match.
    EXPECT_EQ(tesk::directions::find("BarNotation_Cod"), nullptr);
    EXPECT_EQ(tesk::directions::find("BarNotation_CodaX"), nullptr);
    EXPECT_EQ(tesk::directions::find(""), nullptr);
}

TEST(MusicFontFamily, LoadsTheAssetsFontOnce)
{
    // Qt can load fonts only once an application exists.
    tesk::testing::windowApplication();
    const QString family = tesk::bendNotation::family();
    EXPECT_FALSE(family.isEmpty());
    EXPECT_EQ(tesk::bendNotation::family(), family);
}

}
