// Multitrack layout: bars of several tracks merged into shared boxes, the merged-box cache, and breaking.
#include "gui_test_main.h"
#include "view_score_builder.h"

#include "view/glyph_shapes.h"
#include "view/measure_width.h"
#include "view/system_break_multitrack.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::tab;
using testing::TrackBuilder;

BarSpacing handSpacing(double fixed, double contentStart, std::map<int, double> positions, double content)
{
    BarSpacing spacing;
    spacing.fixedWidth = fixed;
    spacing.contentStart = contentStart;
    spacing.positions = std::move(positions);
    spacing.contentWidth = content;
    return spacing;
}

SpacingCache cacheOf(std::vector<BarSpacing> bars, int progressive = 100)
{
    SpacingCache cache;
    cache.valid.assign(bars.size(), 1);
    cache.bars = std::move(bars);
    cache.progressive = progressive;
    return cache;
}

TEST(MultitrackMerge, MergedBarKeepsTheDensestTracksSpacing)
{
    const Score score = testing::scoreOf({TrackBuilder().bar().beat(played(1, {tab(1, 0)})).build(),
                                          TrackBuilder().bar().beats(8, played(8, {tab(1, 0)})).build()});
    const int s = score.tracks[0].measures[0].start;
    std::map<int, SpacingCache> caches;
    // A whole note: x interpolates from its only position to the end of its content at the bar end.
    caches[0] = cacheOf({handSpacing(35, 30, {{s, 0}}, 40)});
    caches[1] = cacheOf({handSpacing(25, 20, {{s, 0}, {s + 480, 10}, {s + 960, 30}}, 50)});
    const MeasureBox box = mergeBar(score, {0, 1}, caches, 0, 0);

    EXPECT_DOUBLE_EQ(box.contentStart, 30) << "the largest content start";
    ASSERT_EQ(box.positions.size(), 3u);
    EXPECT_DOUBLE_EQ(box.positions.at(s), 30);
    EXPECT_DOUBLE_EQ(box.positions.at(s + 480), 42) << "at least 12 apart";
    EXPECT_DOUBLE_EQ(box.positions.at(s + 960), 62) << "the eighth track's gap of 20";
    EXPECT_DOUBLE_EQ(box.contentEnd, 62 + 35) << "the whole note track's trailing room";
    EXPECT_DOUBLE_EQ(box.width, 97);
    EXPECT_EQ(box.endTick, s + 3840);
}

TEST(MultitrackMerge, EndRoomAndTupletsComeFromEveryTrack)
{
    TrackBuilder first;
    first.bar().beats(3, testing::tuplet(played(8, {tab(1, 0)}), 3, 2)).bar();
    TrackBuilder second;
    second.bar().beat(played(4, {tab(1, 0)})).bar();
    second.track().measures[0].hasDoubleBar = true;
    const Score score = testing::scoreOf({first.build(), second.build()});
    const int s = score.tracks[0].measures[0].start;
    std::map<int, SpacingCache> caches;
    caches[0] = cacheOf({handSpacing(20, 20, {{s, 0}, {s + 320, 20}, {s + 640, 30}}, 60), handSpacing(20, 20, {{s + 3840, 0}}, 20)});
    caches[1] = cacheOf({handSpacing(24, 20, {{s, 0}, {s + 960, 25}}, 40), handSpacing(20, 20, {{s + 3840, 0}}, 20)});
    const MeasureBox box = mergeBar(score, {0, 1}, caches, 0, 1);
    const auto& x = box.positions;
    EXPECT_DOUBLE_EQ(x.at(s + 320) - x.at(s), x.at(s + 640) - x.at(s + 320)) << "the triplet run is evened";
    EXPECT_DOUBLE_EQ(x.at(s + 960) - x.at(s + 640), x.at(s + 320) - x.at(s)) << "up to the beat after it";
    EXPECT_DOUBLE_EQ(box.width, box.contentEnd + 4) << "the double bar of the second track";
}

// A track whose first beat stands right of its content start (its graces moved left of a second beside a down
// stem, clear of the bar start) keeps that room in the shared bar: the first beat stands at the larger of what
// each track needs there, not at the largest content start alone, nor at the sum of the two.
TEST(MultitrackMerge, AFirstBeatSetRightOfItsContentStartKeepsItsRoom)
{
    const Score score = testing::scoreOf({TrackBuilder().bar().beat(played(1, {tab(1, 0)})).build(),
                                          TrackBuilder().bar().beat(played(1, {tab(1, 0)})).build()});
    const int s = score.tracks[0].measures[0].start;
    struct Case {
        const char* name;
        double otherStart;
        double contentStart, first, contentEnd;
    };
    // The graced track: content from 23, its whole note 9 further right, 38 of content and end room after it.
    // The other track: its whole note at its content start, 25 + 30 - start after it.
    const Case cases[] = {
        {"the graced track's first beat lies furthest right", 20, 23, 32, 32 + 38},
        {"another track's later content start holds the room already", 40, 40, 40, 40 + 38},
    };
    for (const Case& c : cases) {
        std::map<int, SpacingCache> caches;
        caches[0] = cacheOf({handSpacing(30, 23, {{s, 9}}, 40)});
        caches[1] = cacheOf({handSpacing(25, c.otherStart, {{s, 0}}, 30)});
        const MeasureBox box = mergeBar(score, {0, 1}, caches, 0, 0);
        EXPECT_DOUBLE_EQ(box.contentStart, c.contentStart) << c.name;
        EXPECT_DOUBLE_EQ(box.positions.at(s), c.first) << c.name;
        EXPECT_DOUBLE_EQ(box.contentEnd, c.contentEnd) << c.name;
    }
}

