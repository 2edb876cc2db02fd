// Whole files built byte by byte for every version: headers, counts, measure headers, tracks and bar
// contents, and documents written by the codec and read back.
#include "formats/gp/codec_beat.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_byte_builder.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using tesk::Json;
using tesk::gp::testing::ByteBuilder;

// One file version as the builders below need it. The major number picks the layout, and isV510
// tells the two layouts of version 5 apart; it is false for versions 3 and 4.
struct Version {
    const char* text;
    int major;
    bool isV510;
};
const Version v300{"FICHIER RIVARE PRO v3.00", 3, false};
const Version v400{"FICHIER RIVARE PRO v4.00", 4, false};
const Version v406{"FICHIER RIVARE PRO v4.06", 4, false};
const Version v500{"FICHIER RIVARE PRO v5.00", 5, false};
const Version v510{"FICHIER RIVARE PRO v5.10", 5, true};

// Everything from the version text to the key signature, laid out as the song header table says.
void songHeader(ByteBuilder& b, const Version& v, int tripletFeel = 0, int noticeLines = 0)
{
    b.padded(v.text, 30);
    for (const char* text : {"Title", "Sub", "Artist", "Album", "Words"})
        b.doublePrefixed(text);
    // Versions 3 and 4 have no field for the music's author. The version test expects their
    // "music" to read as "Words", the text of the field before.
    if (v.major == 5)
        b.doublePrefixed("Music");
    for (const char* text : {"Copy", "Tab", "Instr"})
        b.doublePrefixed(text);
    b.i32(noticeLines);
    for (int i = 0; i < noticeLines; ++i)
        b.doublePrefixed("note");
    // Before version 5 the triplet feel is one byte for the whole song, and the reader passes it
    // on to the measure headers. The tripletFeel argument has no effect for version 5.
    if (v.major < 5)
        b.u8(tripletFeel);
    if (v.major >= 4) {
        b.i32(0);
        for (int i = 0; i < 5; ++i)
            b.i32(1).intPrefixed("");
    }
    // These 19 bytes (4 + 4 + 11) exist in 5.10 alone. With them missing or added, each later
    // field would be read from the wrong place.
    if (v.major == 5 && v.isV510)
        b.i32(100).i32(0).zeros(11);
    if (v.major == 5) {
        // The 511 is what reads back as headerAndFooter. Versions 3 and 4 write none of this
        // block, yet the version test expects 511 from them too, so there it comes from the
        // defaults.
        b.i32(210).i32(297).i32(10).i32(10).i32(15).i32(10).i32(100).i16(511);
        for (int i = 0; i < 7; ++i)
            b.doublePrefixed("%x%");
        b.doublePrefixed("Copyright").doublePrefixed("Rights").doublePrefixed("Page %N%").doublePrefixed("Moderate");
    }
    b.i32(120);
    if (v.major == 5 && v.isV510)
        b.u8(0);
    // The two fields stand in opposite order in versions 4 and 5. As both are zero the bytes come
    // out alike, so a wrong order would show up only once a test writes other values.
    if (v.major == 5)
        b.i8(0).i32(0);
    else if (v.major == 4)
        b.i32(0).i8(0);
    else
        b.i32(0);
}

void channelTable(ByteBuilder& b)
{
    // Each of the 64 entries takes 12 bytes. The tenth of every 16 channels is a drum channel and
    // gets instrument -1, which reads back as 0; the others get 25. The byte 13 is the volume and
    // reads back as 104, eight times as much.
    for (int c = 0; c < 64; ++c)
        b.i32(c % 16 == 9 ? -1 : 25).i8(13).i8(8).i8(0).i8(0).i8(0).i8(0).zeros(2);
}

void directionsAndCounts(ByteBuilder& b, const Version& v, int bars, int tracks, std::array<int, 19> signSlots = {})
{
    // The 19 sign slots hold bar numbers counted from 1, and -1 marks an unused one. Callers leave
    // a slot at 0 for "unused", so the default argument gives a song without signs.
    if (v.major == 5) {
        for (const int slot : signSlots)
            b.i16(slot == 0 ? -1 : slot);
        b.i32(0);
    }
    // The counts are written as given and need not match what follows, which lets the damaged-file
    // tests state impossible ones.
    b.i32(bars).i32(tracks);
}

// A 4/4 header: the first carries the time signature and key; later ones carry `flags` only.
void header(ByteBuilder& b, const Version& v, int index, int flags = 0, int ending = 0)
{
    // In version 5 one more byte stands before each header but the first.
    if (v.major == 5 && index > 0)
        b.u8(0);
    // 0x43 is 0x01 + 0x02 + 0x40: numerator, denominator and key. It is added to the caller's
    // flags, so a first bar passed 0x04 is written with 0x47.
    if (index == 0)
        flags |= 0x43;
    b.u8(flags);
    if (flags & 0x01)
        b.i8(4);
    if (flags & 0x02)
        b.i8(4);
    // Version 5 stores the repeat count plus one. The 2 here and the 1 of the older versions both
    // read back as 1.
    if (flags & 0x08)
        b.i8(v.major == 5 ? 2 : 1);
    // The ending's place depends on the version: before the key here, after it in version 5. Its
    // meaning differs as well, an ending number in versions 3 and 4 and a bit mask in version 5.
    if (v.major < 5 && (flags & 0x10))
        b.u8(ending);
    if (flags & 0x40)
        b.i8(0).i8(0);
    if (v.major == 5) {
        if (flags & 0x10)
            b.u8(ending);
        // These four bytes go with a time signature, so a later bar without 0x01 and 0x02 must not
        // have them.
        if (flags & 0x03)
            b.u8(2).u8(2).u8(2).u8(2);
        // A version 5 bar without an ending still spends a byte on it, but behind the four time
        // signature bytes and not before them.
        if (!(flags & 0x10))
            b.u8(0);
        b.u8(0);
    }
}

