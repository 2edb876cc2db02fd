/*
 * Checks the player's timing against numbers worked out by hand: ticks to milliseconds and back,
 * the trainer's tempo in each pass, the delays of the ports, the merging of port slots and the
 * schedule built for a loop. The sequences with notes come from SequenceBuilder, and a schedule
 * entry points into the sequence's events by index, so the two must be read together. A tempo map
 * made from the sequence's tempos and a PortTiming go into buildSchedule. Ticks count 960 to the
 * quarter note.
 */
#include <gtest/gtest.h>

#include "playback/player/schedule.h"
#include "tests/playback/player/sequence_builder.h"

namespace {

using namespace tesk::midi;
using tesk::testing::packed;
using tesk::testing::SequenceBuilder;

TEST(TempoMap, TicksAndMillisecondsFollowTheTempoChanges)
{
    // No tempo is given before tick 960, so 120 bpm holds there and 960 ticks take 500 ms. The
    // next 960 ticks at 60 bpm take 1000 ms, and 960 more at 240 bpm take 250 ms, which gives 1500
    // and 1750 at the last two points.
    const TempoMap map({{960, 60}, {1920, 240}});
    const struct {
        std::int64_t tick;
        double ms;
    } points[] = {{0, 0.0}, {480, 250.0}, {960, 500.0}, {1440, 1000.0}, {1920, 1500.0}, {2880, 1750.0}};
    for (const auto& point : points) {
        EXPECT_DOUBLE_EQ(map.time(point.tick), point.ms) << point.tick;
        EXPECT_EQ(map.tickAt(point.ms), point.tick) << point.ms;
    }
    // 500 ms reach tick 960; the other 750 ms at 60 bpm are 720 ticks, hence 1680.
    EXPECT_EQ(map.tickAt(1250.0), 1680);
    EXPECT_DOUBLE_EQ(TempoMap(std::vector<PlaybackTempo>{}).time(960), 500.0);
    // A change at a tick has taken no time at that tick.
    EXPECT_DOUBLE_EQ(TempoMap({{0, 30}}).time(960), 2000.0);
}

TEST(TrainerTempo, ThePercentStepsTowardTheTargetAndStopsThere)
{
    PlaybackSequence rising;
    // Start, target and step keep their defaults, which the expected row shows to be 50, 100 and
    // 10.
    rising.baseTempos = {{0, 120}};
    const int risingPercents[] = {50, 60, 70, 80, 90, 100, 100, 100};
    for (int pass = 0; pass < 8; ++pass)
        EXPECT_EQ(trainerPercent(rising, pass), risingPercents[pass]) << pass;
    rising.trainerStartPercent = 55;
    // 55 percent of 120 bpm is 66.
    EXPECT_EQ(trainerTempos(rising, 0).front().bpm, 66);

    PlaybackSequence falling;
    falling.trainerStartPercent = 100;
    falling.trainerTargetPercent = 60;
    // The step is a positive amount even when the percent falls. After 100, 85 and 70 the next
    // value would be 55, so the target 60 takes over.
    falling.trainerStepPercent = 15;
    const int fallingPercents[] = {100, 85, 70, 60, 60};
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_EQ(trainerPercent(falling, pass), fallingPercents[pass]) << pass;
    // 60 percent of 1 bpm is 0.6, yet the tempo must not drop to 0.
    falling.baseTempos = {{0, 1}};
    EXPECT_EQ(trainerTempos(falling, 3).front().bpm, 1);
}

TEST(PortTiming, TheBaseDelayKeepsTheEarliestPortFromBeingDueBeforeTheStart)
{
    const PortTiming timing = portTiming({1, 2, -1, -1}, {200, -100, -400, 900});
    // The lowest delay of a slot that has a port is -100, so the base is 100. Slot 2 asks for -400
    // but has port -1 and does not count.
    EXPECT_DOUBLE_EQ(timing.base, 100.0);
    EXPECT_DOUBLE_EQ(timing.delay[0], 200.0);
    EXPECT_DOUBLE_EQ(timing.delay[1], -100.0);
    // A delay of 900 is held at 500, even for a slot without a port.
    EXPECT_DOUBLE_EQ(timing.delay[3], 500.0);
}

TEST(PortMerging, SlotsOnOneDeviceMoveToTheLowestOfThem)
{
    const std::array<int, 4> ports{1, 2, 1, -1};
    EXPECT_EQ(mergedSlot(2, ports), 0);
    EXPECT_EQ(mergedSlot(1, ports), 1);
    EXPECT_EQ(mergedSlot(3, ports), 3);
    // The value -1 is matched like a port number: slots 0, 1 and 3 share it, so 3 moves to 0. In
    // the line before, slot 3 was alone with it and stayed.
    EXPECT_EQ(mergedSlot(3, {-1, -1, 4, -1}), 0);
    // The note sits on channel 3 of slot 2. Slots 0 and 2 both name port 1, so the slot bits
    // become 0 while the channel stays in the status 0x93.
    PlaybackSequence sequence = SequenceBuilder().note(0, 0, 10, 60, 3, 2).build();
    mergeEqualPorts(sequence, ports);
    EXPECT_EQ(sequence.events[0].message, packed(0x93, 60, 100, 0));
}

TEST(Schedule, TheLoopTakesItsRangeAndMovesTheNoteOffsOfItsNotesBeforeItsEnd)
{
    PlaybackSequence sequence = SequenceBuilder()
                                    .tempo(0, 120)
                                    .note(0, 0, 2000, 60)       // struck inside, ends after the loop
                                    .note(0, 480, 240, 62)      // wholly inside
                                    .note(1, 1000, 100, 64)     // after the loop
                                    .controller(960, 0, 7, 90)  // at the loop's end: outside
                                    .build();
    sequence.loopEnabled = true;
    sequence.loopStart = 0;
    sequence.loopEnd = 960;
    const TempoMap map(sequence.tempos);
    PortTiming timing;
    timing.delay[0] = -20.0;
    timing.base = 20.0;
    const auto schedule = buildSchedule(sequence, map, 0, timing);
    std::vector<std::uint32_t> messages;
    for (const auto& entry : schedule)
        messages.push_back(sequence.events[entry.event].message);
    // Key 60 would end at 2000, so its note-off moves to 959, the last tick inside the loop, and
    // comes after the one of key 62 at 720.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{packed(0x90, 60, 100), packed(0x90, 62, 100), packed(0x80, 62, 0),
                                                    packed(0x80, 60, 0)}));
    // An entry's time already holds the delay of its slot (-20) but not the base, which is kept
    // apart.
    EXPECT_DOUBLE_EQ(schedule.back().time, map.time(959) - 20.0);

    // Started inside the loop, a note struck before the start is not the loop's, nor is its note-off.
    const auto later = buildSchedule(sequence, map, 400, timing);
    // Only key 62, struck at 480, is left with its note-off at 720.
    ASSERT_EQ(later.size(), 2U);
    EXPECT_EQ(sequence.events[later[0].event].message, packed(0x90, 62, 100));
    EXPECT_EQ(sequence.events[later[1].event].message, packed(0x80, 62, 0));
}

}
