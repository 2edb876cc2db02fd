/*
 * Checks how mix changes written on beats become lanes over time: one set per track for volume,
 * balance and the like, and one shared lane for tempo. A test takes a small score, puts changes on
 * chosen quarters, builds the automation and asks for values around the tick of the change.
 * Changes must be in place before build() is called. Ticks run at 960 to the quarter and start at
 * 960, so bar 1 begins at 4800 and the score ends at 8640.
 */
#include "playback/mix_automation.h"

#include "playback/test_score.h"

#include <gtest/gtest.h>

#include <map>

using tesk::Json;
using tesk::mixing::LaneKey;
using tesk::testing::TestScore;

namespace {

// Two tracks, two bars of four quarters each; bar 0 starts at 960, its beats at 960, 1920, 2880, 3840.
TestScore twoTracks()
{
    TestScore score(2, 2);
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
            score.beats(t, b, 0, 4, 4);
    return score;
}

// Returns a reference into the score's own document, so a change set through it is part of the
// next build(). Indices count from 0, and voice 0 is meant.
Json& quarter(TestScore& score, int track, int bar, int index)
{
    return score.song()["tracks"][track]["measures"][bar]["voices"][0]["beats"][index];
}

}

TEST(MixAutomation, WithoutChangesEveryLaneHoldsTheChannelValues)
{
    TestScore source = twoTracks();
    // A missing value and an untouched one differ: without the key the volume is 100, while the
    // test score's own channels carry 104.
    source.channel(0).erase("volume");
    source.channel(0).erase("balance");
    source.channel(1)["reverb"] = 40;
    const auto automation = tesk::buildMixAutomation(source.build());
    ASSERT_EQ(automation.tracks.size(), 2u);
    struct Case {
        const char* name;
        int track;
        LaneKey key;
        double value;
    };
    const Case cases[] = {{"volume default", 0, LaneKey::Volume, 100},      {"balance default", 0, LaneKey::Balance, 64},
                          {"instrument", 0, LaneKey::Instrument, 30},       {"channel volume", 1, LaneKey::Volume, 104},
                          {"channel reverb", 1, LaneKey::Reverb, 40},       {"chorus default", 1, LaneKey::Chorus, 0}};
    for (const auto& c : cases)
        for (std::int64_t tick : {0, 2000, 900000})
            EXPECT_EQ(automation.tracks[c.track][c.key].valueAt(tick), c.value) << c.name << " at " << tick;
    EXPECT_EQ(automation.tempo.valueAt(5000), 120.0);
    EXPECT_EQ(automation.tempo.changes.size(), automation.tempo.segments.size());
}

TEST(MixAutomation, VolumeItemsAreScaledByEightAndClamped)
{
    struct Case {
        const char* name;
        double item;
        double volume;
    };
    // An item of 12 gives 12 * 8 = 96, 20 would give 160 and stops at 127, and -3 would give -24
    // and stops at 0.
    const Case cases[] = {{"12 gives 96", 12, 96}, {"20 clamps to 127", 20, 127}, {"negative gives 0", -3, 0}};
    for (const auto& c : cases) {
        TestScore source = twoTracks();
        TestScore::setMixChange(quarter(source, 0, 0, 1), TestScore::mixChange({{"volume", TestScore::mixItem(c.item)}}));
        const auto automation = tesk::buildMixAutomation(source.build());
        // The last tick before the beat still has the old value; the change takes hold exactly at
        // 1920.
        EXPECT_EQ(automation.tracks[0][LaneKey::Volume].valueAt(1919), 104) << c.name;
        EXPECT_EQ(automation.tracks[0][LaneKey::Volume].valueAt(1920), c.volume) << c.name;
        EXPECT_EQ(automation.tracks[1][LaneKey::Volume].valueAt(1920), 104) << c.name << ": other track";
    }
}

TEST(MixAutomation, VolumeRampPassesThroughItsMidpoint)
{
    TestScore source = twoTracks();
    source.channel(0)["volume"] = 64;
    // The second argument is the ramp's length in quarters: from 1920 the volume climbs from 64 to
    // 12 * 8 = 96 over 2 * 960 ticks, so it is 80 at 2880 and stays at 96 from 3840 on.
    TestScore::setMixChange(quarter(source, 0, 0, 1), TestScore::mixChange({{"volume", TestScore::mixItem(12, 2)}}));
    const auto lane = tesk::buildMixAutomation(source.build()).tracks[0][LaneKey::Volume];
    const std::pair<std::int64_t, double> cases[] = {{1920, 64}, {2880, 80}, {3840, 96}, {9000, 96}};
    for (const auto& [tick, value] : cases)
        EXPECT_DOUBLE_EQ(lane.valueAt(tick), value) << tick;
}

