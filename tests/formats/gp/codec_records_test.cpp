// Beat, note, chord, effect and mix-table records in each version's layout, checked against bytes
// built by hand and through a write and a read.
#include "formats/gp/codec_beat.h"
#include "formats/gp/codec_chord.h"
#include "formats/gp/codec_mix_table.h"
#include "formats/gp/codec_note_effects.h"
#include "tests/formats/gp/codec_byte_builder.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tesk::Json;
using tesk::gp::CodecStream;
using tesk::gp::testing::beat;
using tesk::gp::testing::ByteBuilder;
using tesk::gp::testing::note;

// The major number alone cannot tell the two version 5 layouts apart: gp500 and gp510 both carry 5
// and differ only in isV510, which decides fields such as the hide byte of a tempo change.
struct Version {
    int major;
    bool isV510;
};
constexpr Version gp3{3, false};
constexpr Version gp4{4, false};
constexpr Version gp500{5, false};
constexpr Version gp510{5, true};

// Makes a codec stream for one version without any file header, so a test can transfer a single
// record. The transfer functions work in both directions: the writing flag decides whether they
// append to bytes or consume it from position, so a reader passes its input here and a writer
// starts empty.
CodecStream stream(Version version, bool writing, const QByteArray& bytes = {})
{
    CodecStream s;
    s.writing = writing;
    s.major = version.major;
    s.isV510 = version.isV510;
    s.bytes = bytes;
    // Tie frets start at -1, which differs from 0, the fret of an open string.
    for (auto& row : s.tieFrets)
        std::fill(std::begin(row), std::end(row), -1);
    return s;
}

// A track whose strings are numbered from 1 at the highest pitch, 64, downward. The tuning table
// has seven entries, so strings must not exceed 7. The pitches matter to the harmonic tests, which
// compute from string 1 being 64.
Json guitar(int strings = 6)
{
    Json track = tesk::gp::codecTemplate("Track");
    const int tuning[] = {64, 59, 55, 50, 45, 40, 35};
    Json list = Json::array();
    for (int i = 0; i < strings; ++i)
        list.push_back(Json{{"$type", "RivareString"}, {"number", i + 1}, {"value", tuning[i]}});
    track["strings"] = list;
    return track;
}

// Returns the bytes of one bare beat record. The beat is taken by value because transferBeat
// serves reading too and takes its beat as something it may change.
QByteArray writeBeat(Version version, Json b, const Json& track = guitar())
{
    CodecStream s = stream(version, true);
    tesk::gp::transferBeat(s, b, 0, 960, track);
    return s.bytes;
}

// Reads one beat into a fresh template and also checks that the whole input was consumed, so each
// successful read tests the record's length as well as its values. When the codec throws, that
// check is skipped and messageOf sees the exception.
Json readBeat(Version version, const QByteArray& bytes, const Json& track = guitar())
{
    CodecStream s = stream(version, false, bytes);
    Json b = tesk::gp::codecTemplate("Beat");
    tesk::gp::transferBeat(s, b, 0, 960, track);
    EXPECT_EQ(s.position, bytes.size()) << "bytes left unread";
    return b;
}

Json quarterWith(Json n)
{
    return beat(4, {std::move(n)});
}

// The byte is log2(value) - 2: a whole note (1) gives -2, a quarter (4) gives 0 and a 128th gives
// 5. In the expected bytes it follows the beat's flag byte and precedes the string mask and the
// 16-bit display flags.
TEST(BeatRecords, DurationByteIsTheLogarithmOfTheValue)
{
    const std::pair<int, int> cases[] = {{1, -2}, {2, -1}, {4, 0}, {8, 1}, {32, 3}, {128, 5}};
    for (const auto& [value, code] : cases) {
        SCOPED_TRACE(value);
        Json b = beat(value);
        // A flag byte of 0 reads back as status 1, so a beat without notes needs this status to be
        // written with no flags and no extra status byte.
        b["status"]["value"] = 1;
        const QByteArray bytes = writeBeat(gp510, b);
        EXPECT_EQ(bytes, ByteBuilder().u8(0).i8(code).u8(0).i16(0).bytes());
        EXPECT_EQ(readBeat(gp510, bytes)["duration"]["value"], value);
    }
    // The codes just past either end: 6 would mean a 256th and -3 half of a whole note's value.
    // Both are refused instead of clamped.
    for (const int bad : {6, -3}) {
        const QByteArray bytes = ByteBuilder().u8(0).i8(bad).u8(0).i16(0).bytes();
        EXPECT_EQ(messageOf([&] { readBeat(gp510, bytes); }), "Invalid duration");
    }
}

// The same beat takes five bytes in 5.10 and three in version 3, which ends after the string mask.
// Expecting the display flags in an older file would consume two bytes of the next record.
TEST(BeatRecords, PlainBeatLayoutDiffersOnlyByTheDisplayFlags)
{
    Json b = beat(4);
    b["status"]["value"] = 1;
    EXPECT_EQ(writeBeat(gp510, b), ByteBuilder().u8(0).i8(0).u8(0).i16(0).bytes());
    const QByteArray gp3Bytes = ByteBuilder().u8(0).i8(0).u8(0).bytes();
    const Json read = readBeat(gp3, gp3Bytes);
    EXPECT_EQ(read["status"]["value"], 1);
    // The start is not stored in the record: it is the 960 that readBeat hands to transferBeat.
    EXPECT_EQ(read["start"], 960);
    EXPECT_EQ(read["notes"], Json::array());
}