void track(ByteBuilder& b, const Version& v, int index, int channel = 1, int effectChannel = 2, int strings = 6, int flags = 0)
{
    // In 5.00 this byte stands before every track, in 5.10 before the first one alone.
    if (v.major == 5 && (index == 0 || !v.isV510))
        b.u8(0);
    b.u8(flags).padded("Guitar", 40).i32(strings);
    const int tuning[] = {64, 59, 55, 50, 45, 40, 35};
    // The record has seven tuning slots whatever the string count says, and slots past the count
    // hold 0. A count of 8 still writes seven, which does no harm as the reader refuses the count
    // itself.
    for (int i = 0; i < 7; ++i)
        b.i32(i < strings ? tuning[i] : 0);
    // Channel and effect channel are written as the file numbers them, from 1; the model counts
    // them from 0.
    b.i32(1).i32(channel).i32(effectChannel).i32(24).i32(0).u8(255).u8(0).u8(0).u8(0);
    if (v.major == 5) {
        // The index lands in the byte that reads back as the track's bank, so that the tracks of
        // one file can be told apart by it.
        b.i16(0x0003).u8(0).u8(index).u8(0).i32(0).i32(0).i32(100).zeros(12).i32(-1).i32(-1).i32(-1);
        // The two layouts of version 5 end differently: 5.10 with a number, four bytes and two
        // strings, 5.00 with just three bytes.
        if (v.isV510)
            b.i32(-1).zeros(4).doublePrefixed("").doublePrefixed("");
        else
            b.i16(-1).u8(0);
    }
}

void tracksEnd(ByteBuilder& b, const Version& v)
{
    // One closing byte after the last track in 5.10 and two in 5.00. Versions 3 and 4 go straight
    // on to the bars.
    if (v.major == 5)
        b.zeros(v.isV510 ? 1 : 2);
}

// One plain note record for the version.
void plainNote(ByteBuilder& b, const Version& v, int fret, int type = 1)
{
    // The 0x20 flag says that a type and a fret follow and nothing else does. Type 1 is a played
    // note and type 2 a tie. Version 5 adds one more byte to each note.
    b.u8(0x20).u8(type).i8(fret);
    if (v.major == 5)
        b.u8(0);
}

// A quarter-note beat with notes on the given strings, all at `fret`.
void quarter(ByteBuilder& b, const Version& v, std::initializer_list<int> strings, int fret, int type = 1)
{
    // String s sets bit 7 - s, so string 1 is 0x40 and string 7 is 0x01. Strings 1 and 4 together
    // give 0x40 + 0x08 = 0x48.
    int mask = 0;
    for (const int s : strings)
        mask |= 1 << (7 - s);
    b.u8(0).i8(0).u8(mask);
    // The reader expects one note for each set bit, from string 1 upward. Walking the strings in
    // that order keeps the file right whatever order the caller's list has.
    for (const int s : {1, 2, 3, 4, 5, 6, 7}) {
        if (mask & (1 << (7 - s)))
            plainNote(b, v, fret, type);
    }
    // A version 5 beat ends with a 16-bit field of further flags, here none. The older versions
    // have nothing in its place.
    if (v.major == 5)
        b.i16(0);
}

// The end of one bar of one track: the second voice and the line break in version 5.
void barEnd(ByteBuilder& b, const Version& v, bool lineBreak = true)
{
    if (v.major == 5) {
        // A beat count of 0 for the second voice. Callers have written the first voice by now;
        // versions 3 and 4 hold one voice and need no closing bytes at all.
        b.i32(0);
        if (lineBreak)
            b.u8(0);
    }
}

// A whole file of one track and `bars` bars, each holding one quarter note on string 1.
QByteArray simpleFile(const Version& v, int bars = 1)
{
    ByteBuilder b;
    songHeader(b, v);
    channelTable(b);
    directionsAndCounts(b, v, bars, 1);
    for (int i = 0; i < bars; ++i)
        header(b, v, i);
    track(b, v, 0);
    tracksEnd(b, v);
    for (int i = 0; i < bars; ++i) {
        b.i32(1);
        // The fret rises with the bar, 3 in the first and 4 in the second, so a test can tell that
        // a note came from the right bar.
        quarter(b, v, {1}, 3 + i);
        barEnd(b, v);
    }
    return b.bytes();
}

// Everything of a one-track, one-bar file up to its bar contents.
void singleBarStart(ByteBuilder& b, const Version& v)
{
    // The caller goes on with the beat count of the first voice. In version 5 it must also write
    // the second voice and the line break.
    songHeader(b, v);
    channelTable(b);
    directionsAndCounts(b, v, 1, 1);
    header(b, v, 0);
    track(b, v, 0);
    tracksEnd(b, v);
}

