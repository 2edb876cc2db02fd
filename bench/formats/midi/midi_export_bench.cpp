// File ▸ Export ▸ MIDI File once the dialogs are answered: the light copy, the sequence, the reshaping into file
// tracks and the atomic write. Reports the file's size and the peak resident memory.
#include <benchmark/benchmark.h>

#include "bench/bench_scores.h"
#include "bench/bench_support.h"
#include "formats/midi/midi_export.h"

#include <QTemporaryDir>

namespace {

void exportScore(benchmark::State& state, const tesk::Score& score)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.mid"));
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::bench::resetPeakMemory();
    for (auto _ : state)
        tesk::midiExport::exportMidiFile(score, choices, path);
    state.counters["fileKiB"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["peakRssMiB"] = tesk::bench::peakMemoryMiB();
}

void generatedThousandBarsTenTracks(benchmark::State& state)
{
    const auto score = tesk::bench::generatedScore();
    exportScore(state, *score);
}
BENCHMARK(generatedThousandBarsTenTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

void largestCorpusScore(benchmark::State& state)
{
    if (const auto score = tesk::bench::largestCorpusScore(state))
        exportScore(state, *score);
}
BENCHMARK(largestCorpusScore)->Unit(benchmark::kMillisecond)->UseRealTime();

// A long canon of many tracks whose mix changes often: the score whose redundant program changes filled its file.
void canonCorpusScore(benchmark::State& state)
{
    const QString path = QDir(tesk::bench::corpusFolder()).filePath(QStringLiteral("gp5/canon.gp5"));
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("gp5/canon.gp5 not in the corpus; set TESK_CORPUS");
        return;
    }
    exportScore(state, tesk::Score(tesk::gp::readFile(path)));
}
BENCHMARK(canonCorpusScore)->Unit(benchmark::kMillisecond)->UseRealTime();

}