// The file stores only enters, as a 32-bit number announced by flag 0x20; times is looked up from
// it on reading, so 3 means 3:2 and 7 means 7:4. A ratio that could not be recovered this way must
// be refused on writing.
TEST(BeatRecords, TupletTimesFollowFromEnters)
{
    Json triplet = beat(8);
    triplet["status"]["value"] = 1;
    triplet["duration"]["tuplet"]["enters"] = 3;
    triplet["duration"]["tuplet"]["times"] = 2;
    const QByteArray bytes = writeBeat(gp4, triplet);
    EXPECT_EQ(bytes, ByteBuilder().u8(0x20).i8(1).i32(3).u8(0).bytes());
    const Json read = readBeat(gp4, ByteBuilder().u8(0x20).i8(1).i32(7).u8(0).bytes());
    EXPECT_EQ(read["duration"]["tuplet"]["times"], 4);

    // Times is still 2 from above, so this asks for 4:2. The second check shows that the reader
    // refuses an enters value of 8 as well.
    triplet["duration"]["tuplet"]["enters"] = 4;
    EXPECT_EQ(messageOf([&] { writeBeat(gp510, triplet); }), "Unsupported tuplet");
    EXPECT_EQ(messageOf([&] { readBeat(gp4, ByteBuilder().u8(0x20).i8(0).i32(8).u8(0).bytes()); }), "Unsupported tuplet");
}

TEST(BeatRecords, VersionThreeBeatEffectsReachEveryNoteOfTheBeat)
{
    // flags 0x08 (effects), effect flags 0x04 natural harmonic + 0x01 vibrato, two plain notes
    const QByteArray bytes = ByteBuilder()
                                 .u8(0x08).i8(0)
                                 .u8(0x05)
                                 .u8(0x60) // strings 1 and 2
                                 .u8(0x20).u8(1).i8(3)
                                 .u8(0x20).u8(1).i8(5)
                                 .bytes();
    const Json read = readBeat(gp3, bytes);
    ASSERT_EQ(read["notes"].size(), 2u);
    for (const Json& n : read["notes"]) {
        EXPECT_EQ(n["effect"]["harmonic"]["$type"], "NaturalHarmonic");
        EXPECT_EQ(n["effect"]["vibrato"], true);
    }
    // The vibrato bit moves to the notes and is not repeated on the beat, so it is not counted
    // twice.
    EXPECT_EQ(read["effect"]["vibrato"], false);
}

// Effect flag 0x20 is followed by a kind byte and a 32-bit amount. Kind 0 makes the amount a
// tremolo bar: 50 is kept as its value and gives the second point a value of -2, a dip, at
// position 6.
TEST(BeatRecords, VersionThreeSlapAmountBecomesATremoloBar)
{
    const Json bar = readBeat(gp3, ByteBuilder().u8(0x08).i8(0).u8(0x20).i8(0).i32(50).u8(0).bytes());
    const Json& tremolo = bar["effect"]["tremoloBar"];
    EXPECT_EQ(tremolo["type"]["value"], 6);
    EXPECT_EQ(tremolo["value"], 50);
    EXPECT_EQ(tremolo["points"][1]["position"], 6);
    EXPECT_EQ(tremolo["points"][1]["value"], -2);
    // Kind 2 is a slap effect. Its amount has no use here but is still part of the record and must
    // be consumed, or the string mask would be read from the wrong place.
    const Json slap = readBeat(gp3, ByteBuilder().u8(0x08).i8(0).u8(0x20).i8(2).i32(50).u8(0).bytes());
    EXPECT_TRUE(slap["effect"]["tremoloBar"].is_null());
    EXPECT_EQ(slap["effect"]["slapEffect"]["value"], 2);
}

// Two bytes hold the stroke and the position of the nonzero one gives the direction. The first
// byte means direction 1 in 5.10 but 2 in version 4, so a codec that ignored the version would
// turn strokes round.
TEST(BeatRecords, StrokeBytesMeanOppositeDirectionsBeforeVersionFive)
{
    Json b = beat(4);
    b["status"]["value"] = 1;
    b["effect"]["stroke"]["direction"]["value"] = 1;
    b["effect"]["stroke"]["value"] = 16;
    const QByteArray bytes = writeBeat(gp510, b);
    EXPECT_EQ(bytes, ByteBuilder().u8(0x08).i8(0).u8(0x40).u8(0).i8(4).i8(0).u8(0).i16(0).bytes());
    const QByteArray gp4Bytes = ByteBuilder().u8(0x08).i8(0).u8(0x40).u8(0).i8(4).i8(0).u8(0).bytes();
    const Json read = readBeat(gp4, gp4Bytes);
    EXPECT_EQ(read["effect"]["stroke"]["direction"]["value"], 2);
    EXPECT_EQ(read["effect"]["stroke"]["value"], 16);
    // The speed is 2 to the power of 8 - code: code 4 gives 16, 6 gives 4 and 1 gives 128. Codes
    // outside 1 to 6 take the nearest end, so 7 reads as 4 and -3 as 128. The code now sits in the
    // second byte, hence direction 1.
    const std::pair<int, int> codes[] = {{7, 4}, {-3, 128}, {1, 128}, {6, 4}};
    for (const auto& [code, value] : codes) {
        SCOPED_TRACE(code);
        const Json r = readBeat(gp4, ByteBuilder().u8(0x08).i8(0).u8(0x40).u8(0).i8(0).i8(code).u8(0).bytes());
        EXPECT_EQ(r["effect"]["stroke"]["value"], value);
        EXPECT_EQ(r["effect"]["stroke"]["direction"]["value"], 1);
    }
}

