// The chord label on the generated 1,000-bar, 10-track score, at a cursor tick in the middle (target: under 1 ms)
// and over a select-all range (under 30 ms); and the voicing search at "All" on seven strings and 99 frets, the
// containment filter included, over a table of chords and tunings whose worst case must stay under 30 ms, inside
// the dialog's 80 ms debounce.
#include "bench/bench_scores.h"
#include "chords/chord_recognition.h"
#include "chords/voicings.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const tesk::Score& labelScore()
{
    static const std::unique_ptr<tesk::Score> score = tesk::bench::generatedScore();
    return *score;
}

void ChordLabelAtCursor(benchmark::State& state)
{
    const tesk::Score& score = labelScore();
    const auto& bar = score.tracks.front().measures[500];
    const std::int64_t tick = bar.start + 960;
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::chords::chordLabelText(score, tick, tick, false, 0, 0));
}
BENCHMARK(ChordLabelAtCursor)->Unit(benchmark::kMicrosecond);

void ChordLabelOverSelectAll(benchmark::State& state)
{
    const tesk::Score& score = labelScore();
    const auto& last = score.tracks.front().measures.back();
    const std::int64_t first = score.tracks.front().measures.front().start;
    const std::int64_t end = last.start + last.length - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::chords::chordLabelText(score, first, end, true, 0, 0));
}
BENCHMARK(ChordLabelOverSelectAll)->Unit(benchmark::kMillisecond);

struct VoicingCase {
    const char* name;
    tesk::chords::Definition chord;
    std::vector<int> tuning;
};

tesk::chords::Definition voicedChord(int root, int type, int extension = 0)
{
    tesk::chords::Definition d;
    d.root = root;
    d.bass = root;
    d.type = type;
    d.extension = extension;
    return d;
}

const std::vector<VoicingCase>& voicingCases()
{
    static const std::vector<VoicingCase> cases = {
        {"C major, seven-string", voicedChord(0, 0), {64, 59, 55, 50, 45, 40, 35}},
        {"C7, seven-string", voicedChord(0, 1), {64, 59, 55, 50, 45, 40, 35}},
        {"E minor, seven-string", voicedChord(4, 4), {64, 59, 55, 50, 45, 40, 35}},
        {"G9, seven-string", voicedChord(7, 1, 1), {64, 59, 55, 50, 45, 40, 35}},
        {"C5, seven-string", voicedChord(0, 14), {64, 59, 55, 50, 45, 40, 35}},
        {"E major, unison strings", voicedChord(4, 0), {64, 64, 59, 59, 52, 52, 40}},
        {"A minor, all strings in unison", voicedChord(9, 4), {57, 57, 57, 57, 57, 57, 57}},
        {"D major, open D", voicedChord(2, 0), {62, 57, 54, 50, 45, 38, 33}},
        {"C dim, fourths", voicedChord(0, 12), {65, 60, 55, 50, 45, 40, 35}},
    };
    return cases;
}

void VoicingsAllSevenStrings99Frets(benchmark::State& state)
{
    const VoicingCase& c = voicingCases()[std::size_t(state.range(0))];
    state.SetLabel(c.name);
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<tesk::Json> shapes = tesk::chords::voicings(c.chord, c.tuning, 0, 2, 99);
        found = shapes.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["shapes"] = double(found);
}
BENCHMARK(VoicingsAllSevenStrings99Frets)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}
