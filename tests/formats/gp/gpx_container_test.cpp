/*
 * Checks the bit reader, the unpacking of a container and the lookup of the score inside it.
 * Inputs are built in memory: bcfs lays files out in 4096-byte sectors, and bcfz puts a declared
 * size before the bits of a BitWriter. unpackFileSystem returns the area without its four-byte
 * magic; extractScore goes on to return the bytes of score.gpif. Refusals are compared by their
 * exact message.
 */
#include "formats/gp/gpx_container.h"

#include "formats/gp/gpx_test_encoder.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tesk::gp;
using namespace tesk::gp::test;

namespace {

// No byte is zero, so sector padding cannot pass for data. 4096 is 14 more than a multiple of 26,
// so a second sector starts with 'o' and swapped sectors would show.
QByteArray pattern(qsizetype size)
{
    QByteArray data;
    for (qsizetype i = 0; i < size; ++i)
        data.append(char('a' + i % 26));
    return data;
}

}

TEST(GpxBitReader, ReadsMostSignificantFirstOrReversed)
{
    // A reader starts at bit 64, which is why eight filler bytes come first.
    const QByteArray bytes = QByteArray(8, '\0') + QByteArray::fromHex("b4");  // 1011 0100
    gpx::BitReader normal(bytes);
    EXPECT_EQ(normal.read(4, false), 0b1011u);
    gpx::BitReader reversed(bytes);
    // The first bit read becomes the lowest: 1, 0, 1, 1 gives 1 + 4 + 8 = 13.
    EXPECT_EQ(reversed.read(4, true), 0b1101u);
    EXPECT_EQ(reversed.read(0, false), 0u);
    EXPECT_EQ(reversed.position(), 68u);
}

TEST(GpxBitReader, EndOfStreamConsumesNothingAndWideWordsAreRefused)
{
    const QByteArray bytes = QByteArray(8, '\0') + QByteArray::fromHex("ff");
    gpx::BitReader reader(bytes);
    EXPECT_THROW(reader.read(9, false), gpx::EndOfBits);
    EXPECT_EQ(reader.position(), 64u);
    EXPECT_EQ(reader.read(8, false), 0xffu);
    // No bits are left here, so the message shows that the width is checked before the end of the
    // stream.
    EXPECT_EQ(errorOf([&] { reader.read(16, false); }), "Invalid GPX compressed word size");
}

TEST(GpxContainer, PlainFileSystemYieldsExactlyTheDeclaredScoreBytes)
{
    // 5000 bytes take one sector and 904 bytes of the next; the zeros that pad it must not come
    // back.
    const QByteArray score = pattern(5000);
    EXPECT_EQ(gpx::extractScore(bcfs({{"score.gpif", score}})), score);
}

TEST(GpxContainer, CompressedFileSystemDecodesToTheSameScore)
{
    const QByteArray score = pattern(300);
    const QByteArray plain = bcfs({{"misc.xml", pattern(10)}, {"score.gpif", score}});
    EXPECT_EQ(gpx::extractScore(bcfzOf(plain)), score);
    EXPECT_EQ(gpx::unpackFileSystem(bcfzOf(plain)), plain.mid(4));
}

TEST(GpxContainer, ScoreNamesMatchWithoutCaseAndBehindFolders)
{
    // The last path component has to match as a whole, so a longer name that ends or begins with
    // score.gpif does not count. A backslash separates folders too.
    struct Case {
        const char* name;
        bool isScore;
    } cases[] = {{"SCORE.GPIF", true}, {"Content\\score.gpif", true}, {"a/b/Score.gpif", true}, {"myscore.gpif", false},
                 {"score.gpif.bak", false}};
    for (const Case& c : cases) {
        const QByteArray container = bcfs({{c.name, pattern(20)}});
        if (c.isScore)
            EXPECT_EQ(gpx::extractScore(container), pattern(20)) << c.name;
        else
            EXPECT_EQ(errorOf([&] { gpx::extractScore(container); }), "This GPX file does not contain score.gpif") << c.name;
    }
}

TEST(GpxContainer, BackReferenceCopiesOnlyTheRangeInsideTheOutput)
{
    BitWriter stream;
    stream.literal("BCF");
    stream.literal("Sxy");
    stream.backReference(4, 3, 10);  // offset 3, length 10: the last three bytes once
    stream.literal("");              // three bits, nothing appended
    stream.literal("z");
    // The declared 10 counts the magic. Six bytes are out when the copy starts, so offset 3 points
    // at the S and only Sxy exists to be copied.
    const QByteArray area = gpx::unpackFileSystem(bcfz(4 + 2 + 3 + 1, stream));
    EXPECT_EQ(area, QByteArray("xySxyz"));
}