// The notes carry no string number of their own: a mask names the strings and the notes follow in
// string order. The beat lists string 3 first, so writing it unsorted would give string 1 the fret
// 7.
TEST(BeatRecords, NotesAreWrittenInStringOrderAndMustSitOnTheTrack)
{
    Json b = beat(4, {note(3, 7), note(1, 5)});
    const QByteArray bytes = writeBeat(gp510, b);
    const Json read = readBeat(gp510, bytes);
    ASSERT_EQ(read["notes"].size(), 2u);
    EXPECT_EQ(read["notes"][0]["string"], 1);
    EXPECT_EQ(read["notes"][0]["value"], 5);
    EXPECT_EQ(read["notes"][1]["value"], 7);
    // String n has bit 7 - n: string 1 is 0x40 and string 3 is 0x10, together 0x50.
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0x50);
    // 0 and 7 lie on either side of the six strings of the default guitar.
    for (const int s : {0, 7}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(messageOf([&] { writeBeat(gp510, beat(4, {note(s, 1)})); }), "Invalid note string");
    }
}

// The flag word is 0x0C68 and one more byte, 3, follows it and comes back as breakSecondary. The
// beats with a flag word of 0 in the tests above have no such byte, so its presence depends on the
// word.
TEST(BeatRecords, DisplayFlagsCarryOctaveBeamsAndBrackets)
{
    const Json read = readBeat(gp510, ByteBuilder().u8(0).i8(0).u8(0).i16(0x0060 | 0x0008 | 0x0400 | 0x0800).u8(3).bytes());
    EXPECT_EQ(read["octave"]["value"], 2);
    EXPECT_EQ(read["display"]["beamDirection"]["value"], 1);
    EXPECT_EQ(read["display"]["tupletBracket"]["value"], 2);
    EXPECT_EQ(read["display"]["breakSecondary"], 3);
    Json again = read;
    // Compares decoded beats and not bytes: the rewritten flag word need not be identical as long
    // as it means the same.
    EXPECT_EQ(readBeat(gp510, writeBeat(gp510, again)), read);
}

// After the beat's flags, duration and mask 0x40 come the note's flags 0x20, its type 1, its fret
// 3, the second flags byte of version 5 and then the beat's display flags. The default velocity
// takes no byte.
TEST(NoteRecords, PlainNoteIsFlagsTypeFretAndInVersionFiveSecondFlags)
{
    EXPECT_EQ(writeBeat(gp510, quarterWith(note(1, 3))),
              ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x20).u8(1).i8(3).u8(0).i16(0).bytes());
}

// The file holds a step of 16, so a velocity comes back as one less than a multiple of 16: 100
// becomes 6 * 16 - 1 = 95 and 50 becomes 3 * 16 - 1 = 47. Values already on a step, such as 15 and
// 127, survive unchanged.
TEST(NoteRecords, VelocityTravelsInSixteenths)
{
    const std::pair<int, int> cases[] = {{100, 95}, {127, 127}, {15, 15}, {50, 47}};
    for (const auto& [velocity, readBack] : cases) {
        SCOPED_TRACE(velocity);
        Json n = note(1, 0);
        n["velocity"] = velocity;
        EXPECT_EQ(readBeat(gp510, writeBeat(gp510, quarterWith(n)))["notes"][0]["velocity"], readBack);
    }
}

TEST(NoteRecords, FretsOutsideTheRangeAreClampedOrDroppedByVersion)
{
    struct Case {
        Version version;
        int fret;
        int read;
    };
    const Case cases[] = {{gp4, 120, 99}, {gp3, 120, 99}, {gp4, -3, 0}, {gp510, 120, 0}, {gp510, -3, 0}, {gp510, 99, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version.major) + " fret " + std::to_string(c.fret));
        ByteBuilder bytes;
        bytes.u8(0).i8(0).u8(0x40).u8(0x20).u8(1).i8(c.fret);
        // Version 5 alone has the second note flags and the display flags; without them the read
        // would run out of bytes, and in older versions they would be left unread.
        if (c.version.major == 5)
            bytes.u8(0).i16(0);
        EXPECT_EQ(readBeat(c.version, bytes.bytes())["notes"][0]["value"], c.read);
    }
}

// Note flag 0x01 announces the field. In version 3 it is two bytes before the fret, consumed
// without changing the percent: 9 and 9 are skipped and 4 is the fret. In 5.10 it is a double
// after the fret.
TEST(NoteRecords, TimeIndependentDurationIsTwoBytesOrADouble)
{
    const Json gp3Read = readBeat(gp3, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x21).u8(1).i8(9).i8(9).i8(4).bytes());
    EXPECT_EQ(gp3Read["notes"][0]["value"], 4);
    EXPECT_EQ(gp3Read["notes"][0]["durationPercent"], 1.0);
    const Json gp5Read =
        readBeat(gp510, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x21).u8(1).i8(4).f64(0.5).u8(0).i16(0).bytes());
    EXPECT_EQ(gp5Read["notes"][0]["durationPercent"], 0.5);
    // The field is written only when the percent differs noticeably from 1: an offset of 0.0005 is
    // dropped and one of 0.002 in either direction is kept.
    const std::pair<double, bool> percents[] = {{1.0005, false}, {1.002, true}, {0.998, true}};
    for (const auto& [percent, flagged] : percents) {
        SCOPED_TRACE(percent);
        Json n = note(1, 0);
        n["durationPercent"] = percent;
        const QByteArray bytes = writeBeat(gp510, quarterWith(n));
        // Byte 3 is the note's flags, after the beat's flags, duration and string mask.
        EXPECT_EQ((static_cast<unsigned char>(bytes[3]) & 0x01) != 0, flagged);
    }
    EXPECT_EQ(messageOf([&] {
                  readBeat(gp510, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x21).u8(1).i8(4).f64(std::nan("")).u8(0).i16(0).bytes());
              }),
              "Invalid floating point value");
}

