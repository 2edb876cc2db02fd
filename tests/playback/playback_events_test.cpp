/*
 * Builds small scores with TestScore, turns them into a PlaybackSequence through builtEvents and
 * checks the resulting MIDI events, tempos and bar segments. The cases cover which tracks sound,
 * the channel and port slot they use, the setup sent ahead of the first note, grace lead-ins,
 * tempo ramps and the event limit. Events are compared as packed messages, whose status and port
 * slot are read back through tesk::midiMessage. Played ticks start at 0 while score ticks start at
 * 960, so expectations on the two sides differ by that offset.
 */
#include "playback/playback_events.h"

#include "playback/event_budget.h"
#include "tests/common/error_text.h"
#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;
using tesk::midiMessage::pack;
using tesk::testing::builtEvents;
using tesk::testing::TestScore;

// Each track plays one quarter note on string 1.
TestScore quarterPerTrack(int tracks)
{
    TestScore score(tracks, 1);
    for (int t = 0; t < tracks; ++t)
        score.beats(t, 0, 0, 4, 1);
    return score;
}

// Lists each track once, in the order of its first note-on, so the result can be compared directly
// with an ascending list of track numbers.
std::vector<int> tracksWithNotes(const PlaybackSequence& sequence)
{
    std::vector<int> tracks;
    for (const PlaybackEvent& event : sequence.events)
        if ((tesk::midiMessage::status(event.message) & 0xF0) == 0x90 &&
            std::find(tracks.begin(), tracks.end(), event.track) == tracks.end())
            tracks.push_back(event.track);
    return tracks;
}

}

TEST(PlaybackEvents, AScoreWithoutTracksHasOnlyItsTempo)
{
    TestScore score(1, 1);
    // The empty array replaces the track TestScore created. The sequence still gets a tempo entry
    // at tick 0, so tempo lookups have a starting value.
    score.song()["tracks"] = Json::array();
    const PlaybackSequence sequence = builtEvents(score);
    EXPECT_TRUE(sequence.events.empty());
    EXPECT_EQ(sequence.length, 0);
    EXPECT_EQ(sequence.scoreOffset, 0);
    ASSERT_EQ(sequence.tempos.size(), 1u);
    EXPECT_EQ(sequence.tempos[0].tick, 0);
    EXPECT_EQ(sequence.tempos[0].bpm, 120);
}

TEST(PlaybackEvents, MuteAndSoloApplyOnlyWhenAsked)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> flags; // key, track
        // Passed on to builtEvents: with 0 the flags in the score are ignored and all three tracks
        // sound.
        int applyMuteSolo;
        std::vector<int> sounding;
    };
    // Mute wins over solo. In the last case track 2 is silenced by its own mute and tracks 0 and 1
    // by the solo elsewhere, so nothing is left.
    const Case cases[] = {
        {"muted, not applied", {{"isMute", 1}}, 0, {0, 1, 2}},
        {"muted, applied", {{"isMute", 1}}, 1, {0, 2}},
        {"solo, applied", {{"isSolo", 2}}, 1, {2}},
        {"solo and muted, applied", {{"isSolo", 2}, {"isMute", 2}}, 1, {}},
    };
    for (const Case& c : cases) {
        TestScore score = quarterPerTrack(3);
        for (const auto& [key, track] : c.flags)
            score.song()["tracks"][track][key] = true;
        const PlaybackSequence sequence = builtEvents(score, c.applyMuteSolo);
        EXPECT_EQ(tracksWithNotes(sequence), c.sounding) << c.name;
        // Looks at events of all kinds, not just notes, so a silent track must not send its
        // controllers or program either.
        for (const PlaybackEvent& event : sequence.events)
            EXPECT_NE(std::find(c.sounding.begin(), c.sounding.end(), event.track), c.sounding.end())
                << c.name << ": a silent track sends nothing";
    }
}