TEST(GpxContainer, StreamOneByteShortOfWholeSectorsEndsWithAZeroByte)
{
    const QByteArray plain = bcfs({{"score.gpif", pattern(100)}});
    ASSERT_EQ(plain.size() % 4096, 4);
    BitWriter stream;
    // The byte left out is sector padding, zero in plain as well, so the result equals the whole
    // area.
    stream.literals(plain.left(plain.size() - 1));
    EXPECT_EQ(gpx::unpackFileSystem(bcfz(std::uint32_t(plain.size()), stream)), plain.mid(4));

    BitWriter twoShort;
    twoShort.literals(plain.left(plain.size() - 2));
    EXPECT_EQ(errorOf([&] { gpx::unpackFileSystem(bcfz(std::uint32_t(plain.size()), twoShort)); }),
              "Truncated GPX compressed data");

    BitWriter otherSize;
    // Also one byte short, but 10 - 4 = 6 is no whole number of sectors, so no zero is added.
    otherSize.literals(QByteArray("BCFSabcde"));
    EXPECT_EQ(errorOf([&] { gpx::unpackFileSystem(bcfz(10, otherSize)); }), "Truncated GPX compressed data");
}

TEST(GpxContainer, FinalLiteralRunPastTheDeclaredSizeIsCutAtTheSize)
{
    // Rivare Pro 6 writes such streams; the output stops exactly at the declared size.
    BitWriter stream;
    stream.literal("BCF");
    stream.literal("Sab");
    stream.literal("cde");
    EXPECT_EQ(gpx::unpackFileSystem(bcfz(7, stream)), QByteArray("abc"));
}

TEST(GpxContainer, DamagedContainersAreRefusedWithTheirReason)
{
    const QByteArray score = pattern(100);
    BitWriter zeroWord;
    zeroWord.literal("BCF");
    zeroWord.backReference(0, 0, 0);
    BitWriter notFileSystem;
    notFileSystem.literals("BCFXabcd");
    QByteArray noTerminator = bcfs({{"score.gpif", score}});
    // The sector table runs from offset 148 to the end of the entry sector. Filling it with 2, a
    // sector that exists, leaves no zero to end it and no missing sector to report.
    for (qsizetype slot = 4 + 4096 + 148; slot < 4 + 2 * 4096; slot += 4)
        putLittleEndian(noTerminator, slot, 2);
    noTerminator.append(4096 * 2, '\0');
    QByteArray hugeFile = bcfs({{"score.gpif", score}});
    putLittleEndian(hugeFile, 4 + 4096 + 140, 134217729u);

    // Two cases fix the size limit: 134217729 is refused as a size, while 134217728 passes and
    // fails only for lack of data. Sector 40 is listed by other.xml, yet it stops the reading of
    // an intact score.
    struct Case {
        const char* name;
        QByteArray input;
        const char* message;
    } cases[] = {
        {"unknown magic", "BCFX1234", "Unsupported GPX container"},
        {"short compressed header", "BCFZ12", "Truncated GPX filesystem"},
        {"declared size too small", bcfz(3, BitWriter()), "Invalid GPX decompressed size"},
        {"declared size too large", bcfz(134217729u, BitWriter()), "Invalid GPX decompressed size"},
        {"tiny file claiming 128 MiB", bcfz(134217728u, BitWriter()), "Truncated GPX compressed data"},
        {"zero word size", bcfz(20, zeroWord), "Invalid GPX compressed back-reference"},
        {"not a file system inside", bcfz(8, notFileSystem), "Invalid decompressed GPX filesystem"},
        {"area too small", "BCFS" + QByteArray(4095, '\0'), "This GPX file does not contain score.gpif"},
        {"no score", bcfs({{"other.xml", score}}), "This GPX file does not contain score.gpif"},
        {"empty score", bcfs({{"score.gpif", QByteArray()}}), "Empty GPX score.gpif"},
        {"two scores", bcfs({{"score.gpif", score}, {"SCORE.gpif", score}}), "Multiple score.gpif files in GPX container"},
        {"too few sectors", bcfs({{"score.gpif", pattern(8192), 9000}}), "Incomplete GPX file sector table"},
        {"missing sector of another file", bcfs({{"score.gpif", score}, {"other.xml", score, -1, {40}}}),
         "GPX file references a missing sector"},
        {"sector table without end", noTerminator, "Incomplete GPX file sector table"},
        {"embedded file above 128 MiB", hugeFile, "GPX embedded file exceeds 128 MB limit"},
        {"entry sector cut short", bcfs({{"score.gpif", score}}).left(4 + 4096 + 200), "Truncated GPX file entry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { gpx::extractScore(c.input); }), c.message) << c.name;
}

TEST(GpxContainer, InputAbove128MiBIsRefused)
{
    QByteArray huge(134217729, '\0');
    // The area alone, 134217725 bytes, would be under 128 MiB; the limit counts the whole input
    // with its magic.
    huge.replace(0, 4, "BCFS");
    EXPECT_EQ(errorOf([&] { gpx::unpackFileSystem(huge); }), "GPX file exceeds 128 MB limit");
}

TEST(GpxContainer, SectorsHoldingAnEntrysDataAreSteppedOver)
{
    // The score's data sector looks like a file entry of type 2; the scan must not read it as one.
    QByteArray data = pattern(200);
    // Read as an entry, this sector would give the letters klmn at offset 140 as a size of
    // 0x6e6d6c6b, far above 128 MiB, and the file would be refused.
    putLittleEndian(data, 0, 2);
    EXPECT_EQ(gpx::extractScore(bcfs({{"score.gpif", data}})), data);
}
