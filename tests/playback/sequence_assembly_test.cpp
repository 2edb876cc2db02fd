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

TEST(SequenceAssembly, AnOverfullBarLastsAsLongAsItsBeats)
{
    // Bar 1 in 4/4 holds five quarter notes ("Bar Exceeded"), bar 2 a whole note; a second track plays a whole
    // note in each bar.
    TestScore score(2, 2);
    score.beats(0, 0, 0, 4, 5).beats(0, 1, 0, 1, 1);
    score.beats(1, 0, 0, 1, 1).beats(1, 1, 0, 1, 1);
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
    std::vector<std::int64_t> firstTrack;
    std::vector<std::int64_t> secondTrack;
    for (const PlaybackEvent& event : sequence.events)
        if ((tesk::midiMessage::status(event.message) & 0xF0) == 0x90)
            (event.track == 0 ? firstTrack : secondTrack).push_back(event.tick);
    EXPECT_EQ(firstTrack, (std::vector<std::int64_t>{0, 960, 1920, 2880, 3840, 4800})) << "the fifth quarter sounds";
    EXPECT_EQ(secondTrack, (std::vector<std::int64_t>{0, 4800})) << "every track waits for the bar's last beat";
    EXPECT_EQ(sequence.length, 4800 + 3840);
    ASSERT_EQ(playedBars(sequence), (std::vector<int>{0, 1}));
    EXPECT_EQ(sequence.segments[1].playedStart, 4800);
    EXPECT_EQ(sequence.scoreTick(4800), 4800) << "bar 2 of the score";
    EXPECT_EQ(sequence.playedTick(4800, 0), 4800);
}

TEST(SequenceAssembly, AnOverfullBarLastsUntilItsLastSoundingNoteNotItsRests)
{
    // Track 1's bar 1 in 4/4 is written as below; track 2 plays a whole note in each of two bars. Bar 2 starts
    // where the signature or the last sounding note of bar 1 ends, whichever is later: rests past the signature
    // make no sound and hold nobody.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> beats; // note value, status (1 played, 2 rest)
        std::int64_t secondBar;
    };
    const Case cases[] = {
        {"a whole note and a quarter rest", {{1, 1}, {4, 2}}, 3840},
        {"a whole note and two half rests", {{1, 1}, {2, 2}, {2, 2}}, 3840},
        {"a half note, a half rest and a quarter rest", {{2, 1}, {2, 2}, {4, 2}}, 3840},
        {"five quarter notes", {{4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}}, 4800},
        {"a whole note, a quarter rest and a quarter note", {{1, 1}, {4, 2}, {4, 1}}, 5760},
        {"a whole note, an eighth note and a half rest", {{1, 1}, {8, 1}, {2, 2}}, 4320},
    };
    for (const Case& c : cases) {
        TestScore score(2, 2);
        for (const auto& [value, status] : c.beats)
            score.beat(0, 0, 0, value, status);
        score.beats(0, 1, 0, 1, 1);
        score.beats(1, 0, 0, 1, 1).beats(1, 1, 0, 1, 1);
        const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
        std::vector<std::int64_t> secondTrack;
        for (const PlaybackEvent& event : sequence.events)
            if (event.track == 1 && (tesk::midiMessage::status(event.message) & 0xF0) == 0x90)
                secondTrack.push_back(event.tick);
        EXPECT_EQ(secondTrack, (std::vector<std::int64_t>{0, c.secondBar})) << c.name;
        EXPECT_EQ(sequence.length, c.secondBar + 3840) << c.name;
    }
}

