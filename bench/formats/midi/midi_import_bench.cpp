// The MIDI import without its dialog: reading a 16-track file of 200,000 notes written by our MIDI writer, and
// building the score of all its tracks (quantizing, placing every note on a string, writing beats, and the
// validated score the import installs), with the peak resident memory; and one row whose fingering search runs
// to its step limit.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/midi_import_files.h"
#include "formats/midi/import_builder.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/midi_file_reader.h"
#include "formats/midi/note_placement.h"
#include "model/defaults.h"
#include "model/score.h"

#include <stdexcept>

namespace {

void readSixteenTracks(benchmark::State& state)
{
    const QByteArray bytes = tesk::bench::sixteenTrackMidiFile();
    std::size_t notes = 0;
    for (auto _ : state) {
        const tesk::midiImport::MidiFile file = tesk::midiImport::readMidiFile(bytes);
        notes = 0;
        for (const auto& track : file.tracks)
            notes += track.notes.size();
    }
    state.counters["notes"] = double(notes);
    state.counters["fileKiB"] = double(bytes.size()) / 1024.0;
}
BENCHMARK(readSixteenTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole import of a file of the given number of notes: 200,000, the reader's limit, and 19,280, the size of
// a long band arrangement.
void importSixteenTracks(benchmark::State& state)
{
    const tesk::midiImport::MidiFile file =
        tesk::midiImport::readMidiFile(tesk::bench::sixteenTrackMidiFile(int(state.range(0))));
    const tesk::Json blank = tesk::editing::blankScore();
    const auto rows = tesk::midiImport::defaultTrackImports(file, blank);
    tesk::bench::resetPeakMemory();
    std::size_t bars = 0;
    for (auto _ : state) {
        tesk::Json copy = blank;
        tesk::Json document = tesk::midiImport::buildScore(file, rows, 240, 240, copy);
        const tesk::Score score(std::move(document));
        bars = std::size_t(score.barCount);
    }
    state.counters["bars"] = double(bars);
    state.counters["peakRssMiB"] = tesk::bench::peakMemoryMiB();
}
BENCHMARK(importSixteenTracks)->Arg(200000)->Arg(19280)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sixteen notes at once on fifteen strings low enough and one too high: fits by count, never by pitch.
void placementAtItsStepLimit(benchmark::State& state)
{
    std::vector<tesk::midiImport::Note> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back({0, 960, 50, 100, 0, i});
    std::vector<int> tuning(15, 40);
    tuning.push_back(100);
    for (auto _ : state) {
        std::map<int, int> strings;
        try {
            tesk::midiImport::placeNotes(notes, tuning, 24, strings);
            state.SkipWithError("the search ended before its step limit");
        } catch (const std::runtime_error&) {
        }
    }
}
BENCHMARK(placementAtItsStepLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

}
