/*
 * Exports small playback sequences as Standard MIDI Files and checks the result against bytes
 * worked out by hand. Whole files go through writeMidiFile into a temporary folder and are read
 * back raw or with mido, a second reader that does not share the writer's code. Single chunks and
 * delta times are checked in memory through encodeTrack and appendVarLen. The failure test also
 * confirms that a refused export leaves the earlier file intact.
 */
#include "formats/midi/midi_file_writer.h"

#include "playback/midi_message.h"
#include "tests/common/error_text.h"
#include "tests/common/mido_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using tesk::midiExport::Bytes;
using tesk::midiMessage::pack;

// A file that cannot be opened reads as no bytes, so it shows up as a failed comparison in the
// calling test.
Bytes readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// The body of a chunk that only names itself, with the given items in between.
Bytes named(const std::string& name, Bytes middle, Bytes end)
{
    // Delta 0, the track name event and its length. The length takes one byte here, so the name
    // must stay below 128 bytes.
    Bytes body{0x00, 0xFF, 0x03, std::uint8_t(name.size())};
    body.insert(body.end(), name.begin(), name.end());
    body.insert(body.end(), middle.begin(), middle.end());
    body.insert(body.end(), end.begin(), end.end());
    return body;
}

Bytes varLen(std::uint64_t value)
{
    Bytes bytes;
    tesk::midiExport::appendVarLen(bytes, value);
    return bytes;
}

}

