// The primitive transfers: integers, counts, reserved bytes, the three string layouts with their
// Windows-1252 text, field transfers and the equalizer.
#include "formats/gp/codec_stream.h"
#include "tests/formats/gp/codec_byte_builder.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tesk::Json;
using tesk::gp::CodecStream;
using tesk::gp::StringForm;
using tesk::gp::testing::ByteBuilder;

// Leaves the stream's direction at its default, so the transfer functions take values from the
// bytes and ignore the value argument passed to them.
CodecStream reader(const QByteArray& bytes)
{
    CodecStream stream;
    stream.bytes = bytes;
    return stream;
}

// With writing set, the same transfer functions append to the initially empty bytes instead of
// consuming them.
CodecStream writer()
{
    CodecStream stream;
    stream.writing = true;
    return stream;
}

// Takes values at and just beyond the limits of each width, and sends the accepted ones through a
// second stream to prove that the bytes hold the same number.
TEST(CodecIntegers, WritingChecksTheRangeOfEachWidth)
{
    struct Case {
        int value;
        int width;
        bool isSigned;
        bool fits;
    };
    // An unsigned four-byte value is tried only up to 2147483647, the largest an int can hold. The
    // smallest int is spelled as a subtraction because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {32767, 2, true, true},   {32768, 2, true, false}, {-128, 1, true, true},  {128, 1, true, false},
        {255, 1, false, true},    {256, 1, false, false},  {-1, 1, false, false},  {65535, 2, false, true},
        {-2147483647 - 1, 4, true, true}, {2147483647, 4, false, true}, {-1, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width) + (c.isSigned ? " signed" : " unsigned"));
        CodecStream stream = writer();
        const std::string message = messageOf([&] { tesk::gp::transferInteger(stream, c.value, c.width, c.isSigned); });
        if (c.fits) {
            EXPECT_EQ(message, "");
            // Stops the test on a wrong size, since reading back from too few bytes would only add
            // a confusing second failure.
            ASSERT_EQ(stream.bytes.size(), c.width);
            CodecStream back = reader(stream.bytes);
            // The placeholder 0 differs from every accepted value in the table, so a match must
            // come from the bytes.
            EXPECT_EQ(tesk::gp::transferInteger(back, 0, c.width, c.isSigned), c.value);
        } else {
            EXPECT_EQ(message, "GP5 integer is outside the format range");
        }
    }
}

TEST(CodecIntegers, ReadingIsLittleEndianAndSignExtendsOnlySignedValues)
{
    // Eight bytes in all: FF, FF, then FE FF for -2, then 04 03 02 01. The two equal FF bytes are
    // read once unsigned and once signed, giving 255 and -1.
    const QByteArray bytes = ByteBuilder().u8(0xFF).u8(0xFF).i16(-2).i32(0x01020304).bytes();
    CodecStream stream = reader(bytes);
    EXPECT_EQ(tesk::gp::transferInteger(stream, 0, 1, false), 255);
    EXPECT_EQ(tesk::gp::transferInteger(stream, 0, 1, true), -1);
    EXPECT_EQ(tesk::gp::transferInteger(stream, 0, 2, true), -2);
    EXPECT_EQ(tesk::gp::transferInteger(stream, 0, 4, true), 0x01020304);
    EXPECT_EQ(stream.position, 8);
}

TEST(CodecIntegers, ReadingPastTheEndNamesThePosition)
{
    CodecStream stream = reader(ByteBuilder().zeros(5).bytes());
    tesk::gp::transferInteger(stream, 0, 2, true);
    // Two of the five bytes are consumed, leaving three for a four-byte read. The reported
    // position is where the failed read began.
    EXPECT_EQ(messageOf([&] { tesk::gp::transferInteger(stream, 0, 4, true); }), "Truncated Rivare Pro file at byte 2");
    CodecStream last = reader(ByteBuilder().u8(7).bytes());
    EXPECT_EQ(tesk::gp::transferInteger(last, 0, 1, false), 7);
    // The stream is already at its end here, so getting the width error rather than the truncation
    // error shows that the width is checked first.
    EXPECT_EQ(messageOf([&] { tesk::gp::transferInteger(last, 0, 3, true); }), "Invalid integer width");
}