TEST(PlaybackEvents, AChannelPastTheSixtyFourOfGp5StopsTheBuildEvenWhenMuted)
{
    TestScore score = quarterPerTrack(2);
    // Channels 0 to 63 are accepted, so 64 is the first one outside. The track is muted and muting
    // is applied, which shows that the channel check does not depend on the track being heard.
    score.channel(1)["channel"] = 64;
    score.song()["tracks"][1]["isMute"] = true;
    EXPECT_EQ(errorOf([&] { builtEvents(score, 1); }), "Score uses a MIDI channel outside the supported 64-channel GP5 range");
}

TEST(PlaybackEvents, ChannelsAndPortsComeFromTheTrack)
{
    struct Case {
        const char* name;
        std::function<void(TestScore&)> edit;
        int status;
        int slot;
    };
    // Channel 17 wraps to 17 - 16 = 1 and stays on slot 0; percussion goes to channel 9 whatever
    // its own number. The port results fit port minus one held within 0 to 3: 0 gives -1, raised
    // to 0; 2 gives 1; 7 gives 6, cut to 3.
    const Case cases[] = {
        {"compiled channel 17 plays on 1", [](TestScore& s) { s.channel(0)["channel"] = 17; }, 0x91, 0},
        {"percussion plays on 9", [](TestScore& s) { s.percussion(0).channel(0)["channel"] = 3; }, 0x99, 0},
        {"port 0 plays on slot 0", [](TestScore& s) { s.song()["tracks"][0]["port"] = 0; }, 0x90, 0},
        {"port 7 plays on slot 3", [](TestScore& s) { s.song()["tracks"][0]["port"] = 7; }, 0x90, 3},
        {"port 2 plays on slot 1", [](TestScore& s) { s.song()["tracks"][0]["port"] = 2; }, 0x90, 1},
    };
    for (const Case& c : cases) {
        TestScore score = quarterPerTrack(1);
        c.edit(score);
        const PlaybackSequence sequence = builtEvents(score);
        const auto on = std::find_if(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& e) {
            return (tesk::midiMessage::status(e.message) & 0xF0) == 0x90;
        });
        ASSERT_NE(on, sequence.events.end()) << c.name;
        EXPECT_EQ(tesk::midiMessage::status(on->message), c.status) << c.name;
        // The slot must be the same on the setup events as on the note, or the receiver playing
        // the note would miss its program and volume.
        for (const PlaybackEvent& event : sequence.events)
            EXPECT_EQ(tesk::midiMessage::portSlot(event.message), c.slot) << c.name;
    }
}

TEST(PlaybackEvents, TheTrackSetupComesFirstInItsOrder)
{
    TestScore score = quarterPerTrack(1);
    // A bank of 200 does not fit a seven-bit data byte; the expected bank select carries 127.
    score.channel(0)["bank"] = 200;
    const PlaybackSequence sequence = builtEvents(score);
    ASSERT_GE(sequence.events.size(), 6u);
    // These share tick 0, so their sequence matters: the controller reset (121) comes first
    // because it would undo later settings, the bank select (0) precedes the program change that
    // makes it take effect, and the note comes after volume, pan and program.
    const std::uint32_t expected[] = {pack(0xB0, 121, 0), pack(0xB0, 0, 127), pack(0xB0, 7, 104), pack(0xB0, 10, 64),
                                      pack(0xC0, 30, 0), pack(0x90, 64, 95)};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sequence.events[i].message, expected[i]) << i;
        EXPECT_EQ(sequence.events[i].tick, 0) << i;
        EXPECT_EQ(sequence.events[i].track, 0) << i << ": the setup belongs to its track";
    }

    TestScore noInstrument = quarterPerTrack(1);
    // A negative instrument means that no program change is sent at all.
    noInstrument.channel(0)["instrument"] = -1;
    EXPECT_TRUE(tesk::testing::messagesOf(builtEvents(noInstrument), 0xC0, 0).empty());
}

