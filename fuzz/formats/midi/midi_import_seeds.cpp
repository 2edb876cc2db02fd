// Writes the MIDI import fuzz target's seed files into the folder given: small files of each shape the reader
// takes apart (formats 0 and 1, running status, the pedal, meta events, several channels per chunk).
#include "tests/common/midi_bytes.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using tesk::testing::midiFileBytes;
using tesk::testing::MidiChunk;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: midi_import_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, QByteArray> seeds[] = {
        {"one_note.mid", midiFileBytes(1, 960, {MidiChunk().on(0, 0, 60).off(960, 0, 60).end()})},
        {"format0_channels.mid",
         midiFileBytes(0, 96, {MidiChunk().program(0, 1, 33).on(0, 0, 64).on(0, 1, 40).on(0, 9, 36).off(24, 9, 36)
                                   .off(72, 0, 64).off(0, 1, 40).end()})},
        {"conductor_and_tracks.mid",
         midiFileBytes(1, 480, {MidiChunk().name(0, "Tempo").tempo(0, 500000).timeSignature(0, 3, 2).tempo(1440, 400000).end(),
                                MidiChunk().name(0, "Lead").on(0, 2, 60).bytes(QByteArray("\x81\x70\x3C\x00\x00\x40\x50", 7))
                                    .off(480, 2, 64).end()})},
        {"pedal.mid",
         midiFileBytes(1, 960, {MidiChunk().controller(0, 0, 64, 127).on(0, 0, 60).on(0, 0, 60).off(100, 0, 60)
                                    .controller(900, 0, 64, 0).on(0, 0, 62).end(4000)})},
    };
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
