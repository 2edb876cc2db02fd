/*
 * Builds Standard MIDI Files byte by byte in memory, passes them to readMidiFile and checks either
 * the sentence it fails with or the tracks, notes, tempos and signatures it returns. Well-formed
 * input comes from MidiChunk, midiHeader and midiFileBytes, while local helpers write declared
 * lengths that need not match the data. Refused files and the largest accepted ones sit in
 * separate tests, so that the size and note limits are pinned from both sides. The remaining tests
 * cover channel splitting, metadata, note pairing and tick conversion. No test leaves state for
 * another, so their order does not matter.
 */
#include "formats/midi/midi_file_reader.h"

#include "tests/common/error_text.h"
#include "tests/common/midi_bytes.h"

#include <gtest/gtest.h>

#include <functional>

using tesk::midiImport::MidiFile;
using tesk::midiImport::Note;
using tesk::midiImport::readMidiFile;
using tesk::testing::bigEndianBytes;
using tesk::testing::midiFileBytes;
using tesk::testing::midiHeader;
using tesk::testing::MidiChunk;

namespace {

// A valid chunk with one note of a quarter at 960 ticks. Added to a broken header, it leaves the
// header as the one thing to refuse; an empty chunk could be refused for holding no notes instead.
QByteArray oneNoteChunk()
{
    return MidiChunk().on(0, 0, 60).off(960, 0, 60).end().chunk();
}

// The declared length is independent of the six bytes of fields written here. A caller testing a
// longer header appends the extra bytes itself: length 7 needs one more byte, and length 8 with
// one more byte is a header cut short.
QByteArray headerOfLength(std::uint32_t length, int format, int tracks, int division)
{
    return QByteArrayLiteral("MThd") + bigEndianBytes(length, 4) + bigEndianBytes(std::uint32_t(format), 2) +
           bigEndianBytes(std::uint32_t(tracks), 2) + bigEndianBytes(std::uint32_t(division), 2);
}

// The length is written as given and not taken from the body, so a chunk can claim more data than
// follows it.
QByteArray chunkWithLength(std::uint32_t length, const QByteArray& body)
{
    return QByteArrayLiteral("MTrk") + bigEndianBytes(length, 4) + body;
}

// A single chunk at 960 ticks per quarter holding the given events.
QByteArray singleChunk(const MidiChunk& chunk, int format = 1)
{
    return midiFileBytes(format, 960, {chunk});
}

// Each note lasts one tick and the next starts where it ends, so count notes end at tick count.
// Even 200,001 notes stay far below the timeline limit, which leaves the note count as the thing
// being tested.
QByteArray notesFile(int count)
{
    MidiChunk chunk;
    for (int i = 0; i < count; ++i)
        chunk.on(0, 0, 60).off(1, 0, 60);
    return singleChunk(chunk.end());
}

// Size must not be below the length of the bytes. The zeros land behind the declared chunks, so
// they change the file's size without changing its music.
QByteArray paddedTo(QByteArray bytes, qsizetype size)
{
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Text events that bring the chunk to tick 2,147,483,520, the last one a file may reach at 960 per quarter.
MidiChunk upToLastTick(MidiChunk chunk)
{
    // A delta holds at most 28 bits, 268,435,455 ticks, so the distance needs several events.
    // Seven full deltas reach 1,879,048,185 and the last one adds the remaining 268,435,335. The
    // target is the largest multiple of 960 that a signed 32-bit integer can hold.
    for (int i = 0; i < 7; ++i)
        chunk.meta(0x0FFFFFFF, 0x01, "x");
    return chunk.meta(2147483520u - 7u * 0x0FFFFFFFu, 0x01, "x");
}

struct Refusal {
    const char* name;
    // A function rather than the bytes themselves, so that each file is built when its case runs
    // and the 32 MB one does not stay in memory through the whole table.
    std::function<QByteArray()> bytes;
    const char* message;
};

// Fails with an exception when the track is missing, and returns a copy that stays valid after the
// file is gone.
std::vector<Note> notesOf(const MidiFile& file, std::size_t track)
{
    return file.tracks.at(track).notes;
}

}

// Compares whole sentences, which also pins the order of the checks: no bytes at all is reported
// as an empty file, while three bytes are reported as truncated.
TEST(MidiFileReader, RefusesEveryBrokenFileWithItsSentence)
{
    // The two sentences for missing data are not interchangeable. This one is expected where a
    // block of known size, such as a four-letter tag, extra header bytes, a chunk body or meta
    // data, runs past the end. The other is expected where the data stops inside a number, a meta
    // type or a channel event.
    const char* truncated = "Truncated MIDI event.";
    const char* unexpectedEnd = "Unexpected end of MIDI data.";
    // A data byte may reuse the previous status only while a channel event is in force. The cases
    // cover a chunk with no event yet, and a meta event or a system exclusive in between, which
    // both cancel the status.
    const char* runningStatus = "MIDI running status has no preceding channel event.";
    // Several cases miss a limit by one step: 33,554,433 is 32 * 1024 * 1024 + 1, exponent 6 means
    // a denominator of 64 where 32 is the largest, and a delta of 1 after the last tick gives
    // 2,147,483,521. In the final case the note starts on the last permitted tick, but an open
    // note lasts at least a quarter, so its end would lie 960 ticks beyond. A division of 0xE728
    // has its top bit set, which marks SMPTE timing.
    const Refusal cases[] = {
        {"one byte over 32 MiB", [] { return paddedTo(midiHeader(1, 1, 960) + oneNoteChunk(), 33554433); },
         "MIDI file exceeds 32 MB."},
        {"empty", [] { return QByteArray(); }, "The MIDI file is empty."},
        {"no notes", [] { return midiFileBytes(1, 960, {MidiChunk().name(0, "Tempo").tempo(0, 500000).end(),
                                                        MidiChunk().name(0, "Silent").program(0, 0, 25).end()}); },
         "The MIDI file holds no notes to import."},
        {"three bytes", [] { return QByteArrayLiteral("MTh"); }, truncated},
        {"not a header", [] { return QByteArrayLiteral("RIFF....WAVE"); }, "Not a Standard MIDI File."},
        {"header length 5", [] { return headerOfLength(5, 1, 1, 960) + oneNoteChunk(); }, "Invalid MIDI header."},
        {"header length 1025", [] { return headerOfLength(1025, 1, 1, 960) + oneNoteChunk(); }, "Invalid MIDI header."},
        {"header cut inside its length", [] { return QByteArray("MThd\0\0", 6); }, unexpectedEnd},
        {"header cut inside the division", [] { return midiHeader(1, 1, 960).left(13); }, unexpectedEnd},
        {"extra header bytes missing", [] { return headerOfLength(8, 1, 1, 960) + QByteArray(1, '\0'); }, truncated},
        {"format 2", [] { return midiHeader(2, 1, 960) + oneNoteChunk(); },
         "Independent format-2 MIDI sequences are not supported. Save as MIDI format 0 or 1."},
        {"division 0", [] { return midiHeader(1, 1, 0) + oneNoteChunk(); },
         "This MIDI file uses SMPTE timing. Export it with ticks-per-quarter-note timing."},
        {"SMPTE division", [] { return midiHeader(1, 1, 0xE728) + oneNoteChunk(); },
         "This MIDI file uses SMPTE timing. Export it with ticks-per-quarter-note timing."},
        {"no chunks", [] { return midiHeader(1, 0, 960); }, "Invalid MIDI track count."},
        {"1025 chunks", [] { return midiHeader(1, 1025, 960) + oneNoteChunk(); }, "Invalid MIDI track count."},
        {"missing chunk at the end", [] { return midiHeader(1, 2, 960) + oneNoteChunk() + "MT"; }, truncated},
        {"other chunk type", [] { return midiHeader(1, 2, 960) + oneNoteChunk() + "XFIH" + bigEndianBytes(0, 4); },
         "Missing MIDI track chunk."},
        {"chunk length cut", [] { return midiHeader(1, 1, 960) + "MTrk\0\0"; }, unexpectedEnd},
        {"chunk longer than the data", [] { return midiHeader(1, 1, 960) + chunkWithLength(40, MidiChunk().end().body()); },
         truncated},
        {"chunk length with its top bit", [] { return midiHeader(1, 1, 960) + chunkWithLength(0x80000004u, "\0\xFF\x2F\0"); },
         truncated},
        {"five-byte delta", [] { return singleChunk(MidiChunk().bytes("\x81\x81\x81\x81\x01\x90\x3C\x40")); },
         "Invalid MIDI variable-length value."},
        {"delta cut", [] { return singleChunk(MidiChunk().bytes("\x81")); }, unexpectedEnd},
        {"one tick past the last a file may reach", [] { return singleChunk(upToLastTick(MidiChunk()).on(1, 0, 60)); },
         "MIDI timeline is too long."},
        {"data byte first", [] { return singleChunk(MidiChunk().bytes(QByteArray("\x00\x3C\x40", 3))); }, runningStatus},
        {"data byte after a meta event",
         [] { return singleChunk(MidiChunk().on(0, 0, 60).name(0, "x").bytes(QByteArray("\x00\x3C\x00", 3))); },
         runningStatus},
        {"data byte after a system exclusive",
         [] { return singleChunk(MidiChunk().on(0, 0, 60).raw(0, {0xF0, 1, 0xF7}).bytes(QByteArray("\x00\x3C\x00", 3))); },
         runningStatus},
        {"system exclusive cut", [] { return singleChunk(MidiChunk().raw(0, {0xF0, 5, 1})); }, truncated},
        {"meta data cut", [] { return singleChunk(MidiChunk().raw(0, {0xFF, 0x03, 9, 'a'})); }, truncated},
        {"meta type cut", [] { return singleChunk(MidiChunk().raw(0, {0xFF})); }, unexpectedEnd},
        {"song position", [] { return singleChunk(MidiChunk().raw(0, {0xF2, 0, 0})); },
         "Unsupported system event in MIDI track."},
        {"timing clock", [] { return singleChunk(MidiChunk().raw(0, {0xF8})); }, "Unsupported system event in MIDI track."},
        {"status as data", [] { return singleChunk(MidiChunk().raw(0, {0x90, 0x3C, 0x90})); }, "Invalid MIDI channel data."},
        {"channel data cut", [] { return singleChunk(MidiChunk().raw(0, {0x90, 0x3C})); }, unexpectedEnd},
        {"time signature exponent 6", [] { return singleChunk(MidiChunk().timeSignature(0, 4, 6)); },
         "MIDI time signature is outside the supported denominator range (1-32)."},
        {"time signature numerator 0", [] { return singleChunk(MidiChunk().timeSignature(0, 0, 2)); },
         "MIDI time signature is outside the supported denominator range (1-32)."},
        {"200,001 notes", [] { return notesFile(200001); }, "MIDI file contains too many notes."},
        {"200,001 notes never released", [] {
             MidiChunk chunk;
             // There are 128 keys on 16 channels, so 2048 notes can start at one tick. A key
             // struck twice at one tick counts once, so the delta of 1 at every 2048th note moves
             // the repeats to a later tick and keeps all 200,001 distinct. None has a note-off,
             // which shows that the limit does not depend on notes being released.
             for (int i = 0; i < 200001; ++i)
                 chunk.on(i % 2048 == 0 ? 1 : 0, i / 128 % 16, i % 128);
             return singleChunk(chunk);
         }, "MIDI file contains too many notes."},
        {"open note ending past the last tick", [] { return singleChunk(upToLastTick(MidiChunk()).on(0, 0, 60).end()); },
         "MIDI timeline is too long."},
    };
    // Bytes are built and read inside the lambda, and the case name is printed on a mismatch. A
    // failed expectation does not stop the loop, so one run reports all the wrong sentences.
    for (const Refusal& refusal : cases)
        EXPECT_EQ(errorOf([&] { readMidiFile(refusal.bytes()); }), refusal.message) << refusal.name;
}

// The counterpart of the refusals: 33,554,432 bytes and 200,000 notes must pass where one more of
// either fails. A comparison that is off by one breaks one of the two tests.
TEST(MidiFileReader, AcceptsTheLimitsThemselves)
{
    const QByteArray exact = paddedTo(midiHeader(1, 1, 960) + oneNoteChunk(), 33554432);
    EXPECT_EQ(readMidiFile(exact).tracks.at(0).notes.size(), 1u);

    // The header declares seven bytes, one more than its fields need. The reader has to step over
    // the declared length; if it stepped over six, it would meet 0x55 where the chunk tag should
    // start.
    const QByteArray longHeader = headerOfLength(7, 1, 1, 960) + QByteArray(1, '\x55') + oneNoteChunk();
    EXPECT_EQ(readMidiFile(longHeader).tracks.at(0).notes.size(), 1u);

    // 0x7FFF, or 32,767, is the largest division with the top bit clear, so it still counts ticks
    // per quarter.
    EXPECT_EQ(readMidiFile(midiHeader(1, 1, 0x7FFF) + oneNoteChunk()).tracks.size(), 1u);

    const MidiFile most = readMidiFile(notesFile(200000));
    EXPECT_EQ(most.tracks.at(0).notes.size(), 200000u);
    // Ids start at 0, so the last of 200,000 notes has id 199,999.
    EXPECT_EQ(most.tracks.at(0).notes.back().id, 199999);

    // Bytes after the declared chunks are not read.
    EXPECT_EQ(readMidiFile(midiHeader(1, 1, 960) + oneNoteChunk() + "garbage").tracks.size(), 1u);
    // Everything after the end of a track inside its chunk is ignored, broken or not.
    EXPECT_EQ(readMidiFile(singleChunk(MidiChunk().on(0, 0, 60).off(960, 0, 60).end().raw(0, {0xF8}))).tracks.size(), 1u);
    // The last tick a file may reach, by a note that ends there.
    const MidiFile latest = readMidiFile(singleChunk(upToLastTick(MidiChunk().on(0, 0, 60)).off(0, 0, 60).end()));
    EXPECT_EQ(latest.tracks.at(0).notes.at(0).end, 2147483520);
}

// One chunk becomes one track per channel that has notes, in rising channel order. The channel is
// added to the name only when the chunk is split.
TEST(MidiFileReader, SplitsChunksByChannelAndNamesTheParts)
{
    struct Case {
        const char* name;
        int format;
        std::vector<int> channels; // one note on each, program 25 everywhere
        std::vector<QString> names;
        // Counted from 0 as in the MIDI data, while the names count from 1: channel 9 here is "Ch
        // 10" in the name.
        std::vector<int> trackChannels;
    };
    const Case cases[] = {
        {"format 0 keeps every channel apart", 0, {0, 1, 9},
         {QStringLiteral("Track 1 — Ch 1"), QStringLiteral("Track 1 — Ch 2"), QStringLiteral("Track 1 — Ch 10")}, {0, 1, 9}},
        {"format 1 keeps the piano's two hands apart though they share a program", 1, {0, 1},
         {QStringLiteral("Track 1 — Ch 1"), QStringLiteral("Track 1 — Ch 2")}, {0, 1}},
        {"format 1 keeps channel 10 apart", 1, {0, 1, 9},
         {QStringLiteral("Track 1 — Ch 1"), QStringLiteral("Track 1 — Ch 2"), QStringLiteral("Track 1 — Ch 10")},
         {0, 1, 9}},
        {"one channel keeps the chunk's name", 1, {3}, {QStringLiteral("Track 1")}, {3}},
    };
    for (const Case& test : cases) {
        // Events of the channels are interleaved: first all programs, then all note-ons at tick 0,
        // then the note-offs. Deltas add up, so with three channels the notes end at 480, 960 and
        // 1440. Each channel has its own pitch, 40 plus its number.
        MidiChunk chunk;
        for (int channel : test.channels)
            chunk.program(0, channel, 25);
        for (int channel : test.channels)
            chunk.on(0, channel, 40 + channel);
        for (int channel : test.channels)
            chunk.off(480, channel, 40 + channel);
        const MidiFile file = readMidiFile(midiFileBytes(test.format, 960, {chunk.end()}));
        // Must stop the test on a mismatch, because the loop below indexes the tracks by the
        // expected count.
        ASSERT_EQ(file.tracks.size(), test.names.size()) << test.name;
        for (std::size_t i = 0; i < test.names.size(); ++i) {
            EXPECT_EQ(file.tracks[i].name, test.names[i]) << test.name;
            EXPECT_EQ(file.tracks[i].channel, test.trackChannels[i]) << test.name;
            EXPECT_EQ(file.tracks[i].program, 25) << test.name;
        }
    }

    // A second chunk without a name, on three channels: channels 5 and 6 share a program, channel 10 does not.
    MidiChunk first;
    first.name(0, "Lead").on(0, 0, 60).off(10, 0, 60).end();
    MidiChunk second;
    // Channel 5 is struck before channel 4, yet channel 4 is expected first, so the tracks follow
    // the channel number and not the order of appearance. Both have one note, and pitch 52 below
    // proves that each note went to its own channel.
    second.program(0, 4, 30).program(0, 5, 30).on(0, 5, 50).on(0, 4, 52).on(0, 9, 36).off(10, 5, 50).off(0, 4, 52)
        .off(0, 9, 36).end();
    const MidiFile two = readMidiFile(midiFileBytes(1, 960, {first, second}));
    // One track from the first chunk and three from the second. The number in "Track 2" is that of
    // the chunk, so the three tracks share it.
    ASSERT_EQ(two.tracks.size(), 4u);
    EXPECT_EQ(two.tracks[0].name, QStringLiteral("Lead"));
    EXPECT_EQ(two.tracks[1].name, QStringLiteral("Track 2 — Ch 5"));
    EXPECT_EQ(two.tracks[1].channel, 4);
    EXPECT_EQ(two.tracks[1].program, 30);
    ASSERT_EQ(two.tracks[1].notes.size(), 1u);
    EXPECT_EQ(two.tracks[1].notes[0].pitch, 52);
    EXPECT_EQ(two.tracks[2].name, QStringLiteral("Track 2 — Ch 6"));
    EXPECT_EQ(two.tracks[2].channel, 5);
    EXPECT_EQ(two.tracks[2].program, 30);
    EXPECT_EQ(two.tracks[3].name, QStringLiteral("Track 2 — Ch 10"));
    // Channel 10 has no program change in the chunk, which reads as program 0.
    EXPECT_EQ(two.tracks[3].program, 0);
}

// Repeats and contradicts events on purpose to show which one counts: the last name wins, but the
// first program, volume and pan do.
TEST(MidiFileReader, ReadsNamesProgramsTemposAndSignatures)
{
    MidiChunk chunk;
    // The explicit length 6 covers the two-byte ü and the trailing space, which the name must
    // keep. The tempo and the signature with too few data bytes are there to be dropped without
    // failing the file.
    chunk.name(0, "First").name(0, QByteArray("Gr\xC3\xBCn ", 6)).program(0, 2, 33).program(0, 2, 40)
        .tempo(0, 500000).tempo(0, 1).tempo(0, 16777215).tempo(0, 0).meta(0, 0x51, QByteArray(2, '\x10'))
        .timeSignature(0, 3, 5).meta(0, 0x58, QByteArray(1, '\x07')).controller(0, 2, 7, 90).controller(0, 2, 10, 20)
        .controller(0, 2, 7, 30).on(480, 2, 40).off(480, 2, 40).end();
    MidiChunk latin;
    // A lone 0xE9 is not valid UTF-8, so this name has to be read as Latin-1, where it is é.
    latin.name(0, QByteArray("Caf\xE9", 4)).timeSignature(0, 7, 0).tempo(0, 600000).end();
    MidiChunk empty;
    empty.name(0, QByteArray()).end();
    const MidiFile file = readMidiFile(midiFileBytes(1, 960, {chunk, latin, empty}));
    ASSERT_EQ(file.tracks.size(), 3u);
    EXPECT_EQ(file.tracks[0].name, QStringLiteral("Grün "));
    EXPECT_EQ(file.tracks[0].program, 33);
    EXPECT_EQ(file.tracks[0].channel, 2);
    // The channel's first volume and pan are the track's mixer; a track without them says so.
    EXPECT_EQ(file.tracks[0].volume, 90);
    EXPECT_EQ(file.tracks[0].balance, 20);
    // A volume or pan of 0 is a real setting, so absence needs a value outside 0 to 127.
    EXPECT_EQ(file.tracks[2].volume, -1);
    EXPECT_EQ(file.tracks[2].balance, -1);
    EXPECT_EQ(file.tracks[1].name, QStringLiteral("Café"));
    // A chunk without notes is one empty track, whatever name event it holds.
    EXPECT_EQ(file.tracks[2].name, QStringLiteral("Track 3"));
    EXPECT_TRUE(file.tracks[2].notes.empty());
    EXPECT_EQ(file.tracks[2].channel, 0);
    EXPECT_EQ(file.tracks[2].program, 0);

    // Both chunks' changes at tick 0, in chunk order; zero and two-byte tempos are dropped.
    ASSERT_EQ(file.tempos.size(), 4u);
    // Bpm is 60,000,000 divided by the microseconds per quarter, rounded and capped at 999.
    // 500,000 gives 120, 1 hits the cap, 16,777,215 gives 3.58 and so 4, and 600,000 gives 100.
    const int bpms[] = {120, 999, 4, 100};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(file.tempos[i].bpm, bpms[i]);
        EXPECT_EQ(file.tempos[i].tick, 0);
    }
    ASSERT_EQ(file.timeSignatures.size(), 2u);
    EXPECT_EQ(file.timeSignatures[0].numerator, 3);
    // The file stores the denominator as a power of two: exponent 5 gives 32, and exponent 0 in
    // the second chunk gives 1.
    EXPECT_EQ(file.timeSignatures[0].denominator, 32);
    EXPECT_EQ(file.timeSignatures[1].numerator, 7);
    EXPECT_EQ(file.timeSignatures[1].denominator, 1);
}

