/*
 * Checks how mix changes are gathered from a score and what height the tempo row then needs above
 * a bar. Each test writes changes into the song's JSON, builds the score from it and passes it to
 * collectChanges, so all edits must come before build(). The sorted list feeds tempoRampEnds, and
 * both together feed tempoRowHeight, which answers for one track and one span of ticks. A quarter
 * is 960 ticks and the first bar starts at 960.
 */
#include "view/mix_changes.h"

#include "playback/test_score.h"

#include <gtest/gtest.h>

using tesk::Json;
using tesk::mixing::collectChanges;
using tesk::testing::TestScore;

namespace {

// Two tracks of four 4/4 bars (starts 960, 4800, 8640, 12480), four quarters in voice 1 of every bar.
TestScore fourBars()
{
    TestScore score(2, 4);
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 4; ++b)
            score.beats(t, b, 0, 4, 4);
    return score;
}

// Returns a reference into the song's own JSON, so that put changes the score itself and not a
// copy. All indices count from 0, the voice too.
Json& quarter(TestScore& score, int track, int bar, int index, int voice = 0)
{
    return score.song()["tracks"][track]["measures"][bar]["voices"][voice]["beats"][index];
}

void put(TestScore& score, int track, int bar, int index, Json change, int voice = 0)
{
    TestScore::setMixChange(quarter(score, track, bar, index, voice), std::move(change));
}

// A duration of 0 is a plain tempo that applies at once; a larger one makes a ramp of that many
// quarters.
Json tempo(double bpm, int duration = 0)
{
    return TestScore::mixChange({{"tempo", TestScore::mixItem(bpm, duration)}});
}

Json volume(bool allTracks)
{
    return TestScore::mixChange({{"volume", TestScore::mixItem(10, 0, allTracks)}});
}

}

// The changes are put in out of order, the second track first, so the expected order can only come
// from sorting. At tick 2880 both tracks have one, and the lower track index goes first.
TEST(MixChanges, ListedByTickWithEqualTicksInTrackOrder)
{
    TestScore source = fourBars();
    source.beats(1, 0, 1, 2, 2); // voice 2 of track 2, bar 0: halves at 960 and 2880
    put(source, 1, 0, 1, volume(false), 1);
    put(source, 0, 0, 2, volume(false));
    Json late = volume(false);
    late["_gpifOffset"] = 1200; // beat at 1920 + 1200 = 3120, after the change at 2880
    // A tempo an import keeps later inside the same beat, at 1920 + 1900 = 3820, stands on its own.
    late["_gpifLaterTempos"] = Json::array({Json{{"_gpifOffset", 1900}, {"tempo", TestScore::mixItem(75)}}});
    put(source, 0, 0, 1, late);
    const auto changes = collectChanges(source.build());
    ASSERT_EQ(changes.size(), 4u);
    struct Expected {
        int track;
        int voice;
        int beatIndex;
        std::int64_t tick;
    };
    // The last two come from the same beat, index 1 at 1920, and differ only in their offsets. The
    // sort therefore has to use the shifted ticks: by beat start, both would come before 2880.
    const Expected expected[] = {{0, 0, 2, 2880}, {1, 1, 1, 2880}, {0, 0, 1, 3120}, {0, 0, 1, 3820}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(changes[i].track, expected[i].track) << i;
        EXPECT_EQ(changes[i].bar, 0) << i;
        EXPECT_EQ(changes[i].voice, expected[i].voice) << i;
        EXPECT_EQ(changes[i].beatIndex, expected[i].beatIndex) << i;
        EXPECT_EQ(changes[i].tick, expected[i].tick) << i;
        EXPECT_TRUE(changes[i].change.is_object()) << i;
    }
    // The later tempo must not be folded into the volume change of its beat: that entry stays
    // without a tempo and the separate one carries the 75.
    EXPECT_FALSE(tesk::mixing::hasTempo(changes[2]));
    ASSERT_TRUE(tesk::mixing::hasTempo(changes[3]));
    EXPECT_EQ(changes[3].change["tempo"]["value"], 75);
}

// A fifth quarter in a full 4/4 bar would start at 960 + 4 * 960 = 4800, which is already the
// start of the next bar, so its change is dropped.
TEST(MixChanges, BeatPastTheEndOfAnOverfullBarIsNotListed)
{
    TestScore source = fourBars();
    TestScore::setMixChange(source.beat(0, 0, 0, 4), volume(false));
    EXPECT_TRUE(collectChanges(source.build()).empty());
}

TEST(MixChanges, TempoRowHeightsThroughRampsAndPlainTempos)
{
    TestScore source = fourBars();
    put(source, 0, 0, 2, tempo(140, 4)); // 2880, the ramp runs to 6720
    put(source, 1, 3, 0, tempo(90));     // 12480
    const tesk::Score score = source.build();
    const auto changes = collectChanges(score);
    const auto ends = tesk::mixing::tempoRampEnds(changes);
    // One entry for each change. The ramp ends at 2880 + 4 * 960 = 6720, and the plain tempo at
    // 12480 carries that end on instead of setting its own.
    ASSERT_EQ(ends, (std::vector<std::int64_t>{6720, 6720}));
    struct Case {
        const char* name;
        int bar;
        bool showsIcon;
        int height;
    };
    // Bar 1 covers 4800 to 8640 and the ramp runs to 6720, so it keeps the ramp's height of 29
    // without an icon. A plain tempo needs 16, on other tracks as well.
    const Case cases[] = {{"the ramp starts here", 0, true, 29},
                          {"the ramp still runs", 1, false, 29},
                          {"after the ramp", 2, false, 0},
                          {"plain tempo of another track", 3, true, 16}};
    for (const auto& c : cases) {
        const tesk::Measure& bar = score.tracks[0].measures[c.bar];
        // The end tick is exclusive: bar 2 ends at 12480, exactly where the plain tempo stands,
        // and still shows no icon.
        const auto [showsIcon, height] =
            tesk::mixing::tempoRowHeight(ends, changes, 0, bar.start, std::int64_t(bar.start) + bar.length);
        EXPECT_EQ(showsIcon, c.showsIcon) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
}

// The change sits on the second track. Its own row shows it either way, the first track's row only
// when it is meant for all tracks; the height stays 0, as a volume needs no tempo row.
TEST(MixChanges, VolumeIconAppearsOnOtherTracksOnlyForAllTracks)
{
    for (const bool allTracks : {false, true}) {
        TestScore source = fourBars();
        put(source, 1, 2, 0, volume(allTracks));
        const tesk::Score score = source.build();
        const auto changes = collectChanges(score);
        const auto ends = tesk::mixing::tempoRampEnds(changes);
        const tesk::Measure& bar = score.tracks[0].measures[2];
        const auto icon = [&](int track) {
            return tesk::mixing::tempoRowHeight(ends, changes, track, bar.start, std::int64_t(bar.start) + bar.length);
        };
        EXPECT_EQ(icon(1), std::make_pair(true, 0)) << allTracks;
        EXPECT_EQ(icon(0), std::make_pair(allTracks, 0)) << allTracks;
        EXPECT_EQ(tesk::mixing::affectsAllTracks(changes.at(0)), allTracks);
    }
}