TEST(NoteRecords, VersionFourTappedHarmonicSitsAnOctaveAboveTheFret)
{
    // note flags 0x28: effects follow; effect flags 1 = 0, flags 2 = 0x10 harmonic, type 3
    const Json read = readBeat(gp4, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x28).u8(1).i8(5).u8(0).u8(0x10).i8(3).bytes());
    // This version stores no fret for the harmonic, so it is computed from the note: 5 + 12 = 17.
    EXPECT_EQ(read["notes"][0]["effect"]["harmonic"]["fret"], 17);
}

TEST(NoteRecords, ArtificialHarmonicsOfVersionFourArePitchedFromTheNote)
{
    struct Case {
        int type;
        int just;
        int octave;
    };
    // String 1 of the guitar is 64 (E); fret 0 sounds 64. "A.H. +5" (15) sounds two octaves above it, E6; "+7" (17)
    // an octave and a fifth, B5; "+12" (22) an octave, E5.
    const Case cases[] = {{15, 4, 2}, {17, 11, 1}, {22, 4, 1}};
    // The expected pitch classes follow from the open string: 64 + 24 = 88 and 64 + 12 = 76 both
    // leave 4 when divided by 12, and 64 + 19 = 83 leaves 11. Since 4 fits both types 15 and 22,
    // the octave is what separates them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Json read =
            readBeat(gp4, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x28).u8(1).i8(0).u8(0).u8(0x10).i8(c.type).bytes());
        const Json& harmonic = read["notes"][0]["effect"]["harmonic"];
        EXPECT_EQ(harmonic["$type"], "ArtificialHarmonic");
        EXPECT_EQ(harmonic["pitch"]["just"], c.just);
        EXPECT_EQ(harmonic["pitch"]["intonation"], "sharp");
        EXPECT_EQ(harmonic["octave"]["value"], c.octave);
    }
    // Version 5.10 has its second note flags between the fret and the effect flags, hence one more
    // 0 than in the version 4 bytes above. Harmonic type 6 is refused.
    EXPECT_EQ(messageOf([&] {
                  readBeat(gp510, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x28).u8(1).i8(0).u8(0).u8(0).u8(0x10).i8(6).i16(0).bytes());
              }),
              "Invalid harmonic type");

    // Tuning and capo from a file may be any 32-bit numbers; only the pitch class is used.
    Json extreme = guitar();
    extreme["strings"][0]["value"] = 2147483647;
    extreme["offset"] = 2147483647;
    const Json read = readBeat(gp4, ByteBuilder().u8(0).i8(0).u8(0x40).u8(0x28).u8(1).i8(0).u8(0).u8(0x10).i8(17).bytes(), extreme);
    // Tuning plus capo plus the 7 semitones of type 17 passes the 32-bit range, so the sum is made
    // in 64 bits: 4294967301 leaves 9 when divided by 12.
    const std::int64_t pitch = (std::int64_t(2147483647) * 2 + 7) % 12;
    EXPECT_EQ(read["notes"][0]["effect"]["harmonic"]["pitch"]["value"], pitch);
}

// Sends an effect through a whole beat, so the note flags that announce it are tested too. The
// note is fret 5 of string 1, which sounds 69 on the default guitar; pitches derived by the codec
// depend on that.
Json effectRoundTrip(Version version, const Json& effect)
{
    Json n = note(1, 5);
    n["effect"] = effect;
    return readBeat(version, writeBeat(version, quarterWith(n)))["notes"][0]["effect"];
}

Json noteEffect()
{
    return tesk::gp::codecTemplate("NoteEffect");
}

// Points on whole steps survive a round trip exactly. File values between steps are rounded:
// position 32 becomes 6 and value 60 becomes 2, which fits steps of 5 and 25 (6.4 and 2.4).
TEST(NoteEffects, BendPointsAreScaledAndRounded)
{
    Json effect = noteEffect();
    Json bend = tesk::gp::codecTemplate("BendEffect");
    bend["type"]["value"] = 1;
    bend["value"] = 100;
    for (const auto& [position, value] : {std::pair{0, 0}, {6, 4}, {12, 4}})
        bend["points"].push_back(Json{{"$type", "BendPoint"}, {"position", position}, {"value", value}, {"vibrato", false}});
    effect["bend"] = bend;
    EXPECT_EQ(effectRoundTrip(gp510, effect)["bend"], bend);

    CodecStream s = stream(gp510, false, ByteBuilder().i8(1).i32(50).i32(1).i32(32).i32(60).u8(0).bytes());
    Json read;
    tesk::gp::transferBend(s, read);
    EXPECT_EQ(read["points"][0]["position"], 6);
    EXPECT_EQ(read["points"][0]["value"], 2);

    // A bend without points is no bend. The variable still holds the bend read above, so this also
    // shows that the reader clears an old value.
    CodecStream empty = stream(gp510, false, ByteBuilder().i8(1).i32(50).i32(0).bytes());
    tesk::gp::transferBend(empty, read);
    EXPECT_TRUE(read.is_null());

    // The limit on the number of points is 4096. One more is refused on writing, before a file is
    // made that the reader would not accept.
    Json tooMany = tesk::gp::codecTemplate("BendEffect");
    tooMany["points"] = Json(std::vector<Json>(4097, Json{{"position", 0}, {"value", 0}, {"vibrato", false}}));
    CodecStream out = stream(gp510, true);
    EXPECT_EQ(messageOf([&] { tesk::gp::transferBend(out, tooMany); }), "Rivare Pro count exceeds limit");
    // A count of 4096 passes the limit, so the read goes on and stops at the first missing point:
    // byte 9 is the end of the type byte and two 32-bit numbers, 1 + 4 + 4.
    CodecStream huge = stream(gp510, false, ByteBuilder().i8(1).i32(0).i32(4096).bytes());
    EXPECT_EQ(messageOf([&] { tesk::gp::transferBend(huge, read); }), "Truncated Rivare Pro file at byte 9");
}

