/*
 * Writes small drum-map files into temporary folders and checks what the reader makes of them: the
 * pairs it accepts, the exact error text for what it refuses, and how a whole folder loads when
 * some of its files are bad. The last test runs the same folder loader over the maps that lie
 * beside the test program.
 */
#include "formats/midi/drum_maps.h"

#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The file is closed when the function returns, so the whole text is on disk before a reader opens
// the path that comes back.
QString writeMap(const QTemporaryDir& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

}

TEST(DrumMaps, PairsAreReadWithWhiteSpaceAnywhereAroundTheNumbers)
{
    QTemporaryDir folder;
    const QString path = writeMap(folder, QStringLiteral("Kit.txt"), "35=36\n\n  40 = 38  \n\t57\t=\t49\n");
    const tesk::midiExport::DrumMap map = tesk::midiExport::readDrumMap(path);
    EXPECT_EQ(map.fileName, QStringLiteral("Kit.txt"));
    EXPECT_EQ(map.mappedCount, 3);
    EXPECT_EQ(map.target[35], 36);
    EXPECT_EQ(map.target[40], 38);
    EXPECT_EQ(map.target[57], 49);
    EXPECT_TRUE(map.mapped[40]);
    EXPECT_FALSE(map.mapped[36]);
    EXPECT_EQ(map.target[36], 36) << "unmapped notes keep their number";

    // Blank lines alone make a valid map with no pairs, not an error.
    const tesk::midiExport::DrumMap blank =
        tesk::midiExport::readDrumMap(writeMap(folder, QStringLiteral("Blank.txt"), "\n   \n\n"));
    EXPECT_EQ(blank.mappedCount, 0);
}

TEST(DrumMaps, AnythingButAPairIsRefusedWithTheFileAndLine)
{
    // 128 and -1 lie just outside the MIDI note range of 0 to 127; the other lines break the form
    // of a pair.
    const char* const lines[] = {"35 = 36 = 37", "# kick", "128 = 1", "-1 = 5", "35 = x", "35", "= 36", "35 = 36.0"};
    for (const char* line : lines) {
        QTemporaryDir folder;
        const QString path = writeMap(folder, QStringLiteral("Bad.txt"), QByteArray("40 = 38\n") + line + "\n");
        EXPECT_EQ(errorOf([&] { tesk::midiExport::readDrumMap(path); }), (path + QStringLiteral(":2: invalid MIDI mapping")).toStdString())
            << line;
    }
    QTemporaryDir folder;
    // A second pair for the same source note is refused at its own line, even though each line is
    // valid alone.
    const QString twice = writeMap(folder, QStringLiteral("Twice.txt"), "35 = 36\n35 = 38\n");
    EXPECT_EQ(errorOf([&] { tesk::midiExport::readDrumMap(twice); }),
              (twice + QStringLiteral(":2: invalid MIDI mapping")).toStdString());
    // A file that cannot be opened has its own message, with no line number.
    EXPECT_EQ(errorOf([&] { tesk::midiExport::readDrumMap(folder.filePath(QStringLiteral("None.txt"))); }),
              ("Cannot open drum map: " + folder.filePath(QStringLiteral("None.txt"))).toStdString());
}

TEST(DrumMaps, TheFolderLoadsInNameOrderAndReportsEveryFileItSkips)
{
    QTemporaryDir folder;
    // b.txt is written before a.txt, so the order checked below cannot come from the order of
    // creation.
    writeMap(folder, QStringLiteral("b.txt"), "35 = 36\n");
    writeMap(folder, QStringLiteral("a.txt"), "40 = 38\n");
    const QString bad = writeMap(folder, QStringLiteral("c.txt"), "oops\n");
    // The good first line does not save this file: one bad line drops the whole map.
    const QString worse = writeMap(folder, QStringLiteral("d.txt"), "1 = 2\nalso oops\n");
    writeMap(folder, QStringLiteral("notes.md"), "not a map");
    QString errors;
    const auto maps = tesk::midiExport::loadDrumMaps(folder.path(), &errors);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].fileName, QStringLiteral("a.txt"));
    EXPECT_EQ(maps[1].fileName, QStringLiteral("b.txt"));
    // Errors are joined by a line break with none at the end, and notes.md adds neither a map nor
    // an error.
    EXPECT_EQ(errors, bad + QStringLiteral(":1: invalid MIDI mapping\n") + worse + QStringLiteral(":2: invalid MIDI mapping"));
}

TEST(DrumMaps, TheShippedMapsAreValid)
{
    QString errors;
    const auto maps = tesk::midiExport::loadDrumMaps(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/drums"), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    // Without this, an empty result would pass, as the loop below would have nothing to check.
    ASSERT_FALSE(maps.empty());
    for (const auto& map : maps)
        EXPECT_GT(map.mappedCount, 0) << map.fileName.toStdString();
}