TEST(MixAutomation, WhichTracksAChangeReaches)
{
    struct Case {
        const char* name;
        const char* key;
        bool allTracks;
        LaneKey lane;
        bool otherTrackMoves;
    };
    // The flag for all tracks carries balance and volume to the other track but has no effect on
    // an instrument.
    const Case cases[] = {
        {"balance for all tracks", "balance", true, LaneKey::Balance, true},
        {"balance for its own track", "balance", false, LaneKey::Balance, false},
        {"volume for all tracks", "volume", true, LaneKey::Volume, true},
        {"instrument never leaves its track", "instrument", true, LaneKey::Instrument, false},
    };
    for (const auto& c : cases) {
        TestScore source = twoTracks();
        // The change sits on track 1 at the start of bar 1, tick 960 + 3840 = 4800, so track 0 is
        // the one that may or may not follow.
        TestScore::setMixChange(quarter(source, 1, 1, 0), TestScore::mixChange({{c.key, TestScore::mixItem(5, 0, c.allTracks)}}));
        const auto automation = tesk::buildMixAutomation(source.build());
        const double own = automation.tracks[1][c.lane].valueAt(4800);
        const double other = automation.tracks[0][c.lane].valueAt(4800);
        // Volume and balance are scaled, 5 * 8 = 40, while an instrument number is taken as it is.
        EXPECT_EQ(own, c.lane == LaneKey::Instrument ? 5 : 40) << c.name;
        // Moved means different from the lane's own starting value, so the cases need no starting
        // values of their own.
        EXPECT_EQ(other != automation.tracks[0][c.lane].initial, c.otherTrackMoves) << c.name;
    }
}

// Chorus and reverb items are accepted without an error but add no change, so these lanes keep the
// channel's value.
TEST(MixAutomation, EffectLevelItemsLeaveTheirLanesAlone)
{
    TestScore source = twoTracks();
    TestScore::setMixChange(quarter(source, 0, 0, 0), TestScore::mixChange({{"chorus", TestScore::mixItem(10)},
                                                                             {"reverb", TestScore::mixItem(10)}}));
    const auto automation = tesk::buildMixAutomation(source.build());
    EXPECT_TRUE(automation.tracks[0][LaneKey::Chorus].changes.empty());
    EXPECT_TRUE(automation.tracks[0][LaneKey::Reverb].changes.empty());
}

TEST(MixAutomation, ImportOffsetMovesTheChangeBetweenBeats)
{
    TestScore source = twoTracks();
    Json change = TestScore::mixChange({{"tempo", TestScore::mixItem(90)}});
    // The offset is in ticks from the start of the beat: 1920 + 240 = 2160.
    change["_gpifOffset"] = 240;
    TestScore::setMixChange(quarter(source, 0, 0, 1), change);
    const auto automation = tesk::buildMixAutomation(source.build());
    ASSERT_EQ(automation.tempo.changes.size(), 1u);
    EXPECT_EQ(automation.tempo.changes.begin()->first, 2160);
    EXPECT_EQ(automation.tempo.valueAt(2159), 120);
    EXPECT_EQ(automation.tempo.valueAt(2160), 90);
}

TEST(MixAutomation, EveryTempoAnImportKeepsInsideABeatPlaysAtItsOwnTick)
{
    // The second quarter of bar 1 (from tick 1920) holds 90 an eighth in, then 80 at its last sixteenth; an entry
    // that is not a change is skipped.
    TestScore source = twoTracks();
    Json change = TestScore::mixChange({{"tempo", TestScore::mixItem(90)}});
    change["_gpifOffset"] = 480;
    // Later offsets also count from the beat, not from the change before: 1920 + 720 = 2640, not
    // 2400 + 720. The bare 7 is the entry to be skipped.
    change["_gpifLaterTempos"] = Json::array(
        {Json{{"_gpifOffset", 720}, {"tempo", TestScore::mixItem(80)}, {"tempoName", ""}, {"hideTempo", false}}, 7});
    TestScore::setMixChange(quarter(source, 0, 0, 1), change);
    const auto automation = tesk::buildMixAutomation(source.build());
    // Comparing whole maps also catches a change too many, which single lookups could miss.
    const std::map<std::int64_t, double> expected = {{2400, 90}, {2640, 80}};
    std::map<std::int64_t, double> heard;
    for (const auto& [tick, tempo] : automation.tempo.changes)
        heard[tick] = tempo.value;
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(automation.tempo.valueAt(2399), 120);
    EXPECT_EQ(automation.tempo.valueAt(2639), 90);
    EXPECT_EQ(automation.tempo.valueAt(2640), 80);
}

