// Building the timing plan of a 1,000-bar score with repeats, tempo ramps and triplet feel (target: under 20 ms).
#include "playback/mix_automation.h"
#include "tests/playback/test_score.h"
#include "view/timing_plan.h"

#include <benchmark/benchmark.h>

namespace {

// Generates a two-track score and times two stages over it: deriving the mix automation, and
// combining the score with the tempo lane into a playback plan. Score building stays outside both
// timed loops.
tesk::Score thousandBarScore()
{
    using tesk::testing::TestScore;
    TestScore source(2, 1000);
    for (int bar = 0; bar < 1000; ++bar) {
        for (int track = 0; track < 2; ++track) {
            if (bar % 4 == 3)
                source.beats(track, bar, 0, 8, 8);
            else
                source.beats(track, bar, 0, 4, 4);
        }
        if (bar % 4 == 3)
            source.tripletFeel(bar, 1);
        // Repeats cover eight bars each, 0 to 7 up to 992 to 999, so the last one closes on the
        // final bar.
        if (bar % 8 == 0)
            source.repeatOpen(bar);
        if (bar % 8 == 7)
            source.repeatClose(bar, 1);
        if (bar % 16 == 1) {
            // Targets alternate: bar 1 ramps to 160, bar 17 to 90, bar 33 to 160 again, so
            // successive ramps differ.
            const double target = (bar / 16) % 2 == 0 ? 160 : 90;
            TestScore::setMixChange(source.song()["tracks"][0]["measures"][bar]["voices"][0]["beats"][0],
                                    TestScore::mixChange({{"tempo", TestScore::mixItem(target, 8)}}));
        }
    }
    return source.build();
}

void BM_BuildTimingPlan(benchmark::State& state)
{
    const tesk::Score score = thousandBarScore();
    // Built before the loop so that only buildTimingPlan is timed; BM_BuildMixAutomation measures
    // this step alone.
    const tesk::mixing::Lane tempo = tesk::buildMixAutomation(score).tempo;
    std::size_t segments = 0;
    for (auto _ : state) {
        PlaybackSequence plan = tesk::mixing::buildTimingPlan(score, tempo);
        segments = plan.segments.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_BuildTimingPlan)->Unit(benchmark::kMillisecond);

void BM_BuildMixAutomation(benchmark::State& state)
{
    const tesk::Score score = thousandBarScore();
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::buildMixAutomation(score));
}
BENCHMARK(BM_BuildMixAutomation)->Unit(benchmark::kMillisecond);

}