TEST(MidiFileWriter, OneTrackMakesAFormatOneFileWithATempoChunk)
{
    QTemporaryDir folder;
    PlaybackSequence sequence;
    sequence.trackNames = {"Rivare"};
    sequence.events = {{0, pack(0x90, 64, 100), 3, 0}, {960, pack(0x80, 64, 0), 2, 0}};
    sequence.tempos = {{0, 120}};
    sequence.length = 960;
    const QString path = folder.filePath(QStringLiteral("one.mid"));
    tesk::midiExport::writeMidiFile(sequence, path.toStdString());
    const Bytes file = readBytes(path);
    // Header length 6, format 1, two chunks and division 0x03C0, which is 960. The second chunk is
    // the tempo chunk placed before the one track.
    const Bytes header{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x03, 0xC0};
    ASSERT_GE(file.size(), header.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 14), header);
    // 120 bpm is 500,000 microseconds per quarter, or 0x07A120. The end event carries the delta
    // 0x87 0x40, 7 * 128 + 64 = 960, to reach the sequence's length. The track below needs delta 0
    // there, since its note-off already lies at 960.
    const Bytes tempo = named("Tempo", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, {0x87, 0x40, 0xFF, 0x2F, 0x00});
    const Bytes track = named("Rivare", {0x00, 0x90, 0x40, 0x64, 0x87, 0x40, 0x80, 0x40, 0x00}, {0x00, 0xFF, 0x2F, 0x00});
    Bytes expected = header;
    for (const Bytes* chunk : {&tempo, &track}) {
        // The chunk length is a four-byte number; both bodies are shorter than 256 bytes, so the
        // upper three bytes are zero.
        expected.insert(expected.end(), {'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(chunk->size())});
        expected.insert(expected.end(), chunk->begin(), chunk->end());
    }
    EXPECT_EQ(file, expected);

    // An independent reader agrees.
    const tesk::Json mido = tesk::testing::readWithMido(path);
    EXPECT_EQ(mido["type"], 1);
    EXPECT_EQ(mido["ticks_per_beat"], 960);
    ASSERT_EQ(mido["tracks"].size(), 2u);
    EXPECT_EQ(mido["tracks"][1]["name"], "Rivare");
    const auto offs = tesk::testing::midoMessages(mido["tracks"][1], "note_off");
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_EQ(offs[0]["tick"], 960);
}

TEST(MidiFileWriter, ItemsAreEncodedAsTheStandardSays)
{
    struct Case {
        const char* name;
        std::vector<PlaybackEvent> events;
        std::vector<PlaybackTempo> tempos;
        std::vector<PlaybackMetaEvent> metas;
        std::int64_t length;
        Bytes body; // after the name
    };
    // A length of 1000 becomes 7 * 128 + 104, or 0x87 0x68. At 1 bpm the 60,000,000 microseconds
    // do not fit in three bytes, so the largest value, 0xFFFFFF, is written. The port change takes
    // over its event's delta of 10, the note follows with delta 0, and the next event on that port
    // needs no new change. Where the length is 0 but events lie later, the end event follows the
    // last of them with delta 0.
    const Case cases[] = {
        {"an empty chunk ends at the length", {}, {}, {}, 1000, {0x87, 0x68, 0xFF, 0x2F, 0x00}},
        {"1 bpm is the slowest tempo", {}, {{0, 1}}, {}, 0, {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x2F, 0x00}},
        {"no running status", {{0, pack(0x90, 60, 90), 3, 0}, {0, pack(0x90, 64, 90), 3, 0}}, {}, {}, 0,
         {0x00, 0x90, 0x3C, 0x5A, 0x00, 0x90, 0x40, 0x5A, 0x00, 0xFF, 0x2F, 0x00}},
        {"a port change goes before its event",
         {{0, pack(0x90, 60, 90), 3, 0}, {10, tesk::midiMessage::withPortSlot(pack(0x90, 61, 90), 2), 3, 0},
          {10, tesk::midiMessage::withPortSlot(pack(0x80, 61, 0), 2), 2, 0}},
         {}, {}, 0,
         {0x00, 0x90, 0x3C, 0x5A, 0x0A, 0xFF, 0x21, 0x01, 0x02, 0x00, 0x90, 0x3D, 0x5A, 0x00, 0x80, 0x3D, 0x00, 0x00,
          0xFF, 0x2F, 0x00}},
        {"a time signature before a tempo at one tick", {}, {{0, 120}}, {{0, 0x58, {6, 3, 24, 8}}}, 0,
         {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}},
        {"program change and channel pressure have one data byte, a bend two",
         {{0, pack(0xC1, 25, 99), 2, 0}, {0, pack(0xD1, 70, 99), 1, 0}, {0, pack(0xE1, 0, 64), 1, 0}}, {}, {}, 0,
         {0x00, 0xC1, 0x19, 0x00, 0xD1, 0x46, 0x00, 0xE1, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
    };
    for (const Case& c : cases) {
        PlaybackSequence sequence;
        sequence.length = c.length;
        // The empty name writes no name event, so the expected bytes start with the first item.
        const Bytes body = tesk::midiExport::encodeTrack(sequence, "", c.events, c.tempos, c.metas);
        EXPECT_EQ(body, c.body) << c.name;
    }
}

// Each byte carries seven bits, so four bytes end at 2^28 - 1 = 268,435,455. One tick more must
// fail, both directly and as the first event of a chunk.
TEST(MidiFileWriter, DeltaTimesHaveFourBytesAtMost)
{
    EXPECT_EQ(varLen(0), (Bytes{0x00}));
    EXPECT_EQ(varLen(0x7F), (Bytes{0x7F}));
    EXPECT_EQ(varLen(0x80), (Bytes{0x81, 0x00}));
    EXPECT_EQ(varLen(268435455), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_EQ(errorOf([] { varLen(268435456); }), "MIDI delta time exceeds file limit");
    PlaybackSequence sequence;
    EXPECT_EQ(errorOf([&] { tesk::midiExport::encodeTrack(sequence, "", {{268435456, pack(0x90, 1, 1), 3, 0}}, {}, {}); }),
              "MIDI delta time exceeds file limit");
}

TEST(MidiFileWriter, AFailureLeavesWhatThePathHeld)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("kept.mid"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous export");
    }
    PlaybackSequence unsorted;
    unsorted.trackNames = {"A"};
    // Tick 50 after tick 100 is refused; the writer does not sort the events itself. A negative
    // tick, below, fails with the same sentence.
    unsorted.events = {{100, pack(0x90, 60, 90), 3, 0}, {50, pack(0x80, 60, 0), 2, 0}};
    EXPECT_EQ(errorOf([&] { tesk::midiExport::writeMidiFile(unsorted, existing.toStdString()); }),
              "Unsorted MIDI metadata.");
    PlaybackSequence negative;
    negative.tempos = {{-1, 120}};
    EXPECT_EQ(errorOf([&] { tesk::midiExport::writeMidiFile(negative, existing.toStdString()); }),
              "Unsorted MIDI metadata.");
    EXPECT_EQ(readBytes(existing), (Bytes{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ', 'e', 'x', 'p', 'o', 'r', 't'}));

    const PlaybackSequence empty;
    const QString missingFolder = folder.filePath(QStringLiteral("missing/out.mid"));
    EXPECT_EQ(errorOf([&] { tesk::midiExport::writeMidiFile(empty, missingFolder.toStdString()); }),
              "Could not write MIDI file");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("a folder")));
    EXPECT_EQ(errorOf([&] { tesk::midiExport::writeMidiFile(empty, folder.filePath("a folder").toStdString()); }),
              "Could not write MIDI file");
    // The folder made above is not listed, because the filter asks for files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.mid")})
        << "no temporary file is left behind";

    PlaybackSequence crowded;
    // The header counts chunks in 16 bits, at most 65,535. The tempo chunk comes on top of these
    // tracks and makes 65,536.
    crowded.trackNames.resize(65535);
    EXPECT_EQ(errorOf([&] { tesk::midiExport::writeMidiFile(crowded, existing.toStdString()); }),
              "Too many tracks for a MIDI file.");
}

TEST(MidiFileWriter, EventsOfNoTrackGoToTheConductorChunk)
{
    QTemporaryDir folder;
    PlaybackSequence sequence;
    sequence.trackNames = {"One", "Two"};
    // The last value of each event is its track index. Both -1 and 5 match neither of the two
    // names, so those events belong in the first chunk.
    sequence.events = {{0, pack(0xB0, 7, 100), 1, -1}, {0, pack(0x91, 60, 90), 3, 1}, {0, pack(0x92, 62, 90), 3, 5},
                       {480, pack(0x81, 60, 0), 2, 1}, {480, pack(0x82, 62, 0), 2, 5}};
    sequence.metaEvents = {{0, 0x06, {'I', 'n', 't', 'r', 'o'}}};
    sequence.length = 480;
    const QString path = folder.filePath(QStringLiteral("two.mid"));
    tesk::midiExport::writeMidiFile(sequence, path.toStdString());
    const tesk::Json mido = tesk::testing::readWithMido(path);
    ASSERT_EQ(mido["tracks"].size(), 3u);
    EXPECT_EQ(mido["tracks"][0]["name"], "Tempo");
    EXPECT_EQ(tesk::testing::midoMessages(mido["tracks"][0], "control_change").size(), 1u);
    EXPECT_EQ(tesk::testing::midoMessages(mido["tracks"][0], "note_on").size(), 1u) << "track 5 has no chunk";
    EXPECT_EQ(tesk::testing::midoMessages(mido["tracks"][0], "marker").at(0)["text"], "Intro");
    // A track without events still gets its chunk, which keeps the second track at position 2.
    EXPECT_TRUE(tesk::testing::midoMessages(mido["tracks"][1], "note_on").empty());
    EXPECT_EQ(tesk::testing::midoMessages(mido["tracks"][2], "note_on").at(0)["channel"], 1);
}
