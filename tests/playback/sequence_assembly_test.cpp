#include "playback/sequence_assembly.h"

#include "tests/common/error_text.h"
#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;
using tesk::testing::TestScore;

std::vector<int> playedBars(const PlaybackSequence& sequence)
{
    std::vector<int> bars;
    for (const PlaybackSegment& segment : sequence.segments)
        bars.push_back(segment.bar);
    return bars;
}

// Five bars, each a whole note: bars 1-4 repeated once, bar 4 the first ending and bar 5 the second.
TestScore twoEndings()
{
    TestScore score(1, 5);
    for (int bar = 0; bar < 5; ++bar)
        score.beats(0, bar, 0, 1, 1);
    score.repeatOpen(0).repeatClose(3, 1).alternative(3, 1).alternative(4, 2);
    return score;
}

}

TEST(SequenceAssembly, AScoreWithoutRepeatsIsBuiltStraight)
{
    TestScore score(1, 2);
    score.beats(0, 0, 0, 1, 1).beats(0, 1, 0, 1, 1);
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
    EXPECT_TRUE(sequence.segments.empty());
    EXPECT_EQ(sequence.scoreOffset, 960);
    EXPECT_EQ(sequence.length, 7680);
}

TEST(SequenceAssembly, RepeatsAndEndingsUnrollIntoPlayedBars)
{
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(twoEndings().build(), 0);
    EXPECT_EQ(playedBars(sequence), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 4}));
    ASSERT_EQ(sequence.segments.size(), 8u);
    EXPECT_EQ(sequence.segments[4].playedStart, 4 * 3840);
    EXPECT_EQ(sequence.segments[4].scoreStart, 960);
    EXPECT_EQ(sequence.segments[7].scoreStart, 960 + 4 * 3840);
    EXPECT_EQ(sequence.length, 8 * 3840);
    EXPECT_EQ(tesk::testing::noteStarts(sequence).size(), 8u);
    EXPECT_EQ(sequence.playedTick(960, 5 * 3840), 4 * 3840) << "the second pass of bar 1";

    TestScore closeZero(1, 2);
    closeZero.beats(0, 0, 0, 1, 1).repeatClose(0, 0);
    EXPECT_EQ(playedBars(tesk::buildPlaybackSequence(closeZero.build(), 0)), (std::vector<int>{0, 1}))
        << "a close count of 0 already unrolls";
}

TEST(SequenceAssembly, AJumpBackPutsTheMixOfTheWrittenBarBack)
{
    TestScore score = twoEndings();
    // A volume change to 96 in bar 3 still holds when the repeat returns to bar 1, unless the mix is restored.
    TestScore::setMixChange(score.song()["tracks"][0]["measures"][2]["voices"][0]["beats"][0],
                            TestScore::mixChange({{"volume", TestScore::mixItem(12)}}));
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
    std::vector<std::pair<std::int64_t, int>> volumes;
    for (const PlaybackEvent& event : tesk::testing::controllerOf(sequence, 7, 0))
        volumes.emplace_back(event.tick, tesk::midiMessage::data2(event.message));
    const std::int64_t secondPass = 4 * 3840;
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), std::pair<std::int64_t, int>{2 * 3840, 96}), volumes.end());
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), std::pair<std::int64_t, int>{secondPass, 104}), volumes.end())
        << "restored to the track's volume at the jump back";
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), std::pair<std::int64_t, int>{6 * 3840, 96}), volumes.end());
    EXPECT_EQ(std::find(volumes.begin(), volumes.end(), std::pair<std::int64_t, int>{7 * 3840, 104}), volumes.end())
        << "skipping to the second ending is no jump";
}

TEST(SequenceAssembly, ARingingNoteStopsAtAJump)
{
    TestScore score(1, 2);
    score.beats(0, 0, 0, 1, 1);
    Json& ringing = score.beat(0, 1, 0, 1)["notes"][0];
    ringing["string"] = 2;
    ringing["effect"]["letRing"] = true;
    score.repeatClose(1, 1);
    const auto notes = tesk::testing::noteEvents(tesk::buildPlaybackSequence(score.build(), 0));
    using tesk::testing::noteOff;
    using tesk::testing::noteOn;
    EXPECT_EQ(notes, (std::vector<tesk::testing::NoteEvent>{
                         noteOn(0, 0, 64, 95), noteOff(3840, 0, 64), noteOn(3840, 0, 59, 95), noteOff(7680, 0, 59),
                         noteOn(7680, 0, 64, 95), noteOff(11520, 0, 64), noteOn(11520, 0, 59, 95),
                         noteOff(15360, 0, 59)}))
        << "bar 2 rings until the jump back, and the second time to the end";
}

TEST(SequenceAssembly, AnUnrolledScoreMayHoldNoMoreThanAScore)
{
    TestScore dense(1, 1);
    for (int voice = 0; voice < 2; ++voice)
        dense.beats(0, 0, voice, 128, 4096, 2);
    dense.repeatClose(0, 254);
    EXPECT_EQ(errorOf([&] { tesk::buildPlaybackSequence(dense.build(), 0); }),
              "Repeat expansion exceeds the supported playback length.");

    TestScore longBars(1, 100);
    for (int bar = 0; bar < 100; ++bar)
        longBars.timeSignature(bar, 128, 1);
    longBars.repeatClose(99, 254);
    EXPECT_EQ(errorOf([&] { tesk::buildPlaybackSequence(longBars.build(), 0); }),
              "Repeated score exceeds the supported timeline.");
}

TEST(SequenceAssembly, TheScoreItselfIsLeftAsItWas)
{
    const tesk::Score score = twoEndings().build();
    const Json document = score.document;
    const std::size_t beats = score.tracks[0].measures[0].beats.size();
    tesk::buildPlaybackSequence(score, 0);
    EXPECT_EQ(score.document, document);
    EXPECT_EQ(score.tracks[0].measures[0].beats.size(), beats);
    EXPECT_FALSE(score.tracks[0].measures[0].enteredByJump);
}