// Four bars on two tracks, every bar merging to a box 90 wide with 20 fixed.
struct FourBars {
    Score score = testing::scoreOf({TrackBuilder().bar().bar().bar().bar().build(),
                                    TrackBuilder().bar().bar().bar().bar().build()});
    std::map<int, SpacingCache> caches;
    FourBars()
    {
        for (int t : {0, 1}) {
            std::vector<BarSpacing> bars;
            for (const Measure& m : score.tracks[0].measures)
                bars.push_back(handSpacing(30, 20, {{m.start, 0}}, 60));
            caches[t] = cacheOf(std::move(bars), 0);
        }
    }
    MultitrackRequest request(int width) const
    {
        MultitrackRequest result;
        result.visibleTracks = {0, 1};
        result.availableWidth = width;
        result.musicFont = testing::musicFamily();
        result.progressive = 0;
        return result;
    }
};

TEST(MultitrackBreak, LaterSystemsOpenWithRoomForTheClefAndAreJustified)
{
    FourBars fixture;
    MergedSpacingCache merged;
    const SystemLayout layout = layoutMultitrackBars(fixture.score, fixture.request(200), &fixture.caches, &merged);
    ASSERT_EQ(layout.systems.size(), 2u);
    ASSERT_EQ(layout.systems[0].size(), 2u) << "two bars fit at 92 %, three do not";
    ASSERT_EQ(layout.systems[1].size(), 2u);
    const MeasureBox& firstOfSecond = layout.systems[1][0];
    EXPECT_DOUBLE_EQ(layout.systems[0][0].contentStart, 20);
    EXPECT_DOUBLE_EQ(firstOfSecond.contentStart, 42);
    EXPECT_DOUBLE_EQ(layout.systems[1][1].contentStart, 20);
    for (const auto& system : layout.systems)
        EXPECT_NEAR(system.back().x + system.back().width, 200, 1e-9)
            << "a full system is stretched, an overfull last one compressed";
    EXPECT_EQ(merged.boxes.size(), 4u);
    EXPECT_EQ(merged.visibleTracks, (std::vector<int>{0, 1}));
}

