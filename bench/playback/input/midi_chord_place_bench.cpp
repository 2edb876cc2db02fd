// Automatic fingering at its worst: 16 pitches on 16 strings that every string can reach across a fret range of
// 255, so that the search spends its whole visit budget (target: under 5 ms a call, on the GUI thread).
#include <benchmark/benchmark.h>

#include <vector>

#include "playback/input/midi_chord_place.h"

namespace {

void placeWorstChord(benchmark::State& state)
{
    const std::vector<int> tuning(16, 40);
    std::vector<int> pitches;
    for (int i = 0; i < 16; ++i)
        pitches.push_back(100 - i);
    const std::vector<bool> occupied(17, false);
    std::vector<tesk::midiChord::Fingering> result;
    for (auto _ : state) {
        const bool placed = tesk::midiChord::place(pitches, tuning, 0, 255, occupied, result);
        benchmark::DoNotOptimize(placed);
        if (!placed)
            state.SkipWithError("the chord found no placement");
    }
}
BENCHMARK(placeWorstChord)->Unit(benchmark::kMillisecond);

}
