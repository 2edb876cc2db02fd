// Automatic finger positioning: a 1,000-bar six-string track of four-note chords (target 300 ms), and one chord
// of sixteen notes at the twelfth fret of sixteen close-tuned strings, which runs into the search's bound (target
// 50 ms).
#include <benchmark/benchmark.h>

#include "bench/tools/tab_track.h"
#include "tools/finger_positioning.h"

#include <functional>
#include <vector>

namespace {

using tesk::Json;
using tesk::bench::benchNote;
using tesk::bench::benchTrack;

void positionThousandBarsOfFourNoteChords(benchmark::State& state)
{
    // Chords wandering up and down the neck, so that most of them move.
    const Json track = benchTrack({64, 59, 55, 50, 45, 40}, 1000, 4, [](int i) {
        const int base = 2 + (i * 5) % 12;
        return std::vector<Json>{benchNote(2, base + 1), benchNote(3, base), benchNote(4, base + 2), benchNote(5, base + 2)};
    });
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = track;
        state.ResumeTiming();
        tesk::editing::automaticPosition(copy, 0, 999);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(positionThousandBarsOfFourNoteChords)->Unit(benchmark::kMillisecond)->UseRealTime();

void positionOneChordUpToTheBound(benchmark::State& state)
{
    std::vector<int> tuning;
    for (int i = 0; i < 16; ++i)
        tuning.push_back(70 - i);
    const Json track = benchTrack(tuning, 1, 1, [](int) {
        std::vector<Json> notes;
        for (int s = 1; s <= 16; ++s)
            notes.push_back(benchNote(s, 12));
        return notes;
    });
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = track;
        state.ResumeTiming();
        tesk::editing::automaticPosition(copy, 0, 0);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(positionOneChordUpToTheBound)->Unit(benchmark::kMillisecond)->UseRealTime();

}
