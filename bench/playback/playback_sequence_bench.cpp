// Pressing Play, and every re-plan after an edit: the score's sequence with repeats unrolled and the metronome's
// clicks. Reports the events built, the memory the sequence's events take, and the process's peak resident
// memory (which includes making the score; run one benchmark alone with --benchmark_filter for its own figure).
#include <benchmark/benchmark.h>

#include "bench/bench_scores.h"
#include "bench/bench_support.h"
#include "playback/sequence_assembly.h"

namespace {

void buildWithClicks(benchmark::State& state, const tesk::Score& score)
{
    tesk::bench::resetPeakMemory();
    std::size_t events = 0;
    std::size_t eventBytes = 0;
    for (auto _ : state) {
        PlaybackSequence sequence = tesk::buildPlaybackSequence(score, 0);
        sequence.addMetronome(score, 1);
        events = sequence.events.size();
        eventBytes = sequence.events.capacity() * sizeof(PlaybackEvent);
        benchmark::DoNotOptimize(sequence);
    }
    state.counters["events"] = double(events);
    state.counters["eventsMiB"] = double(eventBytes) / (1024.0 * 1024.0);
    state.counters["peakRssMiB"] = tesk::bench::peakMemoryMiB();
}

void generatedThousandBarsTenTracks(benchmark::State& state)
{
    const auto score = tesk::bench::generatedScore();
    buildWithClicks(state, *score);
}
BENCHMARK(generatedThousandBarsTenTracks)->Unit(benchmark::kMillisecond);

void largestCorpusScore(benchmark::State& state)
{
    if (const auto score = tesk::bench::largestCorpusScore(state))
        buildWithClicks(state, *score);
}
BENCHMARK(largestCorpusScore)->Unit(benchmark::kMillisecond);

void thousandBarsOfLetRingBendsWithoutAFreeChannel(benchmark::State& state)
{
    const auto score = tesk::bench::letRingBends(1000);
    buildWithClicks(state, *score);
}
BENCHMARK(thousandBarsOfLetRingBendsWithoutAFreeChannel)->Unit(benchmark::kMillisecond);

}
