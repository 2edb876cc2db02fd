// The MIDI import dialog as a guitarist waits for it: built over a 16-track file of 200,000 notes with its first
// check of every row, one grid changed and every row checked again, and built over 1,024 chunks of several
// channels each (thousands of rows).
#include <benchmark/benchmark.h>

#include "bench/midi_import_files.h"
#include "dialogs/midi_import_dialog.h"
#include "formats/midi/midi_file_reader.h"
#include "model/defaults.h"
#include "tests/window/window_test_app.h"

#include <QComboBox>

namespace {

tesk::dialogs::PortPatchNames benchPatchNames()
{
    tesk::dialogs::PortPatchNames names;
    for (QStringList& port : names)
        for (int program = 0; program < 128; ++program)
            port << QStringLiteral("Program name %1").arg(program);
    return names;
}

void buildDialog(benchmark::State& state, const QByteArray& bytes)
{
    tesk::testing::windowApplication();
    const tesk::midiImport::MidiFile file = tesk::midiImport::readMidiFile(bytes);
    const tesk::Json blank = tesk::editing::blankScore();
    const auto names = benchPatchNames();
    std::size_t rows = 0;
    for (auto _ : state) {
        tesk::dialogs::MidiImport dialog(file, blank, names, QStringLiteral("/nonexistent/TeskRivare.ini"), nullptr);
        rows = dialog.trackImports().size();
    }
    state.counters["rows"] = double(rows);
}

void sixteenTracksBuiltAndChecked(benchmark::State& state)
{
    buildDialog(state, tesk::bench::sixteenTrackMidiFile());
}
BENCHMARK(sixteenTracksBuiltAndChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

void sixteenTracksGridChanged(benchmark::State& state)
{
    tesk::testing::windowApplication();
    const tesk::midiImport::MidiFile file = tesk::midiImport::readMidiFile(tesk::bench::sixteenTrackMidiFile());
    tesk::dialogs::MidiImport dialog(file, tesk::editing::blankScore(), benchPatchNames(),
                                     QStringLiteral("/nonexistent/TeskRivare.ini"), nullptr);
    auto* lengths = dialog.findChild<QComboBox*>(QStringLiteral("ImportLengthQuantize"));
    int choice = 0;
    for (auto _ : state) {
        // Eighth and sixteenth in turn: every row is checked again at each change.
        choice = choice == 1 ? 2 : 1;
        lengths->setCurrentIndex(choice);
    }
}
BENCHMARK(sixteenTracksGridChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void thousandChunksBuiltAndChecked(benchmark::State& state)
{
    buildDialog(state, tesk::bench::manyChunkMidiFile());
}
BENCHMARK(thousandChunksBuiltAndChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

}
