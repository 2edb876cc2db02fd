/*
 * Checks how a score is written beside its old file and then put in its place, and how the remains
 * of a broken save are cleared. The new bytes go to a sibling file whose name is the score's plus
 * ".saving-" and six letters or digits; putInPlace turns it into the score, and otherwise it goes
 * with its object. A save that was killed leaves such a sibling behind, which clearLeftovers finds
 * by that name. The tests work on real files in a temporary folder that each test gets for itself.
 */
#include "formats/gp/saving_file.h"

#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tesk::gp {
namespace {

using SavingFiles = testing::ScratchFolder;

// A name must match in full, with exactly six characters at its end: "abc" is too short, "Ab12Cd7"
// too long, and "Ab12Cd.gp5" goes on after them. For a ".bak" sibling the content counts too, and
// it is cleared when it equals the score.
TEST_F(SavingFiles, OnlyWhatAKilledSaveOfTheScoreLeftIsCleared)
{
    writeFile("song.gp5", "the score");
    const struct {
        const char* name;
        QByteArray content;
        bool cleared;
    } files[] = {
        {"song.gp5.saving-Ab12Cd", "half a save", true},
        {"song.gp5.bak.saving-Xy34Zw", "the score", true},  // the copy for the ".bak" of what the score still holds
        {"song.gp5.bak.saving-Qq11Rr", "an earlier version", false},  // may be the only copy left of it
        {"song.gp5.backup", "the score", false},  // the user's own copy
        {"song.gp5.Ab12Cd", "the score", false},  // not our name: an older program's, or the user's
        {"song.gp5.saving-abc", "half a save", false},
        {"song.gp5.saving-Ab12Cd7", "half a save", false},
        {"song.gp5.saving-Ab12Cd.gp5", "half a save", false},
        {"other.gp5.saving-Ab12Cd", "half a save", false},  // another score's save
        {"song.gp5.bak", "the last backup", false},
    };
    for (const auto& file : files)
        writeFile(QString::fromLatin1(file.name), file.content);
    // "Folder" and "Linked" have six letters each, so both names fit the pattern and the kind of
    // entry is all that can spare them.
    ASSERT_TRUE(QDir(folder.path()).mkdir("song.gp5.saving-Folder"));
    link(path("song.gp5.saving-Ab12Cd"), QStringLiteral("song.gp5.saving-Linked"));

    clearLeftovers(path("song.gp5"));
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(QFile::exists(path(QString::fromLatin1(file.name))), !file.cleared);
    }
    EXPECT_TRUE(QDir(path("song.gp5.saving-Folder")).exists()) << "a folder is nobody's temporary file";
    // The link's target was cleared above, so the link now dangles. QFile::exists follows links
    // and would report it missing; isSymLink looks at the link itself.
    EXPECT_TRUE(QFileInfo(path("song.gp5.saving-Linked")).isSymLink()) << "nor is a link";
    EXPECT_EQ(contents("song.gp5"), "the score");
}

// The suffix takes 14 bytes of the 255 allowed, leaving 241 for the name. That is 241 one-byte
// letters, 80 three-byte characters (240 bytes), or 60 four-byte ones (240 bytes). Those 60 take
// two UTF-16 units each, hence left(120).
TEST(SiblingNames, ALongNameIsCutBetweenCharactersToFitTheLongestFileName)
{
    const QString eastern(84, QChar(0x6771));  // 252 bytes in UTF-8, three each
    const QString faces = QString::fromUtf8("\xF0\x9F\x8E\xB8").repeated(62);  // a guitar, four bytes each: 248
    const struct {
        const char* name;
        QString fileName;
        QString expected;
    } cases[] = {
        {"short", QStringLiteral("Song.gp5"), QStringLiteral("Song.gp5.saving-XXXXXX")},
        {"long, one byte each", QString(246, QLatin1Char('a')) + QStringLiteral(".gp5"),
         QString(241, QLatin1Char('a')) + QStringLiteral(".saving-XXXXXX")},
        {"three bytes each", eastern + QStringLiteral(".gp5"), eastern.left(80) + QStringLiteral(".saving-XXXXXX")},
        {"four bytes each, two units", faces + QStringLiteral(".gp5"), faces.left(120) + QStringLiteral(".saving-XXXXXX")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = siblingName(c.fileName, QStringLiteral(".saving-XXXXXX"));
        EXPECT_EQ(name, c.expected);
        // The limit counts encoded bytes, not QString units, so the name is measured as the file
        // system will get it.
        EXPECT_LE(QFile::encodeName(name).size(), 255);
    }
}

TEST_F(SavingFiles, AFileThatIsNotPutInPlaceGoesAndOneThatIsReplacesTheScore)
{
    writeFile("song.gp5", "old");
    {
        // The inner block ends this object's life before the checks below, with its bytes written
        // but not put in place.
        SavingFile abandoned(path("song.gp5"), std::nullopt);
        ASSERT_TRUE(abandoned.isOpen());
        ASSERT_TRUE(abandoned.writeAndSync("new"));
    }
    EXPECT_EQ(entries(), QStringList{"song.gp5"});
    EXPECT_EQ(contents("song.gp5"), "old");

    SavingFile file(path("song.gp5"), std::nullopt);
    ASSERT_TRUE(file.writeAndSync("new"));
    // Before putInPlace the new bytes lie under the sibling name, in the form clearLeftovers looks
    // for. If the two ever differ, leftovers stay behind.
    EXPECT_EQ(entries().filter(QRegularExpression(QStringLiteral("^song\\.gp5\\.saving-[A-Za-z0-9]{6}$"))).size(), 1);
    ASSERT_TRUE(file.putInPlace());
    EXPECT_EQ(entries(), QStringList{"song.gp5"});
    EXPECT_EQ(contents("song.gp5"), "new");
}

}
}