// After the two effect flag bytes come fret 3, velocity step 6, transition 0, duration code 2 and,
// in 5.10, a flags byte.
TEST(NoteEffects, GraceNoteLayoutsDifferBetweenVersions)
{
    Json effect = noteEffect();
    Json grace = tesk::gp::codecTemplate("GraceEffect");
    grace["fret"] = 3;
    effect["grace"] = grace;
    CodecStream out = stream(gp510, true);
    tesk::gp::transferNoteEffects(out, effect, 64);
    EXPECT_EQ(out.bytes, ByteBuilder().u8(0x10).u8(0).u8(3).u8(6).u8(0).u8(2).u8(0).bytes());

    // Versions 3 and 4 keep the transition before the duration too, as real files show, and have no flags byte.
    CodecStream in = stream(gp4, false, ByteBuilder().u8(0x10).u8(0).i8(-1).u8(6).i8(1).u8(2).bytes());
    Json read = noteEffect();
    tesk::gp::transferNoteEffects(in, read, 64);
    EXPECT_EQ(read["grace"]["isDead"], true);
    EXPECT_EQ(read["grace"]["duration"], 32);
    EXPECT_EQ(read["grace"]["transition"]["value"], 1);

    CodecStream bad = stream(gp510, false, ByteBuilder().u8(0x10).u8(0).u8(3).u8(6).u8(0).u8(8).u8(0).bytes());
    EXPECT_EQ(messageOf([&] { tesk::gp::transferNoteEffects(bad, read, 64); }), "Invalid grace duration");
}

