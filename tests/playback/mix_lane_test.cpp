/*
 * Exercises a lane of values over time, such as a volume or a tempo in bpm, built from an initial
 * value and changes keyed by tick. Small helpers build a finalized lane and gather its tempo
 * steps. The tests then read the lane in two ways: as the value in force at a tick, and as the
 * separate steps a ramp breaks into. Positions are in ticks, ramp lengths in quarters of 960
 * ticks.
 */
#include "playback/mix_lane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

using tesk::mixing::Change;
using tesk::mixing::Lane;

namespace {

// The changes must be in place before finalize() runs, so tests that edit a lane afterwards do it
// on purpose.
Lane lane(double initial, std::map<std::int64_t, Change> changes)
{
    Lane result;
    result.initial = initial;
    result.changes = std::move(changes);
    result.finalize();
    return result;
}

// A duration of 0 makes the change immediate; 2 makes a ramp of 1920 ticks.
Change to(double value, std::int32_t duration = 0)
{
    Change change;
    change.value = value;
    change.duration = duration;
    return change;
}

struct ValueCase {
    const char* name;
    std::int64_t tick;
    double value;
};

// With a first tick and an offset of 0, the keys are the lane's own ticks.
std::map<std::int64_t, std::int32_t> steps(const Lane& lane, std::int64_t lastTick)
{
    std::map<std::int64_t, std::int32_t> result;
    lane.tempoSteps(lastTick, 0, result, 0);
    return result;
}

}

TEST(MixLane, WithoutChangesEveryTickHoldsTheInitialValue)
{
    const Lane volume = lane(100, {});
    for (std::int64_t tick : {0, 960, 1'000'000})
        EXPECT_EQ(volume.valueAt(tick), 100.0) << tick;
}

