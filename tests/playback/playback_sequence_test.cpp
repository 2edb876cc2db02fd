/*
 * Checks the tick arithmetic of PlaybackSequence: from played ticks to score ticks, back again,
 * and to milliseconds. Played ticks run through repeats in the order heard, while score ticks
 * point into the written bars, so one score tick can have several played ticks. Segments link the
 * two by bar, feel segments bend time inside a pair of notes, and scoreOffset alone links them
 * when there are no segments. Default values and copy and move behaviour are checked as well.
 */
#include "playback/playback_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

struct TickCase {
    const char* name;
    std::int64_t in;
    std::int64_t out;
};

// With no segments the mapping rests on the offset alone: played tick 0 is score tick 960.
PlaybackSequence straightScore()
{
    PlaybackSequence sequence;
    sequence.scoreOffset = 960;
    return sequence;
}

// Bars 0 and 1 of 4/4 (score starts 960 and 4800), bar 1 repeated once: played order 0, 1, 1, then bar 2.
PlaybackSequence repeatedSecondBar()
{
    PlaybackSequence sequence;
    sequence.scoreOffset = 960;
    // Each entry holds the played start, the score start, the length and the bar number. Bar 1
    // appears twice with the same score start, 4800, but with played starts 3840 and 7680.
    sequence.segments = {{0, 960, 3840, 0}, {3840, 4800, 3840, 1}, {7680, 4800, 3840, 1}, {11520, 8640, 3840, 2}};
    sequence.length = 15360;
    return sequence;
}

}

TEST(PlaybackSequence, DefaultsAreTheValuesBuildersStartFrom)
{
    // Default construction must leave looping and the trainer off and the lists empty, so that a
    // builder has to set only what it uses.
    const PlaybackSequence sequence;
    EXPECT_EQ(sequence.clickAccentNote, 37);
    EXPECT_EQ(sequence.clickNote, 37);
    EXPECT_EQ(sequence.clickAccentVelocity, 127);
    EXPECT_EQ(sequence.clickVelocity, 90);
    EXPECT_EQ(sequence.countInBeats, 0);
    EXPECT_EQ(sequence.countInBeatTicks, 960);
    EXPECT_EQ(sequence.countInSkipTicks, 0);
    EXPECT_FALSE(sequence.loopEnabled);
    EXPECT_FALSE(sequence.trainerEnabled);
    EXPECT_EQ(sequence.trainerStartPercent, 50);
    EXPECT_EQ(sequence.trainerTargetPercent, 100);
    EXPECT_EQ(sequence.trainerStepPercent, 10);
    EXPECT_EQ(sequence.loopPasses, 0);
    EXPECT_EQ(sequence.loopStart, 0);
    EXPECT_EQ(sequence.loopEnd, 0);
    EXPECT_EQ(sequence.length, 0);
    EXPECT_EQ(sequence.scoreOffset, 0);
    EXPECT_EQ(sequence.tailMs, 0);
    EXPECT_TRUE(sequence.events.empty());
    EXPECT_TRUE(sequence.segments.empty());
    EXPECT_TRUE(sequence.tempos.empty());
}

TEST(PlaybackSequence, CopyIsDeepAndMoveEmptiesTheSource)
{
    PlaybackSequence source = repeatedSecondBar();
    source.metaEvents.push_back({0, 6, {'A'}});
    source.trackNames = {"Lead"};
    PlaybackSequence copy = source;
    // Writes through the copy's nested data; a shared buffer would change the source's 'A' too.
    copy.metaEvents[0].data[0] = 'B';
    EXPECT_EQ(source.metaEvents[0].data[0], 'A');

    PlaybackSequence moved;
    moved = std::move(source);
    EXPECT_EQ(moved.segments.size(), 4u);
    EXPECT_EQ(moved.length, 15360);
    // Reading the source after the move is deliberate: its lists are expected to be empty, not
    // merely in some valid state.
    EXPECT_TRUE(source.segments.empty());
    EXPECT_TRUE(source.metaEvents.empty());
}

TEST(PlaybackSequence, WithoutSegmentsPlayedTicksAreScoreTicksLessTheOffset)
{
    const PlaybackSequence sequence = straightScore();
    const TickCase toScore[] = {{"start", 0, 960}, {"later", 1234, 2194}};
    for (const auto& c : toScore)
        EXPECT_EQ(sequence.scoreTick(c.in), c.out) << c.name;
    // A score tick ahead of the offset would come out negative, 100 - 960 = -860, and is held at
    // 0.
    const TickCase toPlayed[] = {{"first bar start", 960, 0}, {"inside", 2000, 1040}, {"before the first bar", 100, 0}};
    for (const auto& c : toPlayed)
        EXPECT_EQ(sequence.playedTick(c.in, 0), c.out) << c.name;
}