TEST(MidiFileReader, PairsNotesAndHoldsThemUnderThePedal)
{
    // Absolute ticks, while the calls on MidiChunk take the distance from the previous event. In
    // the first case the note-off 480 ticks after the second strike at 480 therefore ends the note
    // at 960.
    struct Expected {
        int start;
        int end;
        int pitch;
    };
    struct Case {
        const char* name;
        MidiChunk chunk;
        std::vector<Expected> notes;
    };
    // In the second case the key is released at 240 but held by the pedal, struck again at 480,
    // released at 720 and let go with the pedal at 1200. Controller 64 holds from value 64 and
    // releases at 63. In the running status bytes 0x83 0x60 is a delta of 3 * 128 + 96 = 480, and
    // velocity 0 acts as a note-off; the explicit length 10 is needed because the bytes contain
    // zeros. An open note ends at the last event or after 960 ticks, whichever is later.
    const Case cases[] = {
        {"a key struck again while it sounds ends the note that sounds",
         MidiChunk().on(0, 0, 60).on(480, 0, 60).off(480, 0, 60).off(480, 0, 60).end(), {{0, 480, 60}, {480, 960, 60}}},
        {"a key struck again while the pedal holds it ends the held note",
         MidiChunk().controller(0, 0, 64, 127).on(0, 0, 60).off(240, 0, 60).on(240, 0, 60).off(240, 0, 60)
             .controller(480, 0, 64, 0).end(),
         {{0, 480, 60}, {480, 1200, 60}}},
        {"a key struck twice at one tick is one note, however its note-offs come",
         MidiChunk().on(0, 0, 43).on(0, 0, 43).off(240, 0, 43).off(240, 0, 43).end(), {{0, 240, 43}}},
        {"note off at its own tick lasts one tick", MidiChunk().on(100, 0, 60).off(0, 0, 60).end(), {{100, 101, 60}}},
        {"velocity 0 ends a note, an unmatched note off is ignored",
         MidiChunk().off(0, 0, 61).on(0, 0, 60).on(960, 0, 60, 0).end(), {{0, 960, 60}}},
        {"running status carries note ons and offs",
         MidiChunk().on(0, 0, 60).bytes(QByteArray("\x00\x40\x50\x83\x60\x3C\x00\x00\x40\x00", 10)).end(),
         {{0, 480, 60}, {0, 480, 64}}},
        {"sustain holds a released note until the pedal comes up",
         MidiChunk().controller(0, 0, 64, 64).on(0, 0, 60).off(480, 0, 60).controller(480, 0, 64, 63).end(960),
         {{0, 960, 60}}},
        {"a pedal that never comes up ends at the last event",
         MidiChunk().controller(0, 0, 64, 127).on(0, 0, 60).off(480, 0, 60).end(1000), {{0, 1480, 60}}},
        {"the pedal of another channel holds nothing",
         MidiChunk().controller(0, 1, 64, 127).on(0, 0, 60).off(480, 0, 60).end(1000), {{0, 480, 60}}},
        {"an open note lasts at least a quarter", MidiChunk().on(0, 0, 60).end(100), {{0, 960, 60}}},
        {"an open note ends at the last event", MidiChunk().on(0, 0, 60).end(3000), {{0, 3000, 60}}},
        {"notes sorted by start, ties keep their finishing order",
         MidiChunk().on(0, 0, 64).on(0, 0, 60).off(10, 0, 60).off(10, 0, 64).end(), {{0, 10, 60}, {0, 20, 64}}},
    };
    for (const Case& test : cases) {
        const MidiFile file = readMidiFile(singleChunk(test.chunk));
        ASSERT_EQ(file.tracks.size(), 1u) << test.name;
        const std::vector<Note> notes = notesOf(file, 0);
        ASSERT_EQ(notes.size(), test.notes.size()) << test.name;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].start, test.notes[i].start) << test.name << " note " << i;
            EXPECT_EQ(notes[i].end, test.notes[i].end) << test.name << " note " << i;
            EXPECT_EQ(notes[i].pitch, test.notes[i].pitch) << test.name << " note " << i;
            // Ids are given after sorting, so they match the position in the list even when notes
            // finish in another order than they started.
            EXPECT_EQ(notes[i].id, int(i)) << test.name;
        }
    }
}

// Notes are stored at 960 ticks per quarter whatever the file's division is.
TEST(MidiFileReader, ConvertsTicksToTheScoreTimeBase)
{
    struct Case {
        const char* name;
        int division;
        std::uint32_t first;
        std::uint32_t second;
        int start;
        int end;
    };
    // At division 96 a tick is worth 10, so ticks 1 and 2 become 10 and 20. At 1920 a tick is
    // worth a half: tick 1 is 0.5 and rounds to 1, and tick 3 is 1.5 and rounds to 2.
    const Case cases[] = {
        {"division 96 scales up", 96, 1, 1, 10, 20},
        {"division 1920 rounds halves up", 1920, 1, 2, 1, 2},
        {"division 960 keeps ticks", 960, 7, 5, 7, 12},
    };
    for (const Case& test : cases) {
        const MidiFile file = readMidiFile(midiFileBytes(1, test.division, {MidiChunk().on(test.first, 0, 60).off(test.second, 0, 60).end()}));
        const Note note = notesOf(file, 0).at(0);
        EXPECT_EQ(note.start, test.start) << test.name;
        EXPECT_EQ(note.end, test.end) << test.name;
        EXPECT_EQ(note.velocity, 100) << test.name;
    }
}