TEST(CodecIntegers, CountsAndReservedBlocksHaveLimits)
{
    // The limit is inclusive: 10 passes with a limit of 10 and 11 does not. The -1 is there for
    // the lower bound, which is expected to end in the same message.
    CodecStream counts = reader(ByteBuilder().i32(10).i32(11).i32(-1).bytes());
    EXPECT_EQ(tesk::gp::transferCount(counts, 0, 10), 10);
    EXPECT_EQ(messageOf([&] { tesk::gp::transferCount(counts, 0, 10); }), "Rivare Pro count exceeds limit");
    EXPECT_EQ(messageOf([&] { tesk::gp::transferCount(counts, 0, 10); }), "Rivare Pro count exceeds limit");

    CodecStream reserved = reader(ByteBuilder().zeros(3).bytes());
    tesk::gp::transferReserved(reserved, 2);
    EXPECT_EQ(reserved.position, 2);
    // One byte is left and two are asked for.
    EXPECT_EQ(messageOf([&] { tesk::gp::transferReserved(reserved, 2); }), "Truncated reserved data");
    // This is one more than 2 to the power 27. Only one byte remains, so the message also shows
    // that the length limit is tested before the available data.
    EXPECT_EQ(messageOf([&] { tesk::gp::transferReserved(reserved, 134217729u); }), "Invalid reserved length");
    CodecStream out = writer();
    tesk::gp::transferReserved(out, 3);
    EXPECT_EQ(out.bytes, QByteArray(3, '\0'));
}