TEST(SequenceAssembly, ANoteStruckInsideABarRingsOnIntoTheNextWithoutHoldingIt)
{
    // Track 1's bar 1 in 4/4 is written as below on string 1 (E4); its bar 2 is a whole note on string 1 or on
    // string 2 (B3). Track 2 plays a whole note in each bar. Only a note struck past the fourth beat makes bar 1
    // longer; a note struck before it sounds its written length on into bar 2, or until its string is struck again.
    struct Written {
        int value;
        int type; // 1 struck, 2 tied to the note before
    };
    struct Case {
        const char* name;
        std::vector<Written> beats;
        int secondBarString;
        std::int64_t secondBar;
        std::vector<std::pair<std::int64_t, std::int64_t>> e4; // each E4 of track 1: note-on, note-off
    };
    const Case cases[] = {
        {"a half, a quarter and a half note", {{2, 1}, {4, 1}, {2, 1}}, 2, 3840, {{0, 1920}, {1920, 2880}, {2880, 4800}}},
        {"a half, a quarter and a half note, the string struck again in bar 2",
         {{2, 1}, {4, 1}, {2, 1}},
         1,
         3840,
         {{0, 1920}, {1920, 2880}, {2880, 3840}, {3840, 7680}}},
        {"a whole note tied to a quarter past the signature", {{1, 1}, {4, 2}}, 2, 3840, {{0, 4800}}},
        {"a whole note and a quarter struck past the signature, tied to a quarter",
         {{1, 1}, {4, 1}, {4, 2}},
         2,
         5760,
         {{0, 3840}, {3840, 5760}}},
    };
    for (const Case& c : cases) {
        TestScore score(2, 2);
        for (const Written& beat : c.beats)
            score.beat(0, 0, 0, beat.value)["notes"][0]["type"]["value"] = beat.type;
        score.beat(0, 1, 0, 1)["notes"][0]["string"] = c.secondBarString;
        score.beats(1, 0, 0, 1, 1).beats(1, 1, 0, 1, 1);
        const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
        std::vector<std::int64_t> secondTrack;
        std::vector<std::pair<std::int64_t, std::int64_t>> e4;
        for (const PlaybackEvent& event : sequence.events) {
            const int kind = tesk::midiMessage::status(event.message) & 0xF0;
            if (event.track == 1 && kind == 0x90)
                secondTrack.push_back(event.tick);
            if (event.track == 0 && tesk::midiMessage::data1(event.message) == 64 && kind == 0x90)
                e4.emplace_back(event.tick, -1);
            if (event.track == 0 && tesk::midiMessage::data1(event.message) == 64 && kind == 0x80 && !e4.empty())
                e4.back().second = event.tick;
        }
        EXPECT_EQ(secondTrack, (std::vector<std::int64_t>{0, c.secondBar})) << c.name;
        EXPECT_EQ(e4, c.e4) << c.name;
        EXPECT_EQ(sequence.length, std::max<std::int64_t>(c.secondBar + 3840, c.e4.back().second)) << c.name;
    }
}

TEST(SequenceAssembly, NothingRingsPastTheLastBar)
{
    // One 4/4 bar of E4s, a half, a quarter and a half note: the last note is cut where the piece ends, so that the
    // piece lasts its bar, as long as the status bar counts it.
    TestScore score(1, 1);
    score.beat(0, 0, 0, 2);
    score.beat(0, 0, 0, 4);
    score.beat(0, 0, 0, 2);
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
    using tesk::testing::noteOff;
    using tesk::testing::noteOn;
    EXPECT_EQ(tesk::testing::noteEvents(sequence),
              (std::vector<tesk::testing::NoteEvent>{noteOn(0, 0, 64, 95), noteOff(1920, 0, 64), noteOn(1920, 0, 64, 95),
                                                     noteOff(2880, 0, 64), noteOn(2880, 0, 64, 95), noteOff(3840, 0, 64)}));
    EXPECT_EQ(sequence.length, 3840);
}

TEST(SequenceAssembly, EndingsWithABarBetweenThemPlayEachBarOncePerPass)
{
    // |: 1 2 3 [1.,3. 4 :|] 5 [2.,4. 6 :|] with four passes, a whole note in each bar.
    TestScore score(1, 6);
    for (int bar = 0; bar < 6; ++bar)
        score.beats(0, bar, 0, 1, 1);
    score.repeatOpen(0).repeatClose(3, 3).alternative(3, 0b0101).repeatClose(5, 3).alternative(5, 0b1010);
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
    EXPECT_EQ(playedBars(sequence), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 4, 5, 0, 1, 2, 3, 0, 1, 2, 4, 5}));
    EXPECT_EQ(tesk::testing::noteStarts(sequence).size(), 18u);
}

TEST(SequenceAssembly, ATieHoldsWhileAnotherTrackPlaysOnInAnOverfullBar)
{
    // Track 1: a whole note tied over to bar 2. Track 2: five quarter notes in bar 1, so bar 1 lasts five beats.
    TestScore score(2, 2);
    score.beats(0, 0, 0, 1, 1);
    score.beat(0, 1, 0, 1)["notes"][0]["type"]["value"] = 2;
    score.beats(1, 0, 0, 4, 5).beats(1, 1, 0, 1, 1);
    const PlaybackSequence sequence = tesk::buildPlaybackSequence(score.build(), 0);
    std::vector<tesk::testing::NoteEvent> held;
    for (const PlaybackEvent& event : sequence.events)
        if (event.track == 0 && (tesk::midiMessage::status(event.message) & 0xE0) == 0x80)
            held.push_back({event.tick, (tesk::midiMessage::status(event.message) & 0xF0) == 0x90, 0,
                            tesk::midiMessage::data1(event.message), 0});
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].tick, 0);
    EXPECT_EQ(held[1].tick, 4800 + 3840) << "held through the fifth beat to the end of the tied whole note";
}