TEST(PlaybackSequence, ScoreTickFollowsTheUnrolledBars)
{
    PlaybackSequence sequence = repeatedSecondBar();
    sequence.segments.front().playedStart = 120; // a grace-note lead-in before the first bar
    // The distance into the segment is added to its score start: 7690 is 10 ticks into the second
    // pass, so 4800 + 10 = 4810. Ticks outside the segments are clamped at both ends, with 8640 +
    // 3840 = 12480 as the upper limit.
    const TickCase cases[] = {
        {"lead-in clamps to the first bar start", 0, 960},
        {"first bar", 120 + 100, 1060},
        {"second pass of bar 1", 7680 + 10, 4810},
        {"bar 2", 11520, 8640},
        {"past the end stays at the last bar end", 99999, 8640 + 3840},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequence.scoreTick(c.in), c.out) << c.name;
}

TEST(PlaybackSequence, PlayedTickChoosesThePassNowPlaying)
{
    const PlaybackSequence sequence = repeatedSecondBar();
    struct Case {
        const char* name;
        std::int64_t score;
        std::int64_t current;
        std::int64_t played;
    };
    // Score tick 5000 is 200 ticks into bar 1, so it is heard at 3840 + 200 = 4040 and at 7680 +
    // 200 = 7880. The current played tick decides which one is returned; a bar played once has one
    // answer whatever is playing.
    const Case cases[] = {
        {"nothing playing: first pass", 5000, 0, 4040},
        {"playing the first pass", 5000, 4000, 4040},
        {"playing the second pass", 5000, 8000, 7880},
        {"bar 0 while the second pass plays", 1000, 8000, 40},
        {"bar 2 after the repeat", 9000, 12000, 11880},
        {"outside every bar", 20000, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequence.playedTick(c.score, c.current), c.played) << c.name;
}

TEST(PlaybackSequence, SkippedAlternateEndingMapsToPlayedTickZero)
{
    PlaybackSequence sequence;
    // Score tick 5000 lies in bar 1, from 4800 up to 8640, which no segment covers, so there is no
    // played position to return and the result is 0.
    sequence.segments = {{0, 960, 3840, 0}, {3840, 8640, 3840, 2}}; // bar 1 never plays
    EXPECT_EQ(sequence.playedTick(5000, 0), 0);
}

TEST(PlaybackSequence, TripletFeelMapsBothWays)
{
    PlaybackSequence sequence = straightScore();
    // Two written notes of 480 ticks are played as 640 and 320 within the same 960 ticks.
    sequence.feelSegments = {{0, 480}};
    // In the long note 320 * 480 / 640 = 240, giving 1200; in the short one 480 + 160 * 480 / 320
    // = 720, giving 1680. Fractions are dropped: 959 gives 480 + 478.5, so 1918 and not 1919.
    const TickCase toScore[] = {{"pair start", 0, 960},        {"inside the long note", 320, 1200},
                                {"end of the long note", 639, 1439}, {"short note", 640, 1440},
                                {"inside the short note", 800, 1680}, {"end of the pair", 959, 1918},
                                {"after the pair", 960, 1920}};
    for (const auto& c : toScore)
        EXPECT_EQ(sequence.scoreTick(c.in), c.out) << c.name;
    const TickCase toPlayed[] = {{"half the first note", 1200, 320}, {"second note", 1440, 640},
                                 {"half the second note", 1680, 800}, {"after the pair", 1920, 960}};
    for (const auto& c : toPlayed)
        EXPECT_EQ(sequence.playedTick(c.in, 0), c.out) << c.name;
}

TEST(PlaybackSequence, MillisecondsAddUpOverTheTempoMap)
{
    PlaybackSequence sequence;
    EXPECT_DOUBLE_EQ(sequence.millisecondsAt(960), 500.0); // 120 bpm before any entry
    // The first quarter at 60 bpm takes 1000 ms and the second at 120 bpm takes 500 ms, so a
    // tick's time is the sum over the tempo stretches ahead of it.
    sequence.tempos = {{0, 60}, {960, 120}};
    EXPECT_DOUBLE_EQ(sequence.millisecondsAt(0), 0.0);
    EXPECT_DOUBLE_EQ(sequence.millisecondsAt(960), 1000.0);
    EXPECT_DOUBLE_EQ(sequence.millisecondsAt(1920), 1500.0);
}
