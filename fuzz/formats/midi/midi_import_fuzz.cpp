// libFuzzer target for the MIDI import: the reader on the input bytes, then the score builder with the rows the
// import dialog first shows, and the score the import command would install.
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "formats/midi/import_builder.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/midi_file_reader.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/tuning_library.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The stock tunings are read from the assets beside the program.
    static QCoreApplication application(*argc, *argv);
    // The tables every import reads are made once and kept for the program's life; made here, they are not
    // taken for memory an input leaked.
    tesk::editing::blankScore();
    tesk::tuningLibrary::stock();
    tesk::midiImport::durations(3840);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const tesk::midiImport::MidiFile file =
            tesk::midiImport::readMidiFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        tesk::Json blank = tesk::editing::blankScore();
        const auto rows = tesk::midiImport::defaultTrackImports(file, blank);
        tesk::Json document = tesk::midiImport::buildScore(file, rows, 240, 240, blank);
        const tesk::Score score(std::move(document));
    } catch (const std::exception&) {
        // Refusals are answers; only crashes, hangs and runaway memory are findings.
    }
    return 0;
}
