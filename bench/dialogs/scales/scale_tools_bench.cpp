// The scale tools over the generated 1,000-bar, 10-track score, all tracks, whole track: one analysis of the
// scale detection as a spin-box step runs it, with the church modes and with every library scale (target 50 ms),
// and the modal shift's count of matching notes (target 20 ms).
#include <benchmark/benchmark.h>

#include "bench/bench_scores.h"
#include "scales/scale_library.h"
#include "tools/modal_shift.h"
#include "tools/scale_detection.h"

namespace {

tesk::editing::PitchScope everyTrack(const tesk::Json& song)
{
    tesk::editing::PitchScope scope;
    scope.allTracks = true;
    scope.firstBar = 0;
    scope.lastBar = int(song.at("measureHeaders").size()) - 1;
    return scope;
}

void detectScalesOfGeneratedScore(benchmark::State& state)
{
    const std::unique_ptr<tesk::Score> generated = tesk::bench::generatedScore();
    const tesk::Json& song = generated->document.at("song");
    const tesk::editing::PitchScope scope = everyTrack(song);
    const std::vector<int> transpositions(song.at("tracks").size(), 0);
    const bool diatonicOnly = state.range(0) != 0;
    for (auto _ : state) {
        const auto candidates = tesk::editing::rateScales(tesk::editing::gatherNoteWeights(song, scope, transpositions),
                                                          tesk::scaleLibrary::definitions(), diatonicOnly);
        if (candidates.empty())
            state.SkipWithError("no candidates");
        benchmark::DoNotOptimize(candidates.data());
    }
}
BENCHMARK(detectScalesOfGeneratedScore)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void countMatchingNotesOfGeneratedScore(benchmark::State& state)
{
    const std::unique_ptr<tesk::Score> generated = tesk::bench::generatedScore();
    const tesk::Json& song = generated->document.at("song");
    const tesk::editing::PitchScope scope = everyTrack(song);
    const std::vector<int> transpositions(song.at("tracks").size(), 0);
    const std::vector<int>& major = tesk::scaleLibrary::definitions().at(0).degrees;
    for (auto _ : state) {
        const tesk::editing::MatchCount count = tesk::editing::countMatchingNotes(song, scope, transpositions, 0, &major);
        if (count.total == 0)
            state.SkipWithError("no notes counted");
        state.counters["notes"] = double(count.total);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(countMatchingNotesOfGeneratedScore)->Unit(benchmark::kMillisecond);

}
