#include "view/beat_texts.h"

#include "view_score_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::testing {
namespace {

using layout::TextSpan;

TEST(BeatTexts, TextsThatWouldRunIntoEachOtherAreSetOneUnderTheOther)
{
    // Texts 11 tall; a text needs 3 of room before the next one starts.
    struct Case {
        std::string name;
        std::vector<TextSpan> spans;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        {"apart, on one line", {{0, 40, 11}, {50, 90, 11}}, {0, 0}},
        {"closer than 3 apart, the second goes under", {{0, 40, 11}, {42, 90, 11}}, {0, 11}},
        {"a third clear of the first comes back up", {{0, 40, 11}, {30, 70, 11}, {60, 100, 11}}, {0, 11, 0}},
        {"a third meeting both takes a third line", {{0, 80, 11}, {30, 70, 11}, {60, 100, 11}}, {0, 11, 22}},
        {"a two-line text keeps the next under both its lines", {{0, 40, 22}, {20, 60, 11}}, {0, 22}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout::stackTexts(c.spans), c.offsets) << c.name;
}

TEST(BeatTexts, TextsThatMeetDirectlyOrThroughOthersMoveAsOneGroup)
{
    // A text needs 3 of room before the next one starts.
    struct Case {
        std::string name;
        std::vector<TextSpan> spans;
        std::vector<std::size_t> groups;
    };
    const Case cases[] = {
        {"apart, each its own", {{0, 40, 11}, {50, 90, 11}}, {0, 1}},
        {"a chain of meeting texts is one group", {{0, 40, 11}, {42, 90, 11}, {92, 130, 11}, {140, 160, 11}},
         {0, 0, 0, 3}},
        {"a long text joins the groups it spans", {{0, 20, 11}, {30, 50, 11}, {10, 60, 11}, {70, 90, 11}},
         {0, 0, 0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout::textGroups(c.spans), c.groups) << c.name;
}

TEST(BeatTexts, ASystemWritesATextEveryTrackCarriesOnceOverItsHighestStaff)
{
    Beat credit = played(4, {tab(1, 0)});
    credit.text = "Tab made by a friend";
    Beat other = played(4, {tab(1, 0)});
    other.text = "Use the bridge pickup";
    const Track first = TrackBuilder().bar().beat(credit).build();
    const Track second = TrackBuilder().bar().beat(credit).build();
    const Track third = TrackBuilder().bar().beat(other).build();
    const Score score = scoreOf({first, second, third});
    const std::vector<int> rows{0, 1, 2};
    const auto& beatOf = [&](int track) { return score.tracks[static_cast<std::size_t>(track)].measures[0].beats[0]; };
    EXPECT_FALSE(layout::textShownAbove(score, rows, 0, 0, 0, beatOf(0))) << "the top staff writes it";
    EXPECT_TRUE(layout::textShownAbove(score, rows, 0, 1, 0, beatOf(1))) << "the staff under it does not again";
    EXPECT_FALSE(layout::textShownAbove(score, rows, 0, 2, 0, beatOf(2))) << "other words stand where they are";
    EXPECT_FALSE(layout::textShownAbove(score, rows, 1, 1, 0, beatOf(1))) << "a new system writes it again";
}

}
}
