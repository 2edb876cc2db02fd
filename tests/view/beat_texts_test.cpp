#include "view/beat_texts.h"

#include "view_score_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::testing {
namespace {

// The texts of the first bar of `track`, four quarters whose columns stand at 20, 60, 100 and 140 of a box 190 wide,
// in a row whose staves run from 50 to 240.
std::vector<layout::PlacedText> placedOverOneBar(const Score& score, const Track& track)
{
    MeasureBox box;
    box.bar = 0;
    box.width = 190;
    for (int i = 0; i < 4; ++i)
        box.positions[track.measures[0].beats[static_cast<std::size_t>(i)].start] = 20.0 + 40.0 * i;
    const std::vector<int> rows{0};
    return layout::placeRowTexts({&score, &rows, 0, 0, 0, 50.0}, std::vector<MeasureBox>{box});
}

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

TEST(BeatTexts, ATextThatWouldRunPastTheStavesEndsWhereTheyEndAndATextItThenMeetsStandsUnderIt)
{
    // One bar of quarters whose columns stand at 20, 60, 100 and 140 of a box 190 wide: the staves run from 50 to
    // 240, and a text starts 3 left of its beat's column.
    Beat first = played(4, {tab(1, 0)});
    first.text = "A.H.";
    Beat third = played(4, {tab(1, 0)});
    third.text = "let ring";
    Beat last = played(4, {tab(1, 0)});
    last.text = "Whammy Down and up again";
    const Track track = TrackBuilder().bar().beat(first).beat(played(4, {tab(1, 0)})).beat(third).beat(last).build();
    const Score score = scoreOf({track});
    const std::vector<layout::PlacedText> texts = placedOverOneBar(score, track);
    const double width = layout::beatTextWidth(last);
    ASSERT_GT(width, 110.0) << "the last text is longer than the room after its beat";
    // Left to right as they are written: the last text now starts before the third.
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(texts[0].beat->text, first.text);
    ASSERT_EQ(texts[1].beat->text, last.text);
    ASSERT_EQ(texts[2].beat->text, third.text);
    EXPECT_DOUBLE_EQ(texts[0].left, 50 + 20 - 3) << "a text inside the staves keeps its beat";
    EXPECT_DOUBLE_EQ(texts[0].offset, 0);
    EXPECT_DOUBLE_EQ(texts[1].right, 240) << "the last ends where the staves end";
    EXPECT_DOUBLE_EQ(texts[1].left, 240 - width);
    EXPECT_DOUBLE_EQ(texts[1].offset, 0);
    EXPECT_DOUBLE_EQ(texts[2].left, 50 + 100 - 3) << "the text it now meets keeps its beat";
    EXPECT_DOUBLE_EQ(texts[2].offset, layout::beatTextHeight(last)) << "and stands under it";
}

TEST(BeatTexts, ATextWiderThanTheWholeStavesStartsWhereTheyStart)
{
    // One bar of quarters whose columns stand at 20, 60, 100 and 140 of a box 190 wide: the staves run from 50 to
    // 240. A text on the last beat longer than all of them starts at their start and runs past their end.
    Beat last = played(4, {tab(1, 0)});
    last.text = "Whammy down and up again, then down and up again and let the strings ring";
    const Track track = TrackBuilder()
                            .bar()
                            .beat(played(4, {tab(1, 0)}))
                            .beat(played(4, {tab(1, 0)}))
                            .beat(played(4, {tab(1, 0)}))
                            .beat(last)
                            .build();
    const Score score = scoreOf({track});
    const std::vector<layout::PlacedText> texts = placedOverOneBar(score, track);
    ASSERT_GT(layout::beatTextWidth(last), 190.0) << "the text is wider than the staves";
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].left, 50);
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
