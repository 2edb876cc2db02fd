#pragma once
// The MIDI files the import's benchmarks read: one of 16 tracks and 200,000 notes written by our own MIDI writer,
// and one of 1,024 chunks each playing on several channels, which the import lists as thousands of rows.
#include "formats/midi/midi_file_writer.h"
#include "playback/midi_message.h"
#include "tests/common/midi_bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace tesk::bench {

// Each track a line of sixteenths over two octaves from its own low note, with a two-note chord every fourth
// step: what a guitar part exported from a score looks like, and what a six-string tuning holds.
inline QByteArray sixteenTrackMidiFile(int noteCount = 200000)
{
    PlaybackSequence sequence;
    const int trackCount = 16;
    for (int t = 0; t < trackCount; ++t)
        sequence.trackNames.push_back("Guitar " + std::to_string(t + 1));
    sequence.tempos = {{0, 120}};
    const int perTrack = noteCount / trackCount;
    for (int t = 0; t < trackCount; ++t) {
        const int channel = t < 9 ? t : t + 1 > 15 ? 15 : t + 1;
        const int low = 40 + (t % 5) * 2;
        std::int64_t tick = 0;
        for (int n = 0; n < perTrack;) {
            const int pitch = low + (n * 5) % 24;
            sequence.events.push_back({tick, midiMessage::pack(0x90 | channel, pitch, 90), 1, t});
            sequence.events.push_back({tick + 230, midiMessage::pack(0x80 | channel, pitch, 0), 0, t});
            ++n;
            if (n % 4 == 0 && n < perTrack) {
                sequence.events.push_back({tick, midiMessage::pack(0x90 | channel, pitch + 12, 80), 1, t});
                sequence.events.push_back({tick + 230, midiMessage::pack(0x80 | channel, pitch + 12, 0), 0, t});
                ++n;
            }
            tick += 240;
        }
        sequence.length = std::max(sequence.length, tick);
    }
    std::stable_sort(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sixteen.mid"));
    midiExport::writeMidiFile(sequence, path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// 1,024 format-0 chunks, each with a few notes on each of several channels: three rows per chunk.
inline QByteArray manyChunkMidiFile(int chunks = 1024, int channelsPerChunk = 3)
{
    std::vector<testing::MidiChunk> parts;
    for (int c = 0; c < chunks; ++c) {
        testing::MidiChunk chunk;
        for (int channel = 0; channel < channelsPerChunk; ++channel)
            chunk.program(0, channel, (c + channel) % 128);
        for (int step = 0; step < 8; ++step) {
            for (int channel = 0; channel < channelsPerChunk; ++channel)
                chunk.on(0, channel, 45 + channel * 7 + step);
            for (int channel = 0; channel < channelsPerChunk; ++channel)
                chunk.off(channel == 0 ? 240 : 0, channel, 45 + channel * 7 + step);
        }
        parts.push_back(chunk.end());
    }
    return testing::midiFileBytes(0, 960, parts);
}

}