TEST(PlaybackEvents, AGraceBeforeTheFirstBeatLeadsInAndMapsEveryBar)
{
    TestScore score(1, 3);
    // The grace lasts a thirty-second, 3840 / 32 = 120 ticks. Nothing precedes the first beat to
    // borrow that time from, so the whole score moves 120 ticks later.
    score.beat(0, 0, 0, 1)["notes"][0]["effect"]["grace"] = TestScore::grace(2, 32);
    score.beats(0, 1, 0, 1, 1).beats(0, 2, 0, 1, 1);
    const PlaybackSequence sequence = builtEvents(score);
    const auto starts = tesk::testing::noteStarts(sequence);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[0].tick, 0) << "the grace note";
    EXPECT_EQ(starts[1].tick, 120) << "the first beat, one grace later";
    EXPECT_EQ(starts[3].tick, 120 + 2 * 3840);
    ASSERT_EQ(sequence.segments.size(), 3u);
    // The segment starts at the bar, not at the grace: played tick 120 maps to score tick 960, and
    // the lead-in lies ahead of the first segment.
    EXPECT_EQ(sequence.segments[0].playedStart, 120);
    EXPECT_EQ(sequence.segments[0].scoreStart, 960);
    EXPECT_EQ(sequence.segments[2].playedStart, 120 + 7680);
    EXPECT_EQ(sequence.scoreTick(120), 960);
    // The lead-in adds to the length: 120 + 3 * 3840 = 11640 ticks.
    EXPECT_EQ(sequence.length, 120 + 3 * 3840);
    EXPECT_EQ(sequence.scoreOffset, 960);
}

TEST(PlaybackEvents, TempoChangesAndRampsBecomeTheTempoList)
{
    TestScore score(1, 2);
    score.song()["tempo"] = 100;
    // The change sits in bar 1 and takes four beats to reach 104. It starts from 100 at tick 3840
    // and adds one bpm each 960 ticks, arriving at 7680, the end of the score.
    TestScore::setMixChange(score.beat(0, 1, 0, 1), TestScore::mixChange({{"tempo", TestScore::mixItem(104, 4)}}));
    const PlaybackSequence sequence = builtEvents(score);
    std::vector<std::pair<std::int64_t, int>> tempos;
    for (const PlaybackTempo& tempo : sequence.tempos)
        tempos.emplace_back(tempo.tick, tempo.bpm);
    EXPECT_EQ(tempos, (std::vector<std::pair<std::int64_t, int>>{
                          {0, 100}, {3840, 100}, {4800, 101}, {5760, 102}, {6720, 103}, {7680, 104}}));

    TestScore wild(1, 1);
    // 5000 bpm is refused with an error, not clamped.
    TestScore::setMixChange(wild.beat(0, 0, 0, 1), TestScore::mixChange({{"tempo", TestScore::mixItem(5000)}}));
    EXPECT_EQ(errorOf([&] { builtEvents(wild); }), "Invalid playback tempo");
}

TEST(PlaybackEvents, EventsAreInTickAndOrderSequence)
{
    TestScore score = quarterPerTrack(3);
    // The bend gives the middle track extra events between its note's start and end, so the check
    // covers more than notes that all start and stop together.
    score.beat(1, 0, 0, 4)["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 8}});
    const PlaybackSequence sequence = builtEvents(score);
    for (std::size_t i = 1; i < sequence.events.size(); ++i) {
        const PlaybackEvent& a = sequence.events[i - 1];
        const PlaybackEvent& b = sequence.events[i];
        // Equal orders at one tick are allowed, as happens when several tracks send the same kind
        // of event together.
        ASSERT_TRUE(a.tick < b.tick || (a.tick == b.tick && a.order <= b.order)) << i;
    }
}

TEST(PlaybackEvents, ASequenceStopsGrowingAtItsEventBudget)
{
    const PlaybackSequence sequence;
    // The second argument is the number of events about to be added. On an empty sequence the full
    // budget still fits and one more throws, so the limit is inclusive.
    EXPECT_EQ(errorOf([&] { tesk::checkEventBudget(sequence, tesk::maxPlaybackEvents); }), "no error");
    EXPECT_EQ(errorOf([&] { tesk::checkEventBudget(sequence, tesk::maxPlaybackEvents + 1); }),
              "The score plays more MIDI events than playback supports.");
}