const Json& firstBeat(const Json& document, int track = 0, int bar = 0, int beat = 0)
{
    // Looks into the first voice only. Despite the name, the last argument can pick a later beat.
    return document["song"]["tracks"][std::size_t(track)]["measures"][std::size_t(bar)]["voices"][0]["beats"][std::size_t(beat)];
}

TEST(SongVersions, EveryAcceptedVersionTextReads)
{
    struct Case {
        Version version;
        Json tuple;
        const char* music;
    };
    const Case cases[] = {
        {v300, {3, 0, 0}, "Words"}, {v400, {4, 0, 0}, "Words"}, {v406, {4, 0, 6}, "Words"},
        {v500, {5, 0, 0}, "Music"}, {v510, {5, 1, 0}, "Music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.text);
        // Not const, because the document is moved into a Score at the end of the pass. As `song`
        // refers into it, that move has to come after all the other checks.
        Json document = tesk::gp::decode(simpleFile(c.version, 2));
        const Json& song = document["song"];
        EXPECT_EQ(document["sourceVersion"], c.version.text);
        EXPECT_EQ(song["versionTuple"], c.tuple);
        EXPECT_EQ(song["music"], c.music);
        EXPECT_EQ(song["pageSetup"]["headerAndFooter"], 511);
        EXPECT_FALSE(document.contains("importNotices"));
        // A SHA-256 digest written in hexadecimal has 64 digits.
        EXPECT_EQ(document["sourceSha256"].get<std::string>().size(), 64u);
        // The first bar starts at tick 960 and a 4/4 bar lasts 3840, four quarters of 960 each.
        EXPECT_EQ(song["measureHeaders"][1]["start"], 960 + 3840);
        EXPECT_EQ(firstBeat(document, 0, 1)["notes"][0]["value"], 4);
        EXPECT_EQ(firstBeat(document, 0, 1)["start"], 960 + 3840);
        EXPECT_EQ(song["tracks"][0]["measures"][0]["voices"][1]["beats"], Json::array());
        EXPECT_NO_THROW(tesk::Score score(std::move(document)));
    }
}

TEST(SongVersions, OtherVersionTextsAreRefused)
{
    // The text must match in full: "v5.1" is refused although it is the beginning of the accepted
    // "v5.10".
    for (const char* text : {"FICHIER RIVARE PRO v5.1", "FICHIER RIVARE PRO v5.20", "FICHIER RIVARE PRO v2.00", ""}) {
        SCOPED_TRACE(text);
        ByteBuilder b;
        // The zeros give the reader enough bytes to go on with, so the refusal comes from the
        // version text and not from the file's end.
        b.padded(text, 30).zeros(100);
        EXPECT_EQ(messageOf([&] { tesk::gp::decode(b.bytes()); }), "Unsupported Rivare Pro version");
    }
}

TEST(SongVersions, VersionFourThreeAndFiveTripletFeelAndNoticeCount)
{
    ByteBuilder b;
    songHeader(b, v406, 1, 2);
    channelTable(b);
    directionsAndCounts(b, v406, 1, 1);
    header(b, v406, 0);
    track(b, v406, 0);
    // A bar without beats. Version 4 needs neither tracksEnd nor barEnd, which would add no bytes
    // here.
    b.i32(0);
    const Json document = tesk::gp::decode(b.bytes());
    EXPECT_EQ(document["song"]["measureHeaders"][0]["tripletFeel"]["value"], 1);
    EXPECT_EQ(document["song"]["notice"], Json::array({"note", "note"}));

    ByteBuilder tooMany;
    songHeader(tooMany, v510, 0, 0);
    QByteArray bytes = tooMany.bytes();
    // Patch the notice count (right after the nine strings) to 10,001.
    ByteBuilder prefix;
    // Lays out the same fields as songHeader up to the notice count, so its size is the count's
    // offset. If songHeader changes there, this list must follow, or the patch hits other bytes.
    prefix.padded(v510.text, 30);
    for (const char* text : {"Title", "Sub", "Artist", "Album", "Words", "Music", "Copy", "Tab", "Instr"})
        prefix.doublePrefixed(text);
    // The file ends soon after and holds no 10,001 lines. The expected message shows that the
    // count is checked before any line is read.
    bytes.replace(prefix.size(), 4, ByteBuilder().i32(10001).bytes());
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(bytes); }), "Rivare Pro count exceeds limit");
}

// A file with one bar for each pair of header flags and ending value. The bars hold no beats,
// since the tests using it look at the headers alone.
QByteArray endingsFile(const Version& v, std::vector<std::pair<int, int>> flagsAndEndings)
{
    ByteBuilder b;
    songHeader(b, v);
    channelTable(b);
    directionsAndCounts(b, v, int(flagsAndEndings.size()), 1);
    for (std::size_t i = 0; i < flagsAndEndings.size(); ++i)
        header(b, v, int(i), flagsAndEndings[i].first, flagsAndEndings[i].second);
    track(b, v, 0);
    tracksEnd(b, v);
    for (std::size_t i = 0; i < flagsAndEndings.size(); ++i) {
        b.i32(0);
        barEnd(b, v);
    }
    return b.bytes();
}