// Tremolo picking accepts 8 and 32 but not 64, and a trill accepts 16 and 128 but not 8, so the
// two effects cannot share one range check.
TEST(NoteEffects, TremoloPickingAndTrillPeriodsHaveFixedRanges)
{
    struct Case {
        const char* key;
        int value;
        const char* message;
    };
    const Case cases[] = {
        {"tremoloPicking", 8, ""}, {"tremoloPicking", 32, ""}, {"tremoloPicking", 64, "Invalid tremolo picking"},
        {"trill", 16, ""},         {"trill", 128, ""},         {"trill", 8, "Invalid trill period"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        Json effect = noteEffect();
        effect[c.key] = tesk::gp::codecTemplate(std::string(c.key) == "trill" ? "TrillEffect" : "TremoloPickingEffect");
        effect[c.key]["duration"]["value"] = c.value;
        // The result is assigned inside the lambda because messageOf returns only the error text,
        // empty when nothing was thrown. After an error it stays null, so it is compared only in
        // the accepted cases.
        Json read;
        const std::string message = messageOf([&] { read = effectRoundTrip(gp510, effect); });
        EXPECT_EQ(message, c.message);
        if (message.empty()) {
            EXPECT_EQ(read[c.key], effect[c.key]);
        }
    }
}

// The two slides share one byte, 0x02 | 0x10 = 0x12. A mask has no order of its own, so the list
// written as -1, 2 comes back as 2, -1.
TEST(NoteEffects, SlidesOfVersionFiveTravelAsAMask)
{
    Json effect = noteEffect();
    effect["slides"] = Json::array({Json{{"$enum", "SlideType"}, {"value", -1}}, Json{{"$enum", "SlideType"}, {"value", 2}}});
    CodecStream out = stream(gp510, true);
    tesk::gp::transferNoteEffects(out, effect, 64);
    EXPECT_EQ(out.bytes, ByteBuilder().u8(0).u8(0x08).u8(0x12).bytes());
    const Json read = effectRoundTrip(gp510, effect);
    EXPECT_EQ(read["slides"][0]["value"], 2);
    EXPECT_EQ(read["slides"][1]["value"], -1);

    // Version 3 has a single effect flag byte, and its slide bit alone means slide 1 with no
    // further data. Version 4, below, stores one slide as a signed number, so -2 is the slide
    // value itself and not a mask.
    CodecStream v3 = stream(gp3, false, ByteBuilder().u8(0x04).bytes());
    Json gp3Effect = noteEffect();
    tesk::gp::transferNoteEffects(v3, gp3Effect, 64);
    EXPECT_EQ(gp3Effect["slides"], Json::array({Json{{"$enum", "SlideType"}, {"value", 1}}}));
    CodecStream v4 = stream(gp4, false, ByteBuilder().u8(0).u8(0x08).i8(-2).bytes());
    Json gp4Effect = noteEffect();
    tesk::gp::transferNoteEffects(v4, gp4Effect, 64);
    EXPECT_EQ(gp4Effect["slides"], Json::array({Json{{"$enum", "SlideType"}, {"value", -2}}}));
}

TEST(NoteEffects, VersionFiveHarmonicsRoundTrip)
{
    Json artificial = noteEffect();
    artificial["harmonic"] = tesk::gp::codecTemplate("ArtificialHarmonic");
    artificial["harmonic"]["pitch"] = tesk::gp::makePitchClass(2, -1, "");
    artificial["harmonic"]["octave"] = Json{{"$enum", "Octave"}, {"value", 1}};
    EXPECT_EQ(effectRoundTrip(gp510, artificial)["harmonic"], artificial["harmonic"]);
    // Without its pitch, as a version 3 file gives it, it sounds the octave of its note and is written so: fret 5
    // of the high E string is an A.
    artificial["harmonic"]["pitch"] = nullptr;
    // The pitch class is worked out from the note: 64 + 5 = 69, which leaves 9 when divided by 12.
    const Json octave = effectRoundTrip(gp510, artificial)["harmonic"];
    EXPECT_EQ(octave["pitch"]["value"], 9);
    EXPECT_EQ(octave["octave"]["value"], 1);

    Json tapped = noteEffect();
    tapped["harmonic"] = tesk::gp::codecTemplate("TappedHarmonic");
    tapped["harmonic"]["fret"] = 17;
    EXPECT_EQ(effectRoundTrip(gp510, tapped)["harmonic"]["fret"], 17);
}

// The accidental 100 asks for one to be derived: the pitch is first brought into 0 to 11, so 22
// becomes 10 and is given as 9 with accidental 1. Any other accidental here is kept. Value is the
// sum of just and accidental and is not wrapped, so 11 with 1 gives 12. The intonation "flat"
// changes the name only: 1 is still 0 with accidental 1.
TEST(PitchClasses, AccidentalIsDerivedOrKept)
{
    struct Case {
        int just;
        int accidental;
        const char* intonation;
        Json expected; // just, accidental, value, intonation
    };
    const Case cases[] = {
        {1, 100, "flat", {0, 1, 1, "flat"}},
        {-1, 100, "", {11, 0, 11, "sharp"}},
        {11, 1, "", {11, 1, 12, "sharp"}},
        {2, -1, "", {2, -1, 1, "flat"}},
        {22, 100, "", {9, 1, 10, "sharp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.just) + "/" + std::to_string(c.accidental));
        const Json pitch = tesk::gp::makePitchClass(c.just, c.accidental, c.intonation);
        EXPECT_EQ(Json({pitch["just"], pitch["accidental"], pitch["value"], pitch["intonation"]}), c.expected);
        EXPECT_EQ(pitch["$type"], "PitchClass");
    }
}

// Writes a chord, reads the result back and checks that the reader consumed exactly what the
// writer made. The strings argument must be the same both ways, as the fret list depends on it. An
// exception from either half reaches the caller, so messageOf can be wrapped around the whole
// trip.
Json chordRoundTrip(Version version, Json chord, int strings, QByteArray* bytes = nullptr)
{
    CodecStream out = stream(version, true);
    tesk::gp::transferChord(out, chord, strings);
    if (bytes)
        *bytes = out.bytes;
    CodecStream in = stream(version, false, out.bytes);
    Json read;
    tesk::gp::transferChord(in, read, strings);
    EXPECT_EQ(in.position, out.bytes.size());
    return read;
}

Json newChord()
{
    Json chord = tesk::gp::codecTemplate("Chord");
    chord["newFormat"] = true;
    chord["name"] = "Am7";
    chord["strings"] = Json::array({0, 1, 0, 2, 0, -1});
    return chord;
}

// A leading 0 byte selects the old layout. A first fret of 0 ends the record, so no frets may be
// read after it and all strings become -1; otherwise one 32-bit fret for each of the six strings
// follows.
TEST(ChordDiagrams, OldLayoutIsReadFromOlderFiles)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Json strings;
        int firstFret;
    };
    const Case cases[] = {
        {"without first fret", ByteBuilder().u8(0).doublePrefixed("C").i32(0).bytes(), Json::array({-1, -1, -1, -1, -1, -1}), 0},
        {"with frets",
         ByteBuilder().u8(0).doublePrefixed("E").i32(1).i32(0).i32(0).i32(1).i32(2).i32(2).i32(0).bytes(),
         Json::array({0, 0, 1, 2, 2, 0}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Version version : {gp3, gp4}) {
            CodecStream in = stream(version, false, c.bytes);
            Json chord;
            tesk::gp::transferChord(in, chord, 6);
            EXPECT_EQ(in.position, c.bytes.size());
            EXPECT_EQ(chord["newFormat"], false);
            EXPECT_EQ(chord["strings"], c.strings);
            EXPECT_EQ(chord["firstFret"], c.firstFret);
        }
    }
}

// Real version 5 files hold chords only in the new layout; other readers stop on the old one. An old
// diagram keeps its name, first fret and frets, has no root or chord type, and is shown.
TEST(ChordDiagrams, OldLayoutIsWrittenInTheVersionFiveLayout)
{
    Json chord = tesk::gp::codecTemplate("Chord");
    chord["newFormat"] = false;
    chord["name"] = "E";
    chord["firstFret"] = 1;
    chord["strings"] = Json::array({0, 0, 1, 2, 2, 0});
    QByteArray bytes;
    const Json read = chordRoundTrip(gp510, chord, 6, &bytes);

    // The name has a length byte and a field of 22 bytes whatever its length, and the last number
    // on the next line is the first fret, 1.
    ByteBuilder expected;
    expected.u8(1).u8(1).zeros(3).u8(0).u8(0).u8(0).i32(0).i32(0).u8(0).padded("E", 22).u8(0).u8(0).u8(0).i32(1);
    for (const int fret : {0, 0, 1, 2, 2, 0, -1})
        expected.i32(fret);
    // No barres, yet the space for five is still written: 5 frets, 5 starts and 5 ends make the 15
    // zeros. Leaving it out would shift the fields after it.
    expected.u8(0).zeros(15);
    for (int i = 0; i < 7; ++i)
        expected.u8(1);
    expected.zeros(1);
    // Seven fingerings, one for each possible string, with -2 for no finger, though the guitar has
    // six strings.
    for (int i = 0; i < 7; ++i)
        expected.i8(-2);
    expected.u8(1);
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(bytes.toHex(' '), expected.bytes().toHex(' '));

    EXPECT_EQ(read["newFormat"], true);
    EXPECT_EQ(read["name"], "E");
    EXPECT_EQ(read["firstFret"], 1);
    EXPECT_EQ(read["strings"], chord["strings"]);
    EXPECT_EQ(read["show"], true);
    EXPECT_EQ(read["barres"], Json::array());
    EXPECT_EQ(read, tesk::gp::versionFiveChord(chord, 6)) << "compared as the same chord";
}

// A version 3 diagram in the new layout lacks the fingerings and the shown flag of version 4 and 5: they
// are written as "no finger" and shown, and a saved score compares it as the same chord.
TEST(ChordDiagrams, VersionThreeNewLayoutGainsTheVersionFiveParts)
{
    ByteBuilder gp3Chord;
    gp3Chord.u8(1).u8(1).zeros(3).i32(9).i32(4).i32(0).i32(-1).i32(0).u8(0).padded("Am", 22);
    gp3Chord.i32(0).i32(0).i32(0).i32(1);
    for (const int fret : {0, 1, 2, 2, 0, -1})
        gp3Chord.i32(fret);
    // The barre count comes first, then two slots each for the frets, starts and ends. The count
    // is 1, so the first slots make one barre at fret 1 from string 2 to string 4 and the zeros
    // are unused.
    gp3Chord.i32(1).i32(1).i32(0).i32(2).i32(0).i32(4).i32(0);
    gp3Chord.u8(0).u8(0).u8(1).u8(1).u8(1).u8(1).u8(1).zeros(1);
    CodecStream in = stream(gp3, false, gp3Chord.bytes());
    Json chord;
    tesk::gp::transferChord(in, chord, 6);
    ASSERT_EQ(in.position, gp3Chord.bytes().size());
    EXPECT_EQ(chord["fingerings"], Json::array());
    EXPECT_TRUE(chord["show"].is_null());

    const Json read = chordRoundTrip(gp510, chord, 6);
    EXPECT_EQ(read["name"], "Am");
    EXPECT_EQ(read["root"]["value"], 9);
    EXPECT_EQ(read["type"]["value"], 4);
    EXPECT_EQ(read["bass"]["value"], 11) << "a version 3 bass of -1 is pitch class 11, as read";
    EXPECT_EQ(read["barres"], Json::array({Json{{"$type", "Barre"}, {"fret", 1}, {"start", 2}, {"end", 4}}}));
    EXPECT_EQ(read["show"], true);
    ASSERT_EQ(read["fingerings"].size(), 7u);
    EXPECT_EQ(read["fingerings"][0], (Json{{"$enum", "Fingering"}, {"value", -2}}));
    EXPECT_EQ(read, tesk::gp::versionFiveChord(chord, 6));
}

// The chord has six frets but the track four strings, so the last two frets are dropped and length
// is 4. Omissions and fingerings always fill seven places: the two given omissions are completed
// with true and the missing fingerings with -2.
TEST(ChordDiagrams, NewLayoutKeepsOnlyTheTracksStrings)
{
    Json chord = newChord();
    chord["omissions"] = Json::array({false, false});
    const Json read = chordRoundTrip(gp510, chord, 4);
    EXPECT_EQ(read["strings"], Json::array({0, 1, 0, 2}));
    EXPECT_EQ(read["length"], 4);
    EXPECT_EQ(read["omissions"], Json::array({false, false, true, true, true, true, true}));
    ASSERT_EQ(read["fingerings"].size(), 7u);
    EXPECT_EQ(read["fingerings"][6], (Json{{"$enum", "Fingering"}, {"value", -2}}));
    EXPECT_EQ(read["root"]["$type"], "PitchClass");
}

TEST(ChordDiagrams, BarreCountsAndNamesHaveLimits)
{
    Json chord = newChord();
    // Six barres are one more than the layout has room for, so writing is refused instead of
    // dropping one.
    chord["barres"] = Json(std::vector<Json>(6, Json{{"fret", 1}, {"start", 1}, {"end", 6}}));
    EXPECT_EQ(messageOf([&] { chordRoundTrip(gp510, chord, 6); }), "Invalid chord barre count");
    // Barre numbers of other JSON types are converted to integers: 1.9 is cut to 1 and true
    // becomes 1.
    chord["barres"] = Json::array({Json{{"fret", 3}, {"start", 1.9}, {"end", true}}});
    const Json read = chordRoundTrip(gp510, chord, 6);
    EXPECT_EQ(read["barres"][0], (Json{{"$type", "Barre"}, {"fret", 3}, {"start", 1}, {"end", 1}}));
    chord["barres"] = Json::array();
    // One character more than the name field's 22 bytes. The writer refuses it, as a shortened
    // name would silently change the score.
    chord["name"] = std::string(23, 'x');
    EXPECT_EQ(messageOf([&] { chordRoundTrip(gp510, chord, 6); }), "GP5 string would be truncated");

    ByteBuilder gp3Chord;
    gp3Chord.u8(1).u8(0).zeros(3).i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).padded("", 22);
    gp3Chord.i32(0).i32(0).i32(0).i32(0);
    for (int i = 0; i < 6; ++i)
        gp3Chord.i32(-1);
    // Version 3 has two barre slots, so 3 is too many. The bytes end right after this count, so
    // the expected message also shows that the count is checked before any slot is read.
    gp3Chord.i32(3);
    CodecStream in = stream(gp3, false, gp3Chord.bytes());
    Json unused;
    EXPECT_EQ(messageOf([&] { tesk::gp::transferChord(in, unused, 6); }), "Invalid chord barre count");
}

Json mixChange()
{
    return tesk::gp::codecTemplate("MixTableChange");
}

Json item(int value, int duration = 0, bool allTracks = false)
{
    Json i = tesk::gp::codecTemplate("MixTableItem");
    i["value"] = value;
    i["duration"] = duration;
    i["allTracks"] = allTracks;
    return i;
}

// In the value list -1 means unchanged and leaves the item null. Only a changed value has a
// duration later in the record, so the single 2 belongs to the volume of 100, and bit 0x01 of the
// last byte makes it apply to all tracks.
TEST(MixTableChanges, VersionFourVolumeChangeForAllTracks)
{
    const QByteArray bytes = ByteBuilder()
                                 .i8(-1)
                                 .i8(100).i8(-1).i8(-1).i8(-1).i8(-1).i8(-1)
                                 .i32(-1)
                                 .i8(2)
                                 .u8(0x01)
                                 .bytes();
    CodecStream in = stream(gp4, false, bytes);
    Json effect = tesk::gp::codecTemplate("BeatEffect");
    tesk::gp::transferMixTableChange(in, effect);
    const Json& change = effect["mixTableChange"];
    EXPECT_EQ(change["volume"], item(100, 2, true));
    EXPECT_TRUE(change["balance"].is_null());
    EXPECT_TRUE(change["instrument"].is_null());
    EXPECT_EQ(change["hideTempo"], true);
    EXPECT_EQ(in.position, bytes.size());
}

// The hide byte exists only in 5.10, so the true set here is lost through 5.00 and reads back as
// false. A size check guards the parts that no value below would reveal.
TEST(MixTableChanges, TempoAndRseDifferBetweenFiveZeroAndFiveTen)
{
    Json effect = tesk::gp::codecTemplate("BeatEffect");
    effect["mixTableChange"] = mixChange();
    effect["mixTableChange"]["tempo"] = item(90, 0);
    effect["mixTableChange"]["hideTempo"] = true;
    struct Case {
        Version version;
        int size;
        bool hideTempo;
    };
    // instrument 1 + RSE 16 + controls 6 + tempo name 5 + tempo 4 + duration 1 (+ hide 1) + flags 1 + wah 1 (+ 2 strings 10)
    const Case cases[] = {{gp500, 35, false}, {gp510, 46, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.isV510 ? "5.10" : "5.00");
        // A copy for each version, because the transfer takes its effect as something it may
        // change and both cases must start from the same one.
        Json scratch = effect;
        CodecStream out = stream(c.version, true);
        tesk::gp::transferMixTableChange(out, scratch);
        EXPECT_EQ(out.bytes.size(), c.size);
        CodecStream in = stream(c.version, false, out.bytes);
        Json read = tesk::gp::codecTemplate("BeatEffect");
        tesk::gp::transferMixTableChange(in, read);
        EXPECT_EQ(read["mixTableChange"]["tempo"]["value"], 90);
        EXPECT_EQ(read["mixTableChange"]["hideTempo"], c.hideTempo);
        EXPECT_EQ(read["mixTableChange"]["wah"]["value"], -1);
        EXPECT_EQ(in.position, out.bytes.size());
    }
}

TEST(MixTableChanges, InstrumentChangeKeepsItsRseSound)
{
    Json effect = tesk::gp::codecTemplate("BeatEffect");
    effect["mixTableChange"] = mixChange();
    effect["mixTableChange"]["instrument"] = item(30);
    effect["mixTableChange"]["rse"]["instrument"] = 1234;
    effect["mixTableChange"]["rse"]["effect"] = "Amp";
    // Goes through a whole beat and not the mix table alone, so the beat and effect flags must
    // announce the change too. The effect name needs 5.10, whose record adds two strings to that
    // of 5.00.
    const Json read = readBeat(gp510, writeBeat(gp510, [&] {
        Json b = beat(4);
        b["status"]["value"] = 1;
        b["effect"] = effect;
        return b;
    }()));
    EXPECT_EQ(read["effect"]["mixTableChange"]["instrument"]["value"], 30);
    EXPECT_EQ(read["effect"]["mixTableChange"]["rse"]["instrument"], 1234);
    EXPECT_EQ(read["effect"]["mixTableChange"]["rse"]["effect"], "Amp");
}

}