// A double-prefixed string has an integer that counts the length byte as well as the text, so
// empty text gives 1 and 255 bytes give 256. A padded string has a length byte followed by a field
// of fixed width, so empty text in a field of 30 takes 31 bytes. Lengths count Windows-1252 bytes,
// not UTF-8 ones: the euro sign is three bytes in the argument but one byte, 0x80, in the output.
TEST(CodecStrings, WritingLaysOutEachForm)
{
    struct Case {
        const char* name;
        std::string text;
        StringForm form;
        int width;
        QByteArray expected;
    };
    const Case cases[] = {
        {"empty double-prefixed", "", StringForm::DoublePrefixed, 0, ByteBuilder().i32(1).u8(0).bytes()},
        {"empty padded", "", StringForm::Padded, 30, ByteBuilder().u8(0).zeros(30).bytes()},
        {"padded exactly its field", "abc", StringForm::Padded, 3, ByteBuilder().u8(3).raw("abc").bytes()},
        {"int-prefixed", "ab", StringForm::IntPrefixed, 0, ByteBuilder().i32(2).raw("ab").bytes()},
        {"euro sign", "\xE2\x82\xAC", StringForm::IntPrefixed, 0, ByteBuilder().i32(1).u8(0x80).bytes()},
        {"e acute", "\xC3\xA9", StringForm::IntPrefixed, 0, ByteBuilder().i32(1).u8(0xE9).bytes()},
        {"255 bytes", std::string(255, 'x'), StringForm::DoublePrefixed, 0,
         ByteBuilder().i32(256).u8(255).raw(std::string(255, 'x')).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodecStream stream = writer();
        // Writing hands back the text it was given, so a caller can store the result in either
        // direction.
        EXPECT_EQ(tesk::gp::transferString(stream, c.text, c.form, c.width), c.text);
        EXPECT_EQ(stream.bytes, c.expected);
        CodecStream back = reader(stream.bytes);
        EXPECT_EQ(tesk::gp::transferString(back, "", c.form, c.width), c.text);
        // Ending exactly at the last byte shows that the padding was consumed too; otherwise the
        // next field would be read from the wrong place.
        EXPECT_EQ(back.position, c.expected.size());
    }
}

TEST(CodecStrings, WritingRefusesWhatTheFileCannotHold)
{
    struct Case {
        const char* name;
        std::string text;
        StringForm form;
        int width;
        const char* message;
    };
    // The length byte tops out at 255, so 256 bytes are refused rather than cut. U+0085 is valid
    // UTF-8, but Windows-1252 uses byte 0x85 for the ellipsis and has no place for that control
    // character. The malformed rows cover a sequence cut short, a slash encoded in two bytes
    // instead of one, and the surrogate U+D800. The last row is one byte over 1048576.
    const Case cases[] = {
        {"256 bytes double-prefixed", std::string(256, 'x'), StringForm::DoublePrefixed, 0, "GP5 string would be truncated"},
        {"longer than its field", "abcd", StringForm::Padded, 3, "GP5 string would be truncated"},
        {"U+0085", "\xC2\x85", StringForm::IntPrefixed, 0, "GP5 text cannot represent this character (Windows-1252)"},
        {"emoji", "\xF0\x9F\x8E\xB8", StringForm::IntPrefixed, 0, "GP5 text cannot represent this character (Windows-1252)"},
        {"broken UTF-8", "a\xC3", StringForm::IntPrefixed, 0, "Invalid UTF-8 score text"},
        {"overlong UTF-8", "\xC0\xAF", StringForm::IntPrefixed, 0, "Invalid UTF-8 score text"},
        {"encoded surrogate", "\xED\xA0\x80", StringForm::IntPrefixed, 0, "Invalid UTF-8 score text"},
        {"over a mebibyte", std::string(1048577, 'x'), StringForm::IntPrefixed, 0, "Score string exceeds limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodecStream stream = writer();
        EXPECT_EQ(messageOf([&] { tesk::gp::transferString(stream, c.text, c.form, c.width); }), c.message);
    }
}

// Text bytes may be in either encoding, and the rows pin down the choice. They count as UTF-8 when
// the whole text is valid UTF-8 and its characters exist in Windows-1252, as with C3 81 for a
// capital A acute. Otherwise each byte is read through the code page: D0 94 is a valid Cyrillic
// letter that the code page lacks, so it becomes two characters, and C3 A9 C3 falls back as a
// whole because its last byte is incomplete.
TEST(CodecStrings, ReadingChecksLengthsAndText)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        StringForm form;
        int width;
        const char* message; // empty: reads `text`
        std::string text;
    };
    // A double prefix must be at least 1, as it includes the length byte, and the two lengths must
    // agree: prefix 2 leaves room for one character, so length 3 is refused. Literals such as
    // "D\xED" "az" are split because a hex escape would otherwise take the following a as another
    // digit. The text with a zero byte inside is built with an explicit length, since a plain
    // literal would end at the zero.
    const Case cases[] = {
        {"prefix 0", ByteBuilder().i32(0).u8(0).bytes(), StringForm::DoublePrefixed, 0, "Invalid score string length", ""},
        {"negative prefix", ByteBuilder().i32(-5).u8(0).bytes(), StringForm::DoublePrefixed, 0, "Invalid score string length", ""},
        {"prefix 1, length 0", ByteBuilder().i32(1).u8(0).bytes(), StringForm::DoublePrefixed, 0, "", ""},
        {"text longer than field", ByteBuilder().i32(2).u8(3).raw("abc").bytes(), StringForm::DoublePrefixed, 0,
         "Invalid packed string length", ""},
        {"padded length over width", ByteBuilder().u8(5).raw("abcd").bytes(), StringForm::Padded, 4,
         "Invalid packed string length", ""},
        {"padded shorter skips rest", ByteBuilder().u8(2).raw("abZZ").bytes(), StringForm::Padded, 4, "", "ab"},
        {"huge int prefix", ByteBuilder().i32(1048577).bytes(), StringForm::IntPrefixed, 0, "Invalid score string length", ""},
        {"runs past the end", ByteBuilder().i32(10).raw("abc").bytes(), StringForm::IntPrefixed, 0, "Truncated score string", ""},
        {"unassigned byte 0x81", ByteBuilder().i32(1).u8(0x81).bytes(), StringForm::IntPrefixed, 0,
         "Invalid Windows-1252 text in score", ""},
        {"unassigned byte 0x9D", ByteBuilder().i32(1).u8(0x9D).bytes(), StringForm::IntPrefixed, 0,
         "Invalid Windows-1252 text in score", ""},
        {"code page quotes", ByteBuilder().i32(2).u8(0x93).u8(0x94).bytes(), StringForm::IntPrefixed, 0, "",
         "\xE2\x80\x9C\xE2\x80\x9D"},
        {"zero byte inside", ByteBuilder().i32(3).u8('a').u8(0).u8('b').bytes(), StringForm::IntPrefixed, 0, "",
         std::string("a\0b", 3)},
        {"code page accent", ByteBuilder().i32(4).raw("D\xED" "az").bytes(), StringForm::IntPrefixed, 0, "",
         "D\xC3\xAD" "az"},
        {"UTF-8 accent read as written", ByteBuilder().i32(5).raw("D\xC3\xAD" "az").bytes(), StringForm::IntPrefixed, 0,
         "", "D\xC3\xAD" "az"},
        {"UTF-8 capital A acute, whose second byte the code page leaves unassigned",
         ByteBuilder().i32(2).raw("\xC3\x81").bytes(), StringForm::IntPrefixed, 0, "", "\xC3\x81"},
        {"UTF-8 euro sign", ByteBuilder().i32(3).raw("\xE2\x82\xAC").bytes(), StringForm::IntPrefixed, 0, "",
         "\xE2\x82\xAC"},
        {"UTF-8 in a padded field", ByteBuilder().u8(2).raw("\xC3\xA9zz").bytes(), StringForm::Padded, 4, "", "\xC3\xA9"},
        {"sharp s before a closing quote stays code page", ByteBuilder().i32(2).u8(0xDF).u8(0x93).bytes(),
         StringForm::IntPrefixed, 0, "", "\xC3\x9F\xE2\x80\x9C"},
        {"UTF-8 Cyrillic, which the code page lacks, stays code page", ByteBuilder().i32(2).raw("\xD0\x94").bytes(),
         StringForm::IntPrefixed, 0, "", "\xC3\x90\xE2\x80\x9D"},
        {"UTF-8 of a control character stays code page", ByteBuilder().i32(2).raw("\xC2\x85").bytes(),
         StringForm::IntPrefixed, 0, "", "\xC3\x82\xE2\x80\xA6"},
        {"broken UTF-8 stays code page", ByteBuilder().i32(3).raw("\xC3\xA9\xC3").bytes(), StringForm::IntPrefixed, 0,
         "", "\xC3\x83\xC2\xA9\xC3\x83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodecStream stream = reader(c.bytes);
        std::string text;
        const std::string message = messageOf([&] { text = tesk::gp::transferString(stream, "", c.form, c.width); });
        EXPECT_EQ(message, c.message);
        // On an error row the text was not assigned, so it is compared only when no message came
        // back.
        if (message.empty()) {
            EXPECT_EQ(text, c.text);
            // For the padded rows this includes the filler after the text: "abZZ" with length 2 in
            // a field of 4 yields "ab" and still moves past all five bytes.
            EXPECT_EQ(stream.position, c.bytes.size());
        }
    }
}

// Writing also normalizes the object in place, so that afterwards it equals what a reader of the
// same bytes would produce. The last comparison depends on this.
TEST(CodecFields, FieldTransfersStoreWhatAReaderWouldGet)
{
    CodecStream stream = writer();
    // Most members start in a form that the bytes cannot preserve: an enum object for the mask, a
    // fraction, and null for a flag. They are expected to become 511, 2 and false. The octave goes
    // through the enum transfer, which keeps its wrapper.
    Json object = {{"mask", {{"$enum", "HeaderFooterElements"}, {"value", 511}}},
                   {"fraction", 2.9},
                   {"flag", nullptr},
                   {"octave", {{"$enum", "Octave"}, {"value", 3}}},
                   {"name", "Riff"}};
    tesk::gp::transferIntegerField(stream, object, "mask", 2, true);
    tesk::gp::transferIntegerField(stream, object, "fraction", 1, true);
    tesk::gp::transferBoolField(stream, object, "flag");
    tesk::gp::transferEnumByte(stream, object, "octave", false);
    tesk::gp::transferStringField(stream, object, "name", StringForm::DoublePrefixed);
    EXPECT_EQ(object["mask"], 511);
    EXPECT_EQ(object["fraction"], 2);
    EXPECT_EQ(object["flag"], false);
    EXPECT_EQ(object["octave"], (Json{{"$enum", "Octave"}, {"value", 3}}));
    // The layout is two bytes for the mask, one each for the fraction, flag and octave, then the
    // name with prefix 5 and length 4.
    EXPECT_EQ(stream.bytes, ByteBuilder().i16(511).u8(2).u8(0).u8(3).doublePrefixed("Riff").bytes());

    CodecStream back = reader(stream.bytes);
    // The keys are present beforehand because the transfers update existing members. The starting
    // values differ from the expected ones, so a skipped transfer would show up. The calls below
    // must repeat the writing order, since the bytes carry no field names.
    Json read = {{"mask", 0}, {"fraction", 0}, {"flag", true}, {"octave", {{"$enum", "Octave"}, {"value", 0}}}, {"name", ""}};
    for (const char* key : {"mask"})
        tesk::gp::transferIntegerField(back, read, key, 2, true);
    tesk::gp::transferIntegerField(back, read, "fraction", 1, true);
    tesk::gp::transferBoolField(back, read, "flag");
    tesk::gp::transferEnumByte(back, read, "octave", false);
    tesk::gp::transferStringField(back, read, "name", StringForm::DoublePrefixed);
    EXPECT_EQ(read, object);
}

// These failures surface as the JSON library's exceptions, not as codec messages. An absent key is
// out of range, and a member of the wrong type is a type error. Null passes as a flag in the test
// above, but the number 1 does not.
TEST(CodecFields, MissingKeysAndWrongTypesRaiseTheLibraryErrors)
{
    CodecStream stream = writer();
    Json object = {{"flag", 1}, {"name", 5}};
    EXPECT_THROW(tesk::gp::transferIntegerField(stream, object, "absent", 1, true), Json::out_of_range);
    EXPECT_THROW(tesk::gp::transferBoolField(stream, object, "flag"), Json::type_error);
    EXPECT_THROW(tesk::gp::transferStringField(stream, object, "name", StringForm::DoublePrefixed), Json::type_error);
}

TEST(CodecEqualizer, KnobsTravelAsTenTimesTheNegatedValue)
{
    CodecStream stream = writer();
    Json equalizer = {{"knobs", {-1.25, 0.0, 2.0}}, {"gain", 0.5}};
    tesk::gp::transferEqualizer(stream, equalizer, 3);
    EXPECT_EQ(stream.bytes, ByteBuilder().i8(13).i8(0).i8(-20).i8(-5).bytes());
    CodecStream back = reader(stream.bytes);
    Json read = {{"knobs", {0.0, 0.0, 0.0}}, {"gain", 0.0}};
    tesk::gp::transferEqualizer(back, read, 3);
    // The round trip keeps one decimal: -1.25 becomes 12.5, is stored as 13 and returns as -1.3.
    EXPECT_EQ(read["knobs"], Json({-1.3, 0.0, 2.0}));
    EXPECT_EQ(read["gain"], 0.5);
}

TEST(CodecDefaults, EveryCallSharesOneParsedCopy)
{
    const Json& first = tesk::gp::codecDefaults();
    // Comparing addresses rather than contents proves that the second call returned the same
    // object instead of parsing again.
    EXPECT_EQ(&first, &tesk::gp::codecDefaults());
    EXPECT_EQ(first.at("Beat").at("$type"), "Beat");
    EXPECT_EQ(tesk::gp::codecTemplate("Note").at("velocity"), 95);
}

// The key alone decides what is dropped, so a member holding null goes too. A source that is not
// an object has no members to leave out and comes back equal to what was passed.
TEST(CodecCopies, CopyWithoutLeavesOutOneMemberOfAnObjectOnly)
{
    struct Case {
        const char* name;
        Json source;
        Json expected;
    };
    // A braced list whose items are all pairs starting with a string becomes a JSON object, so
    // {{"a", 1}} is an object here, while {1, 2} as a member's value is an array.
    const Case cases[] = {
        {"member left out", {{"a", 1}, {"measures", {1, 2}}, {"z", {{"b", 2}}}}, {{"a", 1}, {"z", {{"b", 2}}}}},
        {"member absent", {{"a", 1}}, {{"a", 1}}},
        {"only that member", {{"measures", nullptr}}, Json::object()},
        {"array copied whole", Json::array({1, 2}), Json::array({1, 2})},
        {"null copied as it is", nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::gp::copyWithout(c.source, "measures"), c.expected) << c.name;
}

}