std::vector<int> endingMasks(const Json& document)
{
    std::vector<int> masks;
    for (const Json& header : document["song"]["measureHeaders"])
        masks.push_back(header["repeatAlternative"].get<int>());
    return masks;
}

// An old ending number n takes the bits of endings 1 to n that the same repeat has not used yet.
// After ending 1, ending 2 gives 3 - 1 = 2, and ending 3 then gives 7 - 3 = 4. Ending 2 right
// after the start finds both bits free and gives 3. Flags 0x14 open a new repeat, so the next
// ending 1 gives 1 again.
TEST(MeasureHeaders, OldAlternateEndingNumbersBecomeMasks)
{
    struct Case {
        const char* name;
        Version version;
        std::vector<std::pair<int, int>> bars;
        std::vector<int> masks;
    };
    const Case cases[] = {
        {"endings 1 and 2", v300, {{0x04, 0}, {0x10, 1}, {0x10, 2}}, {0, 1, 2}},
        {"endings 1, 2, 3", v406, {{0x04, 0}, {0x10, 1}, {0x10, 2}, {0x10, 3}}, {0, 1, 2, 4}},
        {"ending 2 right after the start", v400, {{0x04, 0}, {0x10, 2}}, {0, 3}},
        {"a new repeat starts afresh", v300, {{0x04, 0}, {0x10, 1}, {0x14, 0}, {0x10, 1}}, {0, 1, 0, 1}},
        {"version 5 keeps its mask", v510, {{0x04, 0}, {0x10, 5}}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endingMasks(tesk::gp::decode(endingsFile(c.version, c.bars))), c.masks);
    }
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(endingsFile(v300, {{0x04, 0}, {0x10, 9}})); }), "Invalid repeat alternative");
}

TEST(MeasureHeaders, RepeatCloseIsStoredPlusOneInVersionFive)
{
    // The bytes differ, 2 here and 1 in version 3, but both must read as 1. A bar that closes no
    // repeat reads as -1, which keeps it apart from a count of 0.
    const Json gp5 = tesk::gp::decode(endingsFile(v510, {{0x04, 0}, {0x08, 0}}));
    EXPECT_EQ(gp5["song"]["measureHeaders"][1]["repeatClose"], 1);
    EXPECT_EQ(gp5["song"]["measureHeaders"][0]["repeatClose"], -1);
    const Json gp3 = tesk::gp::decode(endingsFile(v300, {{0x04, 0}, {0x08, 0}}));
    EXPECT_EQ(gp3["song"]["measureHeaders"][1]["repeatClose"], 1);
    EXPECT_EQ(gp3["song"]["measureHeaders"][0]["isRepeatOpen"], true);
}

TEST(MeasureHeaders, FirstBarNeedsATimeSignature)
{
    ByteBuilder b;
    songHeader(b, v300);
    channelTable(b);
    directionsAndCounts(b, v300, 1, 1);
    // This header has the numerator flag and no denominator, so half a time signature is not
    // enough for the first bar.
    b.u8(0x01).i8(4);
    track(b, v300, 0);
    b.i32(0);
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(b.bytes()); }), "First bar needs a time signature");
}

// Two tracks and two bars; each track plays a fret on string 2 in bar 1 and a tie in bar 2.
QByteArray tieFile(const Version& v)
{
    ByteBuilder b;
    songHeader(b, v);
    channelTable(b);
    directionsAndCounts(b, v, 2, 2);
    header(b, v, 0);
    header(b, v, 1);
    track(b, v, 0, 1, 2);
    track(b, v, 1, 3, 4);
    tracksEnd(b, v);
    // Bars are stored one after another, each with all its tracks. This loop writes bar 1 of both
    // tracks, with fret 7 and then 9, before bar 2 of either.
    for (const int fret : {7, 9}) {
        b.i32(1);
        quarter(b, v, {2}, fret);
        barEnd(b, v);
    }
    for (int t = 0; t < 2; ++t) {
        b.i32(2);
        // The ties are written with fret 0, so a 7 or 9 read back must come from the earlier note
        // on string 2. String 4 had no note before, and its tie keeps the 0.
        quarter(b, v, {2}, 0, 2);
        quarter(b, v, {4}, 0, 2);
        barEnd(b, v);
    }
    return b.bytes();
}

// Track 2's fret 9 is read between track 1's note and its tie. A memory kept per string but not
// per track would give the first tie a 9.
TEST(BarContents, TiedNotesTakeTheFretOfTheirTrackAcrossBars)
{
    for (const Version& v : {v300, v406, v510}) {
        SCOPED_TRACE(v.text);
        const Json document = tesk::gp::decode(tieFile(v));
        EXPECT_EQ(firstBeat(document, 0, 1)["notes"][0]["value"], 7);
        EXPECT_EQ(firstBeat(document, 1, 1)["notes"][0]["value"], 9);
        EXPECT_EQ(firstBeat(document, 0, 1, 1)["notes"][0]["value"], 0) << "a tie without an earlier note";
    }
}

