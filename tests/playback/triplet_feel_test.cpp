/*
 * Checks how written note pairs are played long-short. Each test builds a small score, runs it
 * through applyTripletFeel and compares the note-on ticks and the recorded feel segments with
 * hand-worked values. A quarter is 960 ticks; played ticks begin at 0, while score ticks begin at
 * 960.
 */
#include "playback/triplet_feel.h"

#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

namespace {

using tesk::testing::TestScore;

// Masking the low four bits drops the MIDI channel, so note-ons of any channel count. A negative
// track takes all tracks. Nothing is sorted here, so the comparisons also check the event order.
std::vector<std::int64_t> startTicks(const PlaybackSequence& sequence, int track = -1)
{
    std::vector<std::int64_t> ticks;
    for (const PlaybackEvent& event : sequence.events)
        if ((tesk::midiMessage::status(event.message) & 0xF0) == 0x90 && (track < 0 || event.track == track))
            ticks.push_back(event.tick);
    return ticks;
}

}

TEST(TripletFeel, EighthPairsPlayLongShortAndAreRecorded)
{
    TestScore score(2, 2);
    score.tripletFeel(0, 1);
    score.beats(0, 0, 0, 8, 8).beats(1, 0, 0, 8, 8);
    score.beats(0, 1, 0, 8, 2);
    const PlaybackSequence sequence = tesk::applyTripletFeel(score.build(), 0);
    EXPECT_EQ(startTicks(sequence, 0),
              (std::vector<std::int64_t>{0, 640, 960, 1600, 1920, 2560, 2880, 3520, 3840, 4320}))
        << "the bar without feel stays straight";
    // Each track holds four pairs in the first bar, eight in all, yet the expected count is four
    // because both tracks share the same positions.
    ASSERT_EQ(sequence.feelSegments.size(), 4u) << "one segment per pair position, whatever the tracks";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sequence.feelSegments[i].tick, std::int64_t(i) * 960);
        EXPECT_EQ(sequence.feelSegments[i].unit, 480);
    }
    const auto offs = tesk::testing::eventsWhere(sequence, [](const PlaybackEvent& event) {
        return event.track == 0 && tesk::midiMessage::status(event.message) == 0x80;
    });
    ASSERT_FALSE(offs.empty());
    EXPECT_EQ(offs[0].tick, 640) << "the long note lasts 640 ticks";
    // The second eighth is played at 640 but written 480 after the start of the bar, hence score
    // tick 1440.
    EXPECT_EQ(sequence.scoreTick(640), 960 + 480);
}

TEST(TripletFeel, OnlyStraightPairsOnTheGridSwing)
{
    TestScore eighths(1, 1);
    eighths.tripletFeel(0, 1);
    // After a dotted quarter the eighths at 1440 and 1920 straddle the pair grid; those from 1920 on swing.
    eighths.beat(0, 0, 0, 4)["duration"]["isDotted"] = true;
    eighths.beats(0, 0, 0, 8, 5);
    const PlaybackSequence sequence = tesk::applyTripletFeel(eighths.build(), 0);
    // The dotted quarter lasts 1440 ticks. The eighth there begins halfway through a pair and
    // stays; the pair 1920 + 2400 becomes 1920 + 2560, and 2880 + 3360 becomes 2880 + 3520.
    EXPECT_EQ(startTicks(sequence), (std::vector<std::int64_t>{0, 1440, 1920, 2560, 2880, 3520}));
    ASSERT_EQ(sequence.feelSegments.size(), 2u);
    EXPECT_EQ(sequence.feelSegments[0].tick, 1920);
    EXPECT_EQ(sequence.feelSegments[1].tick, 2880);

    TestScore sixteenths(1, 1);
    sixteenths.tripletFeel(0, 2);
    // Four sixteenths of 240 ticks fill the first quarter, so the triplet eighth starts at 960, on
    // the pair grid, and is left alone for its length and not for its place.
    sixteenths.beats(0, 0, 0, 16, 4);
    sixteenths.beat(0, 0, 0, 8)["duration"]["tuplet"] = {{"enters", 3}, {"times", 2}};
    const PlaybackSequence sixteenthFeel = tesk::applyTripletFeel(sixteenths.build(), 0);
    EXPECT_EQ(startTicks(sixteenthFeel), (std::vector<std::int64_t>{0, 320, 480, 800, 960}))
        << "pairs on a 480 grid play 320 + 160; a triplet eighth is never swung";
    ASSERT_EQ(sixteenthFeel.feelSegments.size(), 2u);
    EXPECT_EQ(sixteenthFeel.feelSegments[1].unit, 240);
}

TEST(TripletFeel, WithoutFeelTheScoreIsBuiltAsItIs)
{
    TestScore score(1, 1);
    score.beats(0, 0, 0, 8, 8);
    // The score is kept in a variable so that its beats can be examined after the call.
    const tesk::Score built = score.build();
    const PlaybackSequence sequence = tesk::applyTripletFeel(built, 0);
    EXPECT_TRUE(sequence.feelSegments.empty());
    EXPECT_EQ(startTicks(sequence), (std::vector<std::int64_t>{0, 480, 960, 1440, 1920, 2400, 2880, 3360}));
    EXPECT_EQ(built.tracks[0].measures[0].beats[1].start, 960 + 480) << "the score itself is never swung";
}
