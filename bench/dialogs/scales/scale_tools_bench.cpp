// The scale tools over the generated 1,000-bar, 10-track score, all tracks, whole track: one analysis of the
// scale detection as a spin-box step runs it, with the church modes and with every library scale (target 50 ms),
// and the modal shift's count of matching notes (target 20 ms). The dialogs read the song's notes once, when
// they first analyse or count; the "FromSong" figures include that reading.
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

// The detection dialog names the 25 best scales it lists.
constexpr std::size_t shownCandidates = 25;

void detectScalesOfGeneratedScore(benchmark::State& state)
{
    const std::unique_ptr<tesk::Score> generated = tesk::bench::generatedScore();
    const tesk::Json& song = generated->document.at("song");
    const tesk::editing::PitchScope scope = everyTrack(song);
    const std::vector<int> transpositions(song.at("tracks").size(), 0);
    const bool diatonicOnly = state.range(0) != 0;
    const tesk::editing::WeighedSong weighed = tesk::editing::weighedNotes(song);
    for (auto _ : state) {
        const auto candidates = tesk::editing::rateScales(tesk::editing::gatherNoteWeights(weighed, scope, transpositions),
                                                          tesk::scaleLibrary::definitions(), diatonicOnly,
                                                          shownCandidates);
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
    const tesk::editing::ScopeNotes notes = tesk::editing::scopeNotes(song);
    for (auto _ : state) {
        const tesk::editing::MatchCount count = tesk::editing::countMatchingNotes(notes, scope, transpositions, 0, &major);
        if (count.total == 0)
            state.SkipWithError("no notes counted");
        state.counters["notes"] = double(count.total);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(countMatchingNotesOfGeneratedScore)->Unit(benchmark::kMillisecond);

// The first analysis and the first count of a dialog, which read the song's notes.
void detectScalesFromSong(benchmark::State& state)
{
    const std::unique_ptr<tesk::Score> generated = tesk::bench::generatedScore();
    const tesk::Json& song = generated->document.at("song");
    const tesk::editing::PitchScope scope = everyTrack(song);
    for (auto _ : state) {
        const auto candidates = tesk::editing::rateScales(tesk::editing::gatherNoteWeights(song, scope, {}),
                                                          tesk::scaleLibrary::definitions(), true, shownCandidates);
        benchmark::DoNotOptimize(candidates.data());
    }
}
BENCHMARK(detectScalesFromSong)->Unit(benchmark::kMillisecond);

void countMatchingNotesFromSong(benchmark::State& state)
{
    const std::unique_ptr<tesk::Score> generated = tesk::bench::generatedScore();
    const tesk::Json& song = generated->document.at("song");
    const tesk::editing::PitchScope scope = everyTrack(song);
    const std::vector<int>& major = tesk::scaleLibrary::definitions().at(0).degrees;
    for (auto _ : state) {
        const tesk::editing::MatchCount count = tesk::editing::countMatchingNotes(song, scope, {}, 0, &major);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(countMatchingNotesFromSong)->Unit(benchmark::kMillisecond);

}