TEST(BarContents, BeatsAtTheSameTickFoldIntoOne)
{
    const Version v = v510;
    ByteBuilder b;
    singleBarStart(b, v);
    // The count covers the beats as stored. Four go in and two come out, because an empty beat
    // takes no time and shares its tick with the quarter after it.
    b.i32(4);
    // An empty beat (status 0) holding strings 3 and 5, then a quarter on strings 1 and 4.
    b.u8(0x40).u8(0).i8(0).u8(0x14);
    // Mask 0x14 is 0x10 + 0x04, strings 3 and 5, so exactly two notes must follow.
    plainNote(b, v, 5);
    plainNote(b, v, 6);
    b.i16(0);
    quarter(b, v, {1, 4}, 2);
    // The same at the second tick, but without notes: this empty beat vanishes into the quarter at
    // 1920 and adds nothing to it.
    b.u8(0x40).u8(0).i8(0).u8(0).i16(0);
    quarter(b, v, {2}, 1);
    barEnd(b, v);
    const Json document = tesk::gp::decode(b.bytes());
    const Json& beats = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    ASSERT_EQ(beats.size(), 2u);
    std::vector<int> strings;
    for (const Json& n : beats[0]["notes"])
        strings.push_back(n["string"].get<int>());
    // The notes of both beats come out in one list sorted by string, not in the order they were
    // stored (3, 5, 1, 4).
    EXPECT_EQ(strings, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(beats[0]["start"], 960);
    // The merged beat counts as played, taking the status of the quarter rather than the 0 of the
    // empty beat.
    EXPECT_EQ(beats[0]["status"]["value"], 1);
    EXPECT_EQ(beats[1]["start"], 1920);
    EXPECT_EQ(beats[1]["notes"].size(), 1u);
}

// No real version 5 file holds a voice without beats, and other readers fail on one: such a voice is written
// as one empty beat, which reads back as the empty voice. An empty beat that carries anything stays a beat.
TEST(BarContents, EmptyVoicesTravelAsOneEmptyBeat)
{
    tesk::gp::testing::SongBuilder builder;
    builder.bars(1).track("Lead").measures();
    for (int b = 0; b < 4; ++b)
        builder.addBeat(0, 0, tesk::gp::testing::beat(4, {tesk::gp::testing::note(1, b)}));
    const QByteArray bytes = tesk::gp::encodeSongBytes(builder.build());
    ByteBuilder bar;
    // The bar as it should stand at the end of the file: four quarters with frets 0 to 3, the
    // second voice as one empty beat, then the line break.
    bar.i32(4);
    for (int b = 0; b < 4; ++b)
        quarter(bar, v510, {1}, b);
    bar.i32(1).u8(0x40).u8(0).i8(0).u8(0).i16(0);
    bar.u8(0);
    // Only the tail is compared, so changes to the headers do not disturb this test. Hexadecimal
    // text makes a difference readable in the failure message.
    EXPECT_EQ(bytes.right(bar.bytes().size()).toHex(' '), bar.bytes().toHex(' '));
    const Json read = tesk::gp::decode(bytes);
    EXPECT_EQ(read["song"]["tracks"][0]["measures"][0]["voices"][1]["beats"], Json::array());
    // Those bytes are what the beat record of a blank empty beat is.
    for (const Version& v : {v300, v406, v510}) {
        tesk::gp::CodecStream out;
        // The stream works both ways; with `writing` set, transferBeat appends the beat to `bytes`
        // instead of reading it.
        out.writing = true;
        out.major = v.major;
        out.isV510 = v.isV510;
        Json blank = tesk::gp::codecTemplate("Beat");
        tesk::gp::transferBeat(out, blank, 1, 960, builder.build()["tracks"][0]);
        // Flags 0x40, then status, duration and string mask, all zero. Version 5 has two zero
        // bytes more for its 16-bit beat flags.
        EXPECT_EQ(out.bytes.toHex(' '), QByteArray(v.major == 5 ? "40 00 00 00 00 00" : "40 00 00 00")) << v.text;
    }

    struct Case {
        const char* name;
        std::function<void(ByteBuilder&)> voice;
        // How many beats each voice must read back with: 0 where the empty beat stood for an empty
        // voice, 1 where something in it must be kept.
        std::size_t beats;
    };
    const Case cases[] = {
        {"blank empty beat", [](ByteBuilder& b) { b.i32(1).u8(0x40).u8(0).i8(0).u8(0).i16(0); }, 0},
        {"empty beat of another duration", [](ByteBuilder& b) { b.i32(1).u8(0x40).u8(0).i8(-1).u8(0).i16(0); }, 1},
        {"empty beat under an octave sign", [](ByteBuilder& b) { b.i32(1).u8(0x40).u8(0).i8(0).u8(0).i16(0x0040); }, 1},
        {"empty beat holding a note", [](ByteBuilder& b) {
             b.i32(1).u8(0x40).u8(0).i8(0).u8(0x40);
             plainNote(b, v510, 3);
             b.i16(0);
         }, 1},
        {"rest", [](ByteBuilder& b) { b.i32(1).u8(0x40).u8(2).i8(0).u8(0).i16(0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuilder b;
        singleBarStart(b, v510);
        c.voice(b);
        // Written twice, once for each voice of the bar, as the rule must hold for the first voice
        // as well as the second.
        c.voice(b);
        b.u8(0);
        const Json document = tesk::gp::decode(b.bytes());
        for (int voice = 0; voice < 2; ++voice)
            EXPECT_EQ(document["song"]["tracks"][0]["measures"][0]["voices"][voice]["beats"].size(), c.beats);
    }
}

TEST(BarContents, OnlyTheLastBarMayLackItsLineBreakByte)
{
    QByteArray last = simpleFile(v510, 2);
    // Cuts off the very last byte of the file, the line break of bar 2, which then reads as 0.
    last.chop(1);
    EXPECT_EQ(tesk::gp::decode(last)["song"]["tracks"][0]["measures"][1]["lineBreak"]["value"], 0);

    ByteBuilder b;
    songHeader(b, v510);
    channelTable(b);
    directionsAndCounts(b, v510, 2, 1);
    header(b, v510, 0);
    header(b, v510, 1);
    track(b, v510, 0);
    tracksEnd(b, v510);
    for (int bar = 0; bar < 2; ++bar) {
        b.i32(0);
        // Both bars lack the byte. The reader takes the first byte of bar 2 for bar 1's line
        // break, and all that follows shifts by one. The counts still read as 0, but the last one
        // finds three bytes instead of four.
        barEnd(b, v510, false);
    }
    const std::string message = messageOf([&] { tesk::gp::decode(b.bytes()); });
    // rfind with position 0 tests for a beginning, so the exact byte offset in the message is left
    // open.
    EXPECT_EQ(message.rfind("Truncated Rivare Pro file at byte ", 0), 0u) << message;
}

// A one-bar file of tracks given as {channel, effect channel} as the file numbers them (from 1); in version 5 each
// track's bank is its index.
QByteArray routedFile(const Version& v, const std::vector<std::pair<int, int>>& channels)
{
    ByteBuilder b;
    songHeader(b, v);
    channelTable(b);
    directionsAndCounts(b, v, 1, int(channels.size()));
    header(b, v, 0);
    for (std::size_t t = 0; t < channels.size(); ++t)
        track(b, v, int(t), channels[t].first, channels[t].second);
    tracksEnd(b, v);
    // One empty bar for each track. The tests using this file look at the track records.
    for (std::size_t t = 0; t < channels.size(); ++t) {
        b.i32(0);
        barEnd(b, v);
    }
    return b.bytes();
}

TEST(Tracks, ChannelTenIsPercussionAndSharedChannelsAgree)
{
    // Channel 10 is one of the table's drum entries with instrument -1. The other two tracks share
    // channel 1 and name different effect channels, which the reader must accept.
    const Json document = tesk::gp::decode(routedFile(v300, {{10, 10}, {1, 2}, {1, 3}}));
    const Json& tracks = document["song"]["tracks"];
    EXPECT_EQ(tracks[0]["isPercussionTrack"], true);
    EXPECT_EQ(tracks[0]["channel"]["instrument"], 0) << "drum channels read -1 as 0";
    EXPECT_EQ(tracks[1]["isPercussionTrack"], false);
    EXPECT_EQ(tracks[1]["channel"]["volume"], 104);
    EXPECT_EQ(tracks[1]["isVisible"], true) << "version 3 ignores the display bits";
}

// Each track record names its own effect channel and, in version 5, its own bank: two tracks that share their
// main channel keep them, so that a file saved with them reads back as it was saved.
TEST(Tracks, TracksSharingAChannelKeepTheirOwnEffectChannelAndBank)
{
    const Json document = tesk::gp::decode(routedFile(v510, {{1, 2}, {1, 3}, {1, 1}}));
    const Json& tracks = document["song"]["tracks"];
    // The file's effect channels 2, 3 and 1, counted from 0.
    const int effectChannels[] = {1, 2, 0};
    for (int t = 0; t < 3; ++t) {
        const Json& channel = tracks[std::size_t(t)]["channel"];
        EXPECT_EQ(channel["channel"], 0) << "track " << t;
        EXPECT_EQ(channel["effectChannel"], effectChannels[t]) << "track " << t;
        EXPECT_EQ(channel["bank"], t) << "track " << t;
        // The instrument belongs to the shared channel's entry in the table, so it is the same for
        // all three tracks, unlike the bank.
        EXPECT_EQ(channel["instrument"], 25) << "track " << t;
    }
}

TEST(DamagedFiles, BadCountsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* name;
        std::function<QByteArray()> build;
        const char* message;
    };
    // The file ends right after the counts. A bad count must be refused before anything behind it
    // is read, or the message would speak of a truncated file.
    const auto withCounts = [](int bars, int tracks) {
        ByteBuilder b;
        songHeader(b, v510);
        channelTable(b);
        directionsAndCounts(b, v510, bars, tracks);
        return b.bytes();
    };
    // A complete version 4 file of one empty bar, so the channel or the string count is the one
    // thing that can stop it.
    const auto withTrack = [](int channel, int strings) {
        ByteBuilder b;
        songHeader(b, v406);
        channelTable(b);
        directionsAndCounts(b, v406, 1, 1);
        header(b, v406, 0);
        track(b, v406, 0, channel, 1, strings);
        b.i32(0);
        return b.bytes();
    };
    // Eleven tracks of 100,000 bars make 1,100,000 cells and are refused for their number. Ten
    // make 1,000,000, which passes that check, and the reader then runs out of bytes. An empty
    // message stands for this truncation.
    const Case cases[] = {
        {"no bars", [&] { return withCounts(0, 1); }, "Invalid score dimensions"},
        {"no tracks", [&] { return withCounts(1, 0); }, "Invalid score dimensions"},
        {"too many bars", [&] { return withCounts(100001, 1); }, "Rivare Pro count exceeds limit"},
        {"too many tracks", [&] { return withCounts(1, 257); }, "Rivare Pro count exceeds limit"},
        {"too many cells", [&] { return withCounts(100000, 11); }, "Invalid score dimensions"},
        {"more bars than bytes", [&] { return withCounts(100000, 10); }, ""},
        {"no strings", [&] { return withTrack(1, 0); }, "Track has no strings"},
        {"eight strings", [&] { return withTrack(1, 8); }, "Rivare Pro count exceeds limit"},
        {"channel 0", [&] { return withTrack(0, 6); }, "Invalid MIDI channel"},
        {"channel 65", [&] { return withTrack(65, 6); }, "Invalid MIDI channel"},
        {"beat count above 4096",
         [&] {
             ByteBuilder b;
             songHeader(b, v300);
             channelTable(b);
             directionsAndCounts(b, v300, 1, 1);
             header(b, v300, 0);
             track(b, v300, 0);
             // A beat count with no beats behind it: the limit must be applied before the first
             // one is read.
             b.i32(4097);
             return b.bytes();
         },
         "Rivare Pro count exceeds limit"},
        {"direction past the last bar",
         [&] {
             ByteBuilder b;
             songHeader(b, v510);
             channelTable(b);
             std::array<int, 19> signSlots{};
             // Slots count bars from 1, so the 2 names a second bar in a song that has one.
             signSlots[2] = 2;
             directionsAndCounts(b, v510, 1, 1, signSlots);
             header(b, v510, 0);
             track(b, v510, 0);
             tracksEnd(b, v510);
             b.i32(0);
             barEnd(b, v510);
             return b.bytes();
         },
         "Direction points outside score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = messageOf([&] { tesk::gp::decode(c.build()); });
        if (std::string(c.message).empty()) {
            EXPECT_EQ(message.rfind("Truncated Rivare Pro file at byte ", 0), 0u) << message;
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST(DamagedFiles, EveryPrefixOfABuiltFileIsRefusedWithAMessage)
{
    for (const Version& v : {v300, v406, v500, v510}) {
        SCOPED_TRACE(v.text);
        // Both voices, both tracks and ties are in this file, so the cuts fall into many kinds of
        // record.
        const QByteArray whole = tieFile(v);
        // Version 5 may lose its final line-break byte; every shorter prefix must fail.
        const int lastReadable = v.major == 5 ? int(whole.size()) - 1 : int(whole.size());
        for (int n = 0; n < lastReadable; ++n) {
            // left(n) keeps the first n bytes. An empty message fails the test and ends it at
            // once, showing the first length that went wrong.
            const std::string message = messageOf([&] { tesk::gp::decode(whole.left(n)); });
            ASSERT_FALSE(message.empty()) << "prefix of " << n << " bytes";
        }
    }
    EXPECT_EQ(messageOf([&] { tesk::gp::decode(QByteArray()); }), "Truncated Rivare Pro file at byte 0");
}

// The file has one slot for each sign and stores a bar number in it, so the sign's name decides
// which member it returns to. "Da Capo" was set as the `direction` of bar 3 but comes back as
// `fromDirection`, where the later slot of "Da Segno al Fine" overwrites it.
TEST(SongWriting, DirectionSignsTravelAsBarNumbers)
{
    tesk::gp::testing::SongBuilder builder;
    builder.bars(3).track("Lead").measures();
    Json song = builder.build();
    song["measureHeaders"][0]["direction"] = Json{{"$type", "DirectionSign"}, {"name", "Segno"}};
    song["measureHeaders"][2]["direction"] = Json{{"$type", "DirectionSign"}, {"name", "Da Capo"}};
    song["measureHeaders"][2]["fromDirection"] = Json{{"$type", "DirectionSign"}, {"name", "Da Segno al Fine"}};
    const Json read = tesk::gp::decode(tesk::gp::encodeSongBytes(song))["song"];
    EXPECT_EQ(read["measureHeaders"][0]["direction"]["name"], "Segno");
    EXPECT_TRUE(read["measureHeaders"][2]["direction"].is_null());
    EXPECT_EQ(read["measureHeaders"][2]["fromDirection"]["name"], "Da Segno al Fine")
        << "a later slot on the same member replaces an earlier one";
}

TEST(SongWriting, VersionTupleChoosesTheLayoutAndDocumentsReadBackAsWritten)
{
    struct Case {
        Json tuple;
        const char* text;
    };
    // {5, 0, 0} alone selects 5.00. A missing tuple and one from version 4 are both written as
    // 5.10, so an older song is saved in the newer layout.
    const Case cases[] = {{{5, 0, 0}, "FICHIER RIVARE PRO v5.00"}, {{5, 1, 0}, "FICHIER RIVARE PRO v5.10"},
                          {nullptr, "FICHIER RIVARE PRO v5.10"}, {{4, 0, 6}, "FICHIER RIVARE PRO v5.10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tesk::gp::testing::SongBuilder builder(c.tuple);
        // Two bars in 4/4 and one in 3/8. The third bar therefore starts at 960 + 2 * 3840,
        // whatever its own length is.
        builder.bars(2).bars(1, 3, 8).track("Lead").track("Bass", tesk::gp::testing::standardStrings({43, 38, 33, 28}), 2).measures();
        // The second number of the key does not survive the file: {3, 1} comes back as {3, 0}.
        builder.song()["key"]["value"] = Json::array({3, 1});
        builder.song()["measureHeaders"][1]["marker"] = Json{{"$type", "Marker"}, {"title", "Chorus"},
                                                             {"color", {{"$type", "Color"}, {"r", 1}, {"g", 2}, {"b", 3}}}};
        builder.song()["tracks"][1]["clefTranspose"] = nullptr;
        Json n = tesk::gp::testing::note(2, 5);
        n["effect"]["palmMute"] = true;
        n["velocity"] = 111;
        // The note on string 2 is given before the one on string 1. Reading sorts them by string,
        // so the muted note is looked up below as notes[1].
        builder.addBeat(0, 0, tesk::gp::testing::beat(4, {n, tesk::gp::testing::note(1, 0)}));
        // Goes into the second voice of bar 3 on the bass track, so the check of its start also
        // covers the second voice.
        builder.addBeat(1, 2, tesk::gp::testing::beat(8, {tesk::gp::testing::note(4, 3)}), 1);
        const QByteArray bytes = tesk::gp::encodeSongBytes(builder.build());
        // Skips the length byte in front and takes the 24 characters of the version text.
        EXPECT_EQ(bytes.mid(1, 24).toStdString(), c.text);

        const Json first = tesk::gp::decode(bytes);
        const Json& song = first["song"];
        EXPECT_EQ(song["key"]["value"], Json::array({3, 0}));
        EXPECT_EQ(song["measureHeaders"][1]["marker"]["title"], "Chorus");
        EXPECT_EQ(song["measureHeaders"][2]["start"], 960 + 2 * 3840);
        EXPECT_EQ(song["tracks"][1]["clefTranspose"], 12) << "a bass without clef transposition gets an octave";
        EXPECT_EQ(song["tracks"][0]["clefTranspose"], 0);
        const Json& played = firstBeat(first);
        EXPECT_EQ(played["notes"][1]["effect"]["palmMute"], true);
        EXPECT_EQ(played["notes"][1]["velocity"], 111);
        EXPECT_EQ(song["tracks"][1]["measures"][2]["voices"][1]["beats"][0]["start"], 960 + 2 * 3840);

        // Compared with the song as first read, not as built, because the first round already
        // changes some values, such as the key and the missing clef transposition. From then on
        // nothing may change.
        const Json second = tesk::gp::decode(tesk::gp::encodeSongBytes(song));
        EXPECT_EQ(second["song"], song);
        // Score takes over the document it is given, and `first` is const, so it gets a copy.
        EXPECT_NO_THROW(tesk::Score score{Json(first)});
    }
}

TEST(SongWriting, SongsTheFormatCannotHoldAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    };
    // Each case makes one change to a song that can be saved, so the message can have no other
    // cause. Faults in a track's own record are reported with its number and name. The name of 41
    // letters is one too long for its 40-byte field and is refused rather than cut.
    const Case cases[] = {
        {"clipboard excerpt", [](Json& s) { s["clipboard"] = tesk::gp::codecTemplate("Clipboard"); },
         "Clipboard scores cannot be saved as GP5"},
        {"one-line copyright", [](Json& s) { s["pageSetup"]["copyright"] = "Mine"; }, "GP5 copyright needs two lines"},
        {"numerator zero", [](Json& s) { s["measureHeaders"][0]["timeSignature"]["numerator"] = 0; }, "Invalid time signature"},
        {"eight strings",
         [](Json& s) { s["tracks"][0]["strings"] = tesk::gp::testing::standardStrings({1, 2, 3, 4, 5, 6, 7, 8}); },
         "Track 1 (Lead): Rivare Pro count exceeds limit"},
        {"no strings", [](Json& s) { s["tracks"][0]["strings"] = Json::array(); }, "Track 1 (Lead): Track has no strings"},
        {"long track name", [](Json& s) { s["tracks"][0]["name"] = std::string(41, 'x'); }, "Track 1 (xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx): GP5 string would be truncated"},
        {"mixer volume 1024", [](Json& s) { s["tracks"][0]["channel"]["volume"] = 1024; }, "GP5 integer is outside the format range"},
        {"no bars", [](Json& s) { s["measureHeaders"] = Json::array(); }, "Invalid score dimensions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case keeps the change of one from reaching the next.
        tesk::gp::testing::SongBuilder builder;
        builder.bars(1).track("Lead").measures();
        Json song = builder.build();
        c.change(song);
        EXPECT_EQ(messageOf([&] { tesk::gp::encodeSongBytes(song); }), c.message);
    }
}

}
