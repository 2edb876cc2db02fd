// Time and peak memory of opening hostile files (refused or opened, each must take under a second and 512 MiB)
// and of two real scores whose opening must not grow slower: canon.gp5 and full-song.gpx of the corpus.
// The label says whether the file opened or with which message it was refused.
#include "bench/bench_support.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/flood_scores.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <exception>
#include <string>

namespace {

using tesk::bench::corpusFolder;
using tesk::bench::peakMemoryMiB;
using tesk::bench::resetPeakMemory;

// Decodes the bytes and builds the score as a load does; the outcome is "opened" or the refusal's message.
std::string openScore(const QByteArray& bytes)
{
    try {
        tesk::Score score(tesk::gp::decode(bytes));
        benchmark::DoNotOptimize(score.tracks.data());
        return "opened";
    } catch (const std::exception& error) {
        return error.what();
    }
}

void measureOpening(benchmark::State& state, const QByteArray& bytes)
{
    resetPeakMemory();
    std::string outcome;
    for (auto _ : state)
        outcome = openScore(bytes);
    state.SetLabel(outcome);
    state.counters["fileKiB"] = double(bytes.size()) / 1024.0;
    state.counters["peakRssMiB"] = peakMemoryMiB();
}

void BM_OpenAttributeFlood(benchmark::State& state)
{
    measureOpening(state, tesk::testing::attributeFloodScore(int(state.range(0))));
}
BENCHMARK(BM_OpenAttributeFlood)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenTempoFlood(benchmark::State& state)
{
    measureOpening(state, tesk::testing::tempoFloodScore(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(BM_OpenTempoFlood)
    ->Args({10000, 4096})
    ->Args({20000, 4096})
    ->Args({390000, 4096})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_OpenCorpusScore(benchmark::State& state, const char* relative)
{
    QFile file(corpusFolder() + QLatin1Char('/') + QLatin1String(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("Corpus score missing (set TESK_CORPUS)");
        return;
    }
    measureOpening(state, file.readAll());
}
BENCHMARK_CAPTURE(BM_OpenCorpusScore, canon_gp5, "gp5/canon.gp5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCorpusScore, full_song_gpx, "gpx/full-song.gpx")->Unit(benchmark::kMillisecond);

}