TEST(MixAutomation, RealRampOnARestoreStartsFromTheRestoredValue)
{
    TestScore source = twoTracks();
    // The real change is found first (track 0) and the restore later (track 1); the restore still applies first.
    TestScore::setMixChange(quarter(source, 0, 1, 0), TestScore::mixChange({{"volume", TestScore::mixItem(12, 2)}}));
    // Meant for all tracks, so it reaches track 0 although it is written on track 1, at the same
    // tick as the ramp.
    Json restore = TestScore::mixChange({{"volume", TestScore::mixItem(4, 0, true)}});
    restore["_restore"] = true;
    TestScore::setMixChange(quarter(source, 1, 1, 0), restore);
    const auto automation = tesk::buildMixAutomation(source.build());
    const auto& lane = automation.tracks[0][LaneKey::Volume];
    EXPECT_DOUBLE_EQ(lane.valueAt(4800), 32.0);       // ramp start: the restored 4 x 8, not 104
    EXPECT_DOUBLE_EQ(lane.valueAt(4800 + 960), 64.0); // halfway from 32 to 96
    // The ramp was for track 0 alone, so track 1 stays at the restored 4 * 8 = 32.
    EXPECT_DOUBLE_EQ(automation.tracks[1][LaneKey::Volume].valueAt(4800), 32.0);
}

TEST(MixAutomation, BeatsPastTheBarEndAreIgnored)
{
    TestScore source = twoTracks();
    // Bar 0 runs from 960 up to 4800, and the fifth quarter would start at 4800, which already
    // belongs to bar 1.
    Json& extra = source.beat(0, 0, 0, 4); // a fifth quarter in a 4/4 bar starts at the bar's end
    TestScore::setMixChange(extra, TestScore::mixChange({{"tempo", TestScore::mixItem(60)}}));
    const auto automation = tesk::buildMixAutomation(source.build());
    EXPECT_TRUE(automation.tempo.changes.empty());
}

TEST(MixAutomation, TempoRampStepsFromTheScoreTempo)
{
    TestScore source = twoTracks();
    TestScore::setMixChange(quarter(source, 0, 0, 0), TestScore::mixChange({{"tempo", TestScore::mixItem(100, 4)}}));
    const auto automation = tesk::buildMixAutomation(source.build());
    std::map<std::int64_t, std::int32_t> steps;
    // The steps are keyed by ticks counted from 960, the second argument. The ramp lasts four
    // quarters from 960 to 4800, so its last step is found at 4800 - 960 = 3840.
    automation.tempo.tempoSteps(8640, 960, steps, 0);
    // As many entries as there are whole tempos from 120 down to 100, both ends included.
    ASSERT_EQ(steps.size(), 21u);
    EXPECT_EQ(steps.begin()->second, 120);
    EXPECT_EQ(steps.rbegin()->first, 3840);
    EXPECT_EQ(steps.rbegin()->second, 100);
}

// A channel of the wrong type must raise an error instead of falling back to the defaults used for
// missing keys.
TEST(MixAutomation, ChannelThatIsNotAnObjectIsATypeError)
{
    TestScore source = twoTracks();
    tesk::Score score = source.build();
    score.document["song"]["tracks"][1]["channel"] = 7;
    EXPECT_THROW(tesk::buildMixAutomation(score), Json::type_error);
}

TEST(MixAutomation, ImportOffsetsOfAnyShapeGiveABoundedTick)
{
    struct Case {
        const char* name;
        Json offset;
        std::int64_t tick;
    };
    // Offsets are held within this distance on either side, so adding one to a beat's start cannot
    // overflow 64 bits.
    const std::int64_t most = 2147483647;
    // The value 1e30 fits no 64-bit integer, and 2 to the power 63 is one more than the largest
    // signed one, so both must be limited before conversion. A fraction loses its decimals, 12.7
    // giving 12, and text counts as no offset.
    const Case cases[] = {
        {"integer", 240, 1920 + 240},
        {"negative", -100, 1920 - 100},
        {"fraction truncates", 12.7, 1920 + 12},
        {"huge float", 1e30, 1920 + most},
        {"huge negative float", -1e30, 1920 - most},
        {"huge unsigned", std::uint64_t(1) << 63, 1920 + most},
        {"not a number", "abc", 1920},
    };
    for (const auto& c : cases) {
        tesk::Beat beat;
        beat.start = 1920;
        beat.mixTableChange = TestScore::mixChange({});
        beat.mixTableChange["_gpifOffset"] = c.offset;
        EXPECT_EQ(tesk::mixing::changeTick(beat), c.tick) << c.name;
    }
    // A beat with nothing set has no change to read an offset from and must still give a tick.
    EXPECT_EQ(tesk::mixing::changeTick(tesk::Beat{}), 0);
}
