// Decoding version 5 files into a compiled score, and freeing it: the largest corpus file and a generated
// file of about 50,000 one-note beats in 10 tracks. Reports time per decode, the process's peak memory and
// the bytes per beat of the decoded document.
#include "bench/bench_support.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>

namespace {

using tesk::bench::corpusFolder;
using tesk::bench::peakMemoryMiB;
using tesk::bench::resetPeakMemory;

QByteArray generatedFile()
{
    static const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(50000, 10));
    return bytes;
}

// Bytes a document decoded from bytes holds: its pooled blocks and what it took from malloc.
double documentBytes(const QByteArray& bytes)
{
    const auto inUse = [] { return double(tesk::json::pooledBytesInUse()) + double(mallinfo2().uordblks); };
    const double before = inUse();
    const tesk::Json document = tesk::gp::decode(bytes);
    return inUse() - before;
}

double beatCount(const tesk::Score& score)
{
    double beats = 0;
    for (const tesk::Track& track : score.tracks)
        for (const tesk::Measure& measure : track.measures)
            beats += double(measure.beats.size());
    return beats;
}

// Decoding and compiling, timed; freeing the score, which the window does off its thread, is not.
void decodeAndCompile(benchmark::State& state, const QByteArray& bytes)
{
    resetPeakMemory();
    double beats = 0;
    for (auto _ : state) {
        auto score = std::make_unique<tesk::Score>(tesk::gp::decodeScore(bytes));
        benchmark::DoNotOptimize(score->tracks.data());
        state.PauseTiming();
        beats = beatCount(*score);
        score.reset();
        state.ResumeTiming();
    }
    state.counters["fileKiB"] = double(bytes.size()) / 1024.0;
    state.counters["peakRssMiB"] = peakMemoryMiB();
    state.counters["doc_B_per_beat"] = documentBytes(bytes) / beats;
}

// Freeing a decoded score, document and compiled records, on the thread that frees it.
void freeScore(benchmark::State& state, const QByteArray& bytes)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto score = std::make_unique<tesk::Score>(tesk::gp::decodeScore(bytes));
        state.ResumeTiming();
        score.reset();
    }
}

QString largestGp5CorpusFile()
{
    const QDir dir(corpusFolder() + "/gp5");
    QString largest;
    qint64 size = -1;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        if (info.size() > size) {
            size = info.size();
            largest = info.filePath();
        }
    }
    return largest;
}

void BM_DecodeLargestCorpusFile(benchmark::State& state)
{
    const QString largest = largestGp5CorpusFile();
    if (largest.isEmpty()) {
        state.SkipWithError("No version 5 corpus files");
        return;
    }
    state.SetLabel(QFileInfo(largest).fileName().toStdString());
    decodeAndCompile(state, tesk::gp::readScoreBytes(largest));
}
BENCHMARK(BM_DecodeLargestCorpusFile)->Unit(benchmark::kMillisecond);

void BM_FreeLargestCorpusFile(benchmark::State& state)
{
    const QString largest = largestGp5CorpusFile();
    if (largest.isEmpty()) {
        state.SkipWithError("No version 5 corpus files");
        return;
    }
    state.SetLabel(QFileInfo(largest).fileName().toStdString());
    freeScore(state, tesk::gp::readScoreBytes(largest));
}
BENCHMARK(BM_FreeLargestCorpusFile)->Unit(benchmark::kMillisecond);

void BM_DecodeGeneratedFiftyThousandBeats(benchmark::State& state)
{
    decodeAndCompile(state, generatedFile());
}
BENCHMARK(BM_DecodeGeneratedFiftyThousandBeats)->Unit(benchmark::kMillisecond);

void BM_FreeGeneratedFiftyThousandBeats(benchmark::State& state)
{
    freeScore(state, generatedFile());
}
BENCHMARK(BM_FreeGeneratedFiftyThousandBeats)->Unit(benchmark::kMillisecond);

}

namespace {
// The codec alone, without building the score.
void BM_DecodeOnlyGenerated(benchmark::State& state)
{
    const QByteArray bytes = generatedFile();
    resetPeakMemory();
    for (auto _ : state) {
        tesk::Json document = tesk::gp::decode(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.counters["peakRssMiB"] = peakMemoryMiB();
}
BENCHMARK(BM_DecodeOnlyGenerated)->Unit(benchmark::kMillisecond);

void BM_DecodeOnlyLargestCorpusFile(benchmark::State& state)
{
    const QString largest = largestGp5CorpusFile();
    if (largest.isEmpty()) {
        state.SkipWithError("No version 5 corpus files");
        return;
    }
    const QByteArray bytes = tesk::gp::readScoreBytes(largest);
    for (auto _ : state) {
        tesk::Json document = tesk::gp::decode(bytes);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_DecodeOnlyLargestCorpusFile)->Unit(benchmark::kMillisecond);
}
