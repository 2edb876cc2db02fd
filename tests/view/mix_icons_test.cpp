/*
 * Checks where the icons of mix changes stand above the staves. beatX turns a tick into an x from
 * the columns of a bar's box; layoutMixIcons centres an icon there for each change that its row's
 * track shows, then moves icons apart and keeps them within the staves. The tests hand in boxes
 * and changes made by hand, so every expected x can be worked out from round numbers. A row only
 * points at its boxes, so the vector has to outlive the layout call.
 */
#include "view/mix_icons.h"

#include "view/view_score_builder.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;
using tesk::mixing::MarkRow;
using tesk::mixing::MixChange;
using namespace tesk::testing;

// Two 4/4 bars of quarters on each of two tracks.
tesk::Score twoTracks()
{
    TrackBuilder first;
    first.bar().beats(4, played(4, {tab(1, 0)})).bar().beats(4, played(4, {tab(1, 0)}));
    first.track().name = "Lead";
    TrackBuilder second;
    second.bar().beats(4, played(4, {tab(1, 0)})).bar().beats(4, played(4, {tab(1, 0)}));
    second.track().name = "Bass";
    return scoreOf({first.build(), second.build()});
}

// Bar 0 (ticks 960..4800) with a column every quarter, 40 units apart from x 20.
MeasureBox quarterBox(int bar = 0, double x = 0.0)
{
    MeasureBox box;
    box.bar = bar;
    box.x = x;
    box.contentStart = 20.0;
    const int start = 960 + bar * 3840;
    for (int i = 0; i < 4; ++i)
        box.positions[start + i * 960] = 20.0 + 40.0 * i;
    box.contentEnd = 180.0;
    box.endTick = start + 3840;
    box.width = 190.0;
    return box;
}

// Fills only the fields these tests need; voice and beat index keep their defaults.
MixChange change(int track, int bar, std::int64_t tick, Json body)
{
    MixChange c;
    c.track = track;
    c.bar = bar;
    c.tick = tick;
    c.change = std::move(body);
    return c;
}

