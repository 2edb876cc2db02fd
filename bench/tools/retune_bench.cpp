// Moving chords across the strings: a 1,000-bar six-string track of open chords (and the chord of strings.gp5)
// retuned onto seven strings with a capo at fret 2, where every chord has notes the capo covers (target 300 ms),
// and the same track transposed down a semitone within the frets, where every open string note falls below the
// nut (target 300 ms). Each chord's notes must change strings, so every beat is searched for its shape. And one
// beat of sixteen notes on sixteen close-tuned strings, which runs into the search's bound (target 5 ms).
#include <benchmark/benchmark.h>

#include "bench/tools/tab_track.h"
#include "tools/retune.h"

#include <array>
#include <vector>

namespace {

using tesk::Json;
using tesk::bench::benchNote;
using tesk::bench::benchTrack;

// Frets on strings 1 to 6, -1 where the string is not played: F4 C#4 A#3 F#3 D3 A#2 at frets 1 to 6, then the
// open A minor, A, C and D major chords and the F major barre chord at fret 1.
constexpr std::array<std::array<int, 6>, 6> chordShapes = {{
    {1, 2, 3, 4, 5, 6},
    {0, 1, 2, 2, 0, -1},
    {0, 2, 2, 2, 0, -1},
    {0, 1, 0, 2, 3, -1},
    {2, 3, 2, 0, -1, -1},
    {1, 1, 2, 3, 3, 1},
}};

Json openChordTrack(int fretShift)
{
    return benchTrack({64, 59, 55, 50, 45, 40}, 1000, 4, [fretShift](int i) {
        std::vector<Json> notes;
        const std::array<int, 6>& shape = chordShapes[std::size_t(i) % chordShapes.size()];
        for (int string = 1; string <= 6; ++string)
            if (shape[std::size_t(string - 1)] >= 0)
                notes.push_back(benchNote(string, shape[std::size_t(string - 1)] + fretShift));
        return notes;
    });
}

void retuneOpenChordsOntoSevenStringsWithACapo(benchmark::State& state)
{
    const Json before = openChordTrack(0);
    Json after = before;
    after["strings"].push_back({{"value", 35}});
    after["offset"] = 2;
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = after;
        state.ResumeTiming();
        if (!tesk::editing::retuneOnNeck(before, copy, false, false))
            state.SkipWithError("a chord found no place");
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(retuneOpenChordsOntoSevenStringsWithACapo)->Unit(benchmark::kMillisecond)->UseRealTime();

void transposeOpenChordsDownASemitone(benchmark::State& state)
{
    const Json before = openChordTrack(0);
    const Json lowered = openChordTrack(-1);
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = lowered;
        state.ResumeTiming();
        if (!tesk::editing::placeMovedPitches(before, copy, false, false, tesk::editing::NeckReach::WithinNeck))
            state.SkipWithError("a chord found no place");
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(transposeOpenChordsDownASemitone)->Unit(benchmark::kMillisecond)->UseRealTime();

void retuneOneChordUpToTheBound(benchmark::State& state)
{
    // Sixteen strings a semitone apart, every other one at fret 30: under a capo at fret 13 every note has a place
    // on nearly every string, three more strings below, and no hand spans the chord.
    std::vector<int> tuning;
    for (int open = 70; open > 54; --open)
        tuning.push_back(open);
    const Json before = benchTrack(tuning, 1, 1, [](int) {
        std::vector<Json> notes;
        for (int string = 1; string <= 16; ++string)
            notes.push_back(benchNote(string, string % 2 == 0 ? 12 : 30));
        return notes;
    });
    Json after = before;
    after["offset"] = 13;
    for (const int open : {54, 53, 52})
        after["strings"].push_back({{"value", open}});
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = after;
        state.ResumeTiming();
        tesk::editing::retuneOnNeck(before, copy, false, false);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(retuneOneChordUpToTheBound)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thousand bars of two voices: voice 1 holds B3 and the low E for the whole bar while voice 2 plays sixteenths
// across strings 5 to 3. Down a minor third the low E fits no string, so every bar's notes are placed together
// after the beats one by one have shifted it, each search stopped by its bound.
void transposeHeldNotesUnderSixteenthsWithOctaveShift(benchmark::State& state)
{
    const auto track = [](int fretShift) {
        Json held = benchTrack({64, 59, 55, 50, 45, 40}, 1000, 1, [fretShift](int) {
            return std::vector<Json>{benchNote(2, fretShift), benchNote(6, fretShift)};
        });
        constexpr std::array<std::array<int, 2>, 4> run = {{{5, 2}, {4, 2}, {3, 1}, {4, 2}}};
        for (std::size_t bar = 0; bar < held["measures"].size(); ++bar) {
            Json& voices = held["measures"][bar]["voices"];
            voices[0]["beats"][0]["duration"] = {{"value", 1}};
            for (int i = 0; i < 16; ++i) {
                const auto& [string, fret] = run[std::size_t(i) % run.size()];
                voices[1]["beats"].push_back({{"start", 960 + 3840 * int(bar) + 240 * i},
                                               {"duration", {{"value", 16}}},
                                               {"notes", Json::array({benchNote(string, fret + fretShift)})}});
            }
        }
        return held;
    };
    const Json before = track(0);
    const Json lowered = track(-3);
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = lowered;
        state.ResumeTiming();
        tesk::editing::placeMovedPitches(before, copy, false, true, tesk::editing::NeckReach::WithinNeck);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(transposeHeldNotesUnderSixteenthsWithOctaveShift)->Unit(benchmark::kMillisecond)->UseRealTime();

}