TEST(MultitrackBreak, LineBreaksOfTheCurrentTrackRule)
{
    struct Case {
        const char* name;
        int track;
        int bar;
        int lineBreak;
        int current;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"a forced break on the current track", 1, 0, 1, 1, {1, 2, 1}},
        {"a break on another track is ignored", 0, 0, 1, 1, {2, 2}},
        {"a prevented break keeps the next bar", 0, 1, 2, 0, {3, 1}},
    };
    for (const Case& c : cases) {
        FourBars fixture;
        fixture.score.tracks[static_cast<std::size_t>(c.track)].measures[static_cast<std::size_t>(c.bar)].lineBreak =
            c.lineBreak;
        MultitrackRequest request = fixture.request(200);
        request.currentTrack = c.current;
        const SystemLayout layout = layoutMultitrackBars(fixture.score, request, &fixture.caches, nullptr);
        std::vector<std::size_t> sizes;
        for (const auto& system : layout.systems)
            sizes.push_back(system.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

TEST(MultitrackBreak, HorizontalIsOneSystemAtNaturalWidth)
{
    FourBars fixture;
    MultitrackRequest request = fixture.request(unlimitedWidth);
    request.horizontal = true;
    const SystemLayout layout = layoutMultitrackBars(fixture.score, request, &fixture.caches, nullptr);
    ASSERT_EQ(layout.systems.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.width, 4 * 90);
}

TEST(MultitrackBreak, MergedBoxesAreRebuiltOnlyForRespacedBars)
{
    FourBars fixture;
    MergedSpacingCache merged;
    layoutMultitrackBars(fixture.score, fixture.request(200), &fixture.caches, &merged);
    // A stale merged box stays while every track's bar is valid, and is rebuilt once a track's flag is cleared.
    merged.boxes[2].width = 1;
    layoutMultitrackBars(fixture.score, fixture.request(200), &fixture.caches, &merged);
    EXPECT_DOUBLE_EQ(merged.boxes[2].width, 1);
    fixture.caches[1].valid[2] = 0;
    layoutMultitrackBars(fixture.score, fixture.request(200), &fixture.caches, &merged);
    EXPECT_GT(merged.boxes[2].width, 1);

    merged.boxes[0].width = 1;
    MultitrackRequest onlyFirst = fixture.request(200);
    onlyFirst.visibleTracks = {0};
    layoutMultitrackBars(fixture.score, onlyFirst, &fixture.caches, &merged);
    EXPECT_GT(merged.boxes[0].width, 1) << "other visible tracks rebuild every box";
}

TEST(MultitrackBreak, OnlyATrackThatWritesItsChordNamesSpacesItsBeatsForThem)
{
    // Eighth notes each named with a long chord: written over the beats, the names need more room than the notes.
    Beat named = played(8, {tab(1, 0)});
    named.chordName = "Cmaj7#11/G";
    const Score score = testing::scoreOf({TrackBuilder().bar().beats(8, named).build(),
                                          TrackBuilder().bar().beats(8, played(8, {tab(3, 2)})).build()});
    MultitrackRequest request;
    request.visibleTracks = {0, 1};
    request.availableWidth = 5000;
    request.musicFont = testing::musicFamily();
    const auto barWidth = [&](std::vector<bool> chordNames) {
        request.chordNames = std::move(chordNames);
        return layoutMultitrackBars(score, request, nullptr, nullptr).systems.at(0).at(0).width;
    };
    const double unnamed = barWidth({false, false});
    EXPECT_DOUBLE_EQ(barWidth({false, true}), unnamed) << "the second track has no chords to name";
    EXPECT_GT(barWidth({true, false}), unnamed + 8 * 20) << "each name needs more than its eighth";
}

// D4 and C4 sounding as whole notes, written D5 and C5 over the middle line: the stem would point down, so C5
// stands a whole head left of the column, and its grace note stands that much further left. On one track the
// first beat moves right by the head's width instead, so that the grace keeps clear of the bar start (content
// from 4 + 19, the grace's own room, in a bar without signatures; from the clef, time signature and bar start room
// in the first bar). Shown with a track of quarters, the shared bar keeps the same room.
TEST(MultitrackBreak, GracesBeforeASecondBesideADownStemKeepTheirRoomAfterTheBarStart)
{
    Note graced = tab(3, 5);
    graced.grace = GraceEffect{7, 95, 32, 0, false, false};
    const Beat second = played(1, {tab(2, 3), graced});
    const Score score = testing::scoreOf({TrackBuilder().bar().beat(second).bar().beat(second).build(),
                                          TrackBuilder().bar().beats(4, played(4, {tab(1, 0)}))
                                              .bar().beats(4, played(4, {tab(1, 0)}))
                                              .build()});
    const double whole = noteheadOutline(testing::musicFamily(), '=', false, 1).box.width();
    struct Case {
        const char* name;
        int bar;
        double contentStart;
    };
    const Case cases[] = {
        {"after the clef and time signature", 0, clefRoom + timeSignatureRoom + barStartRoom},
        {"in a bar without signatures", 1, 4 + 19},
    };
    MultitrackRequest request;
    request.visibleTracks = {0, 1};
    request.availableWidth = 5000;
    request.musicFont = testing::musicFamily();
    const SystemLayout shared = layoutMultitrackBars(score, request, nullptr, nullptr);
    TrackBarsRequest alone;
    alone.availableWidth = 5000;
    alone.spacing.musicFont = testing::musicFamily();
    const SystemLayout single = layoutTrackBars(score.tracks[0], alone, nullptr);
    ASSERT_EQ(shared.systems.size(), 1u);
    ASSERT_EQ(single.systems.size(), 1u);
    for (const Case& c : cases) {
        const int start = score.tracks[0].measures[static_cast<std::size_t>(c.bar)].start;
        const MeasureBox& box = shared.systems[0].at(static_cast<std::size_t>(c.bar));
        EXPECT_NEAR(box.contentStart, c.contentStart, 1e-6) << c.name;
        EXPECT_NEAR(box.positions.at(start), c.contentStart + whole, 1e-6) << c.name;
        EXPECT_NEAR(single.systems[0].at(static_cast<std::size_t>(c.bar)).positions.at(start), c.contentStart + whole,
                    1e-6)
            << c.name << ", one track";
    }
}

TEST(MultitrackBreak, RealTracksLayOutWithoutCaches)
{
    const Score score = testing::scoreOf(
        {TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).bar().beat(played(1, {tab(2, 3)})).build(),
         TrackBuilder().bar().beats(8, played(8, {tab(3, 2)})).bar().beats(16, played(16, {tab(1, 5)})).build()});
    MultitrackRequest request;
    request.visibleTracks = {0, 1, 7};
    request.availableWidth = 600;
    request.musicFont = testing::musicFamily();
    const SystemLayout layout = layoutMultitrackBars(score, request, nullptr, nullptr);
    ASSERT_EQ(layout.systems.size(), 1u);
    EXPECT_EQ(layout.systems[0].size(), 2u);
    EXPECT_EQ(layout.systems[0][0].positions.size(), 8u) << "the union of both tracks' beats";
}

}
}