TEST(MixLane, ValuesThroughImmediateChangesAndRamps)
{
    // 64 until 1920, a ramp to 96 over two quarters from 4800, then an immediate drop to 10 at 9600.
    const Lane volume = lane(64, {{4800, to(96, 2)}, {9600, to(10)}, {1920, to(64)}});
    const ValueCase cases[] = {
        {"before the first change", 0, 64},     {"ramp start holds the value before it", 4800, 64},
        {"one quarter into the ramp", 5760, 80}, {"ramp end", 6720, 96},
        {"after the ramp", 8000, 96},           {"immediate change at its tick", 9600, 10},
        {"long after", 50000, 10},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(volume.valueAt(c.tick), c.value) << c.name;
    // One segment for each change, in tick order whatever order the list above has, so index 1 is
    // the ramp.
    ASSERT_EQ(volume.segments.size(), 3u);
    EXPECT_EQ(volume.segments[1].end, 4800 + 1920);
}

TEST(MixLane, RampInterruptedByAnotherChangeStartsTheNextFromWhereItGot)
{
    // The first ramp is half done at 1920, so the second falls from 50, not from 100, and is at 25
    // half a quarter later.
    const Lane volume = lane(0, {{0, to(100, 4)}, {1920, to(0, 1)}});
    EXPECT_DOUBLE_EQ(volume.valueAt(1920), 50.0);
    EXPECT_DOUBLE_EQ(volume.valueAt(2400), 25.0);
}

TEST(MixLane, ExplicitStartValueReplacesTheValueInForce)
{
    Change restored = to(96, 2);
    // The ramp runs from 32 to 96 and is at 64 half way; from the 64 in force it would be at 80
    // there.
    restored.from = 32;
    const Lane volume = lane(64, {{960, restored}});
    EXPECT_DOUBLE_EQ(volume.valueAt(959), 64.0);
    EXPECT_DOUBLE_EQ(volume.valueAt(960), 32.0);
    EXPECT_DOUBLE_EQ(volume.valueAt(1920), 64.0);
}

TEST(MixLane, ChangedAfterFinalizingGivesTheSameValuesAsFinalized)
{
    Lane walked = lane(64, {{960, to(96, 2)}});
    // Added after finalize(), so whatever that call worked out does not know this change, yet
    // valueAt() must honour it.
    walked.changes[2400] = to(0, 1);
    Lane finalized = walked;
    finalized.finalize();
    // A stride of 37 reads at uneven places inside both ramps and on either side of the cut at
    // 2400.
    for (std::int64_t tick = 0; tick < 5000; tick += 37)
        EXPECT_DOUBLE_EQ(walked.valueAt(tick), finalized.valueAt(tick)) << tick;
}

TEST(MixLane, TempoRampBecomesOneBpmSteps)
{
    // Twenty bpm over 3840 ticks is a step every 192 ticks, and the starting 120 makes the 21st
    // entry.
    const auto down = steps(lane(120, {{960, to(100, 4)}}), 100000);
    ASSERT_EQ(down.size(), 21u);
    EXPECT_EQ(down.begin()->first, 960);
    EXPECT_EQ(down.begin()->second, 120);
    EXPECT_EQ(down.rbegin()->first, 960 + 3840);
    EXPECT_EQ(down.rbegin()->second, 100);

    const auto up = steps(lane(120, {{0, to(124, 2)}}), 100000);
    const std::map<std::int64_t, std::int32_t> expected{{0, 120}, {480, 121}, {960, 122}, {1440, 123}, {1920, 124}};
    EXPECT_EQ(up, expected);
}

TEST(MixLane, NextChangeCutsARampShort)
{
    const auto cut = steps(lane(120, {{0, to(100, 4)}, {1000, to(90)}}), 100000);
    EXPECT_EQ(cut.count(960), 1u);
    EXPECT_EQ(cut.at(960), 115);
    EXPECT_EQ(cut.at(1000), 90);
    EXPECT_EQ(cut.size(), 7u); // 120 .. 115 at 0 .. 960, then 90

    // 60 bpm over one quarter: a step every 16 ticks, cut after the one at 192 by a change at 200.
    const auto fast = steps(lane(60, {{0, to(120, 1)}, {200, to(80)}}), 100000);
    EXPECT_EQ(fast.size(), 1u + 12u + 1u);
    EXPECT_EQ(fast.at(192), 72);
    EXPECT_EQ(fast.count(208), 0u);
}

TEST(MixLane, TempoStepsAreKeyedByPlayedTickAndClamped)
{
    // Tempos stay within 1 to 1000, so -5 is sent as 1 and 2000 as 1000.
    const Lane tempo = lane(120, {{960, to(2000)}, {4800, to(-5)}, {8640, to(150)}});
    std::map<std::int64_t, std::int32_t> played;
    tempo.tempoSteps(8000, 1920, played, 100);
    // The change at 960 lies before the first tick and the one at 8640 after the last.
    const std::map<std::int64_t, std::int32_t> expected{{4800 - 1920 + 100, 1}};
    EXPECT_EQ(played, expected);
    played.clear();
    tempo.tempoSteps(8000, 0, played, 0);
    EXPECT_EQ(played.at(960), 1000);
}

TEST(MixLane, RampWithMoreStepsThanTicksMatchesTheStepwiseDefinition)
{
    const std::int64_t span = 960;
    const double from = 100;
    const double target = 2600; // 2500 steps over 960 ticks
    std::map<std::int64_t, double> expected{{0, from}};
    const std::int64_t n = 2500;
    // Several steps share a tick and the last one wins: i = 1 and 2 both land on tick 0, which
    // ends up at 102.
    for (std::int64_t i = 1; i <= n; ++i)
        expected[span * i / n] = std::round(from + (target - from) * double(i) / double(n));

    std::map<std::int64_t, double> visited;
    lane(from, {{0, to(target, 1)}}).forEachStep(100000, [&](std::int64_t tick, double value) { visited[tick] = value; });
    EXPECT_EQ(visited, expected);
}

TEST(MixLane, AbsurdRampTargetsStayBoundedAndFast)
{
    // One entry for each tick from 0 to 499, plus the change at 500, however many steps the ramp
    // has.
    const auto huge = steps(lane(120, {{0, to(1e300, 127)}, {500, to(120)}}), 100000);
    EXPECT_EQ(huge.size(), 501u);
    EXPECT_EQ(huge.at(0), 1000);
    EXPECT_EQ(huge.at(499), 1000);
    EXPECT_EQ(huge.at(500), 120);
}