// The result is the left edge of the staves, plus the bar's x, plus the place within the bar. Tick
// 1440 lies half way between the columns at 20 and 60, so 50 + 100 + 40 = 190. After the last
// column, the bar's end tick at contentEnd serves as the next one.
TEST(MixIcons, BeatXFindsColumnsAndInterpolatesBetweenThem)
{
    const MeasureBox box = quarterBox(0, 100.0);
    struct Case {
        const char* name;
        std::int64_t tick;
        double x;
    };
    const Case cases[] = {
        {"a beat start", 1920, 50 + 100 + 60},
        {"half way between two beats", 1440, 50 + 100 + 40},
        {"after the last beat, towards the bar end", 4320, 50 + 100 + 160},
        {"the bar end", 4800, 50 + 100 + 180},
        {"past the bar end is clamped", 9000, 50 + 100 + 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(tesk::mixing::beatX(box, 960, c.tick, 50.0), c.x);
    }
    // A bar with no column at its first tick: the bar start, 960 at x 20, takes the missing
    // column's place, so tick 1440 gives the same x as before.
    MeasureBox late = box;
    late.positions.erase(960);
    EXPECT_DOUBLE_EQ(tesk::mixing::beatX(late, 960, 1440, 50.0), 50 + 100 + 40); // from the bar start at contentStart
}

TEST(MixIcons, ChangesOnOneBeatStandSideBySide)
{
    const tesk::Score score = twoTracks();
    const std::vector<MeasureBox> boxes{quarterBox()};
    const Json volume = {{"volume", {{"value", 10}}}};
    const std::vector<MixChange> changes{change(0, 0, 1920, volume), change(0, 0, 1920, volume),
                                         change(0, 0, 1920, volume)};
    // The row is for track 0, with its icons at y 300 on page 2; the 50 is the left edge of the
    // staves.
    const auto icons = tesk::mixing::layoutMixIcons(score, changes, {MarkRow{0, &boxes, 0, 300, 2}}, 50.0);
    ASSERT_EQ(icons.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // The first icon is centred on its beat, half of its 14 width to the left: 50 + 60 - 7 =
        // 103. The others follow at 121 and 139, which leaves 4 between neighbours.
        EXPECT_DOUBLE_EQ(icons[k].rect.x(), 50 + 60 - 7 + 18 * k);
        EXPECT_DOUBLE_EQ(icons[k].rect.y(), 300);
        EXPECT_EQ(icons[k].rect.size(), QSizeF(14, 14));
        EXPECT_EQ(icons[k].page, 2);
        EXPECT_EQ(icons[k].trackName, "Lead");
    }
}

TEST(MixIcons, ChangesAFewTicksApartStandSideBySideToo)
{
    const tesk::Score score = twoTracks();
    // The bar wide enough for the three icons to stand inside it.
    std::vector<MeasureBox> boxes{quarterBox()};
    // The third icon ends at 189 + 14 = 203. With the usual width of 190 the row would be pushed
    // left, and the spacing could not be checked on its own.
    boxes.back().width = 210.0;
    const Json tempo = {{"tempo", {{"value", 70}}}};
    // After the last beat the bar's x runs from 140 at tick 3840 to 180 at its end, 4800: changes at 4320, 4400
    // and 4480 fall at x 160, 163.3 and 166.7, closer than an icon is wide. Each stands 18 right of the one before.
    const std::vector<MixChange> changes{change(0, 0, 4320, tempo), change(0, 0, 4400, tempo),
                                         change(0, 0, 4480, tempo)};
    const auto icons = tesk::mixing::layoutMixIcons(score, changes, {MarkRow{0, &boxes, 0, 300, 0}}, 0.0);
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_DOUBLE_EQ(icons[0].rect.x(), 160 - 7);
    // Centred on its own tick this icon would start at about 156.3 and overlap the first, which
    // ends at 167, so it moves on to 171.
    EXPECT_DOUBLE_EQ(icons[1].rect.x(), 160 - 7 + 18);
    EXPECT_DOUBLE_EQ(icons[2].rect.x(), 160 - 7 + 36);
}

TEST(MixIcons, AnIconThatWouldRunPastTheStavesEndsWhereTheyEndAndItsNeighboursMakeWay)
{
    const tesk::Score score = twoTracks();
    // The staves end at 190; the bar's end, tick 4800, is at x 186, its last beat, 3840, at 140.
    std::vector<MeasureBox> boxes{quarterBox()};
    // An icon centred on 186 would reach from 179 to 193, past the staves' end at 190, so it is
    // moved back to start at 176.
    boxes.back().contentEnd = 186.0;
    const Json volume = {{"volume", {{"value", 10}}}};
    struct Case {
        const char* name;
        std::vector<MixChange> changes;
        std::vector<double> xs;
    };
    // Room is made from right to left, and only as far as needed. In the last case the icons start
    // at 133 and 176, 43 apart, so the first has no reason to move.
    const Case cases[] = {
        {"a change at the very end of the bar", {change(0, 0, 4800, volume)}, {190 - 14}},
        {"two there: the first makes way, 18 left of the second",
         {change(0, 0, 4800, volume), change(0, 0, 4800, volume)},
         {190 - 14 - 18, 190 - 14}},
        {"one on the last beat, far enough left, keeps its place",
         {change(0, 0, 3840, volume), change(0, 0, 4800, volume)},
         {140 - 7, 190 - 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto icons = tesk::mixing::layoutMixIcons(score, c.changes, {MarkRow{0, &boxes, 0, 300, 0}}, 0.0);
        ASSERT_EQ(icons.size(), c.xs.size());
        for (std::size_t k = 0; k < c.xs.size(); ++k)
            EXPECT_DOUBLE_EQ(icons[k].rect.x(), c.xs[k]) << k;
    }
}

TEST(MixIcons, InARowTooShortForItsIconsSideBySideTheyTakeTurnsOverTwoLinesInTheOrderOfTheChanges)
{
    const tesk::Score score = twoTracks();
    // The staves run from 0 to 190: ten icons 14 wide, 18 apart, fit there (176), eleven do not. Eleven changes at
    // the very end of the bar take turns over two lines, ending at the staves' end: each starts 4 right of the one
    // before it and 18 right of the one before it on its line.
    std::vector<MeasureBox> boxes{quarterBox()};
    boxes.back().contentEnd = 186.0;
    const Json volume = {{"volume", {{"value", 10}}}};
    // Eleven side by side would need 10 * 18 + 14 = 194, just more than the 190 there are.
    const std::vector<MixChange> changes(11, change(0, 0, 4800, volume));
    const auto icons = tesk::mixing::layoutMixIcons(score, changes, {MarkRow{0, &boxes, 0, 300, 0}}, 0.0);
    ASSERT_EQ(icons.size(), 11u);
    const double xs[] = {86, 100, 104, 118, 122, 136, 140, 154, 158, 172, 176};
    for (std::size_t k = 0; k < 11; ++k) {
        EXPECT_DOUBLE_EQ(icons[k].rect.x(), xs[k]) << k;
        EXPECT_EQ(icons[k].level, static_cast<int>(k % 2)) << k;
    }
}

// The change belongs to track 1 and the row to track 0. A volume needs its allTracks flag to show
// there; a tempo shows without one.
TEST(MixIcons, ChangesForAllTracksAlsoShowOnOtherTracks)
{
    const tesk::Score score = twoTracks();
    const std::vector<MeasureBox> boxes{quarterBox()};
    struct Case {
        const char* name;
        Json body;
        std::size_t iconsOnTrackOne;
    };
    const Case cases[] = {
        {"volume for all tracks", {{"volume", {{"value", 10}, {"allTracks", true}}}}, 1},
        {"volume for its own track", {{"volume", {{"value", 10}}}}, 0},
        {"a tempo always", {{"tempo", {{"value", 90}}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto icons =
            tesk::mixing::layoutMixIcons(score, {change(1, 0, 960, c.body)}, {MarkRow{0, &boxes, 0, 0, 0}}, 0.0);
        ASSERT_EQ(icons.size(), c.iconsOnTrackOne);
        // An icon shown on another track still names the track its change belongs to, not the row
        // it stands in.
        if (!icons.empty()) {
            EXPECT_TRUE(icons[0].fromOtherTrack);
            EXPECT_EQ(icons[0].track, 1);
            EXPECT_EQ(icons[0].trackName, "Bass");
        }
    }
}

TEST(MixIcons, OwnChangesComeBeforeOtherTracksOnTheSameBeat)
{
    const tesk::Score score = twoTracks();
    const std::vector<MeasureBox> boxes{quarterBox()};
    // The other track's tempo is listed first on purpose: the layout has to put the row's own
    // volume before it, at 20 - 7 = 13, with the tempo 18 further right.
    const std::vector<MixChange> changes{change(1, 0, 960, {{"tempo", {{"value", 90}}}}),
                                         change(0, 0, 960, {{"volume", {{"value", 3}}}})};
    const auto icons = tesk::mixing::layoutMixIcons(score, changes, {MarkRow{0, &boxes, 0, 0, 0}}, 0.0);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_FALSE(icons[0].fromOtherTrack);
    EXPECT_DOUBLE_EQ(icons[0].rect.x(), 13.0);
    EXPECT_TRUE(icons[1].fromOtherTrack);
    EXPECT_DOUBLE_EQ(icons[1].rect.x(), 31.0);
}

}
