/*
 * Tests the library of patch names, which holds sets of 128 program names read from .gpp files.
 * readPatchFile turns bytes into names or throws std::runtime_error; a PatchLibrary reads the
 * assets folder and a gpp folder beside the settings file, and importPatchFile adds outside files
 * to the latter. The PatchFolders fixture gives a test its own folders, and the files have to be
 * written before a library is constructed, since it fills its sets at that point.
 */
#include "app/patch_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Error texts are compared whole, so a wording changed in the library has to be changed here as
// well.
const char* const tooLarge = "Patch file is too large.";
const char* const wrongLineCount = "A GP5 patch file must contain exactly 128 lines, one name per MIDI program.";

// Program names "<prefix> 1" .. "<prefix> count", each followed by eol except, when asked, the last.
QByteArray patchText(int count, const QByteArray& prefix = "Patch", const QByteArray& eol = "\n",
                     bool finalEol = true)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += prefix + ' ' + QByteArray::number(i);
        if (i < count || finalEol)
            text += eol;
    }
    return text;
}

QByteArray withLine(QByteArray text, int line, const QByteArray& replacement)
{
    QList<QByteArray> lines = text.split('\n');
    lines[line - 1] = replacement;
    return lines.join('\n');
}

// 128 lines whose first name is padded so the file has exactly `size` bytes.
QByteArray patchTextOfSize(qsizetype size)
{
    QByteArray text = patchText(128);
    // The 128 default lines take 1172 bytes, so a size of 262144 puts 260972 letters before "Patch
    // 1". The size must be at least 1172.
    text.prepend(QByteArray(size - text.size(), 'x'));
    return text;
}

std::string readError(const QByteArray& bytes)
{
    // An empty result means that the bytes were accepted. An exception of another type escapes and
    // fails the test.
    try {
        tesk::PatchLibrary::readPatchFile(bytes);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

TEST(PatchFile, LimitsLineEndsAndEncodings)
{
    const QByteArray mixedEnds = [] {
        QByteArray text;
        const char* ends[] = {"\r\n", "\n", "\r"};
        // i % 3 gives "\n" for name 1, "\r" for name 2 and "\r\n" for name 3. The next name starts
        // with a letter, so a lone "\r" never merges with a following "\n"; name 128 ends with
        // "\r".
        for (int i = 1; i <= 128; ++i)
            text += "Patch " + QByteArray::number(i) + ends[i % 3];
        return text;
    }();
    const struct {
        const char* name;
        QByteArray bytes;
        const char* error;  // empty: loads
        int program;        // checked program number when it loads
        QString expected;
    } cases[] = {
        {"128 names ending with a line end", patchText(128), "", 127, "Patch 128"},
        {"128 names without a final line end", patchText(128, "Patch", "\n", false), "", 127, "Patch 128"},
        {"two line ends at the end make 129 pieces", patchText(128) + "\n", wrongLineCount, 0, {}},
        {"127 names", patchText(127), wrongLineCount, 0, {}},
        {"129 names", patchText(129), wrongLineCount, 0, {}},
        {"empty file", QByteArray(), wrongLineCount, 0, {}},
        {"exactly 256 KiB", patchTextOfSize(262144), "", 1, "Patch 2"},
        {"one byte over 256 KiB", patchTextOfSize(262145), tooLarge, 0, {}},
        {"Latin-1 accents stay intact", withLine(patchText(128), 3, "Guitare acoustique \xe9l\xe8ve"), "", 2,
         QStringLiteral("Guitare acoustique \u00e9l\u00e8ve")},
        {"UTF-8 accents", withLine(patchText(128), 3, "Guitare \xc3\xa9l\xc3\xa8ve"), "", 2,
         QStringLiteral("Guitare \u00e9l\u00e8ve")},
        {"UTF-8 byte order mark is dropped", "\xef\xbb\xbf" + patchText(128), "", 0, "Patch 1"},
        {"mixed CR LF, LF and lone CR", mixedEnds, "", 127, "Patch 128"},
        {"CR LF throughout", patchText(128, "Patch", "\r\n"), "", 127, "Patch 128"},
        {"blank line at 10 gets a program name", withLine(patchText(128), 10, "   \t "), "", 9, "Program 10"},
        {"names are trimmed", withLine(patchText(128), 5, "  Rock Organ \t"), "", 4, "Rock Organ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.bytes), c.error);
        if (*c.error)
            continue;
        const QStringList names = tesk::PatchLibrary::readPatchFile(c.bytes);
        // Ends this test before at() could index past the end of a shorter list.
        ASSERT_EQ(names.size(), 128);
        EXPECT_EQ(names.at(c.program), c.expected);
    }
}

// An assets folder and a settings file in one temporary folder, with patch files written by the test.
class PatchFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The config folder is not created, so a test that writes no user file also covers a
        // missing user folder.
        QDir(root.path()).mkpath(QStringLiteral("assets/gpp"));
    }
    QString assets() const { return root.path() + QStringLiteral("/assets/"); }
    // No test writes this file; the library derives its user folder from the path.
    QString iniPath() const { return root.path() + QStringLiteral("/config/TeskRivare.ini"); }
    void writeAsset(const QString& name, const QByteArray& bytes) { write(assets() + "gpp/" + name, bytes); }
    void writeUser(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(root.path() + QStringLiteral("/config/gpp"));
        write(root.path() + QStringLiteral("/config/gpp/") + name, bytes);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QStringList names(const tesk::PatchLibrary& library)
    {
        QStringList result;
        for (const tesk::PatchSet& set : library.sets)
            result.append(set.name);
        return result;
    }

    QTemporaryDir root;
};

TEST_F(PatchFolders, RefusesAMissingOrInvalidGeneralMidiFile)
{
    EXPECT_THROW(
        {
            try {
                tesk::PatchLibrary library(assets(), iniPath());
            } catch (const std::runtime_error& error) {
                // The inner catch checks the message and rethrows for EXPECT_THROW, which also
                // fails if no exception comes.
                EXPECT_STREQ(error.what(), "General MIDI patch file is missing.");
                throw;
            }
        },
        std::runtime_error);

    // A bad General MIDI file stops construction with the reader's own error, while other invalid
    // sets are skipped: this is the set that unknown names fall back to.
    writeAsset(QStringLiteral("General MIDI.gpp"), patchText(100));
    try {
        tesk::PatchLibrary library(assets(), iniPath());
        ADD_FAILURE() << "an invalid General MIDI file was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), wrongLineCount);
    }
}

TEST_F(PatchFolders, AssetSetsComeFirstThenUserSetsByName)
{
    writeAsset(QStringLiteral("General MIDI.gpp"), patchText(128, "GM"));
    writeAsset(QStringLiteral("kit.gpp"), patchText(128, "asset kit"));
    writeAsset(QStringLiteral("Bass.GPP"), patchText(128, "bass"));
    writeAsset(QStringLiteral("notes.txt"), patchText(128));
    {
        const tesk::PatchLibrary library(assets(), iniPath());
        // General MIDI leads and the others follow by name. The extension matches in either letter
        // case, and notes.txt is passed over.
        EXPECT_EQ(names(library), (QStringList{"General MIDI", "Bass", "kit"})) << "no user folder: the assets sets";
        EXPECT_EQ(library.userFolder, QFileInfo(iniPath()).absolutePath() + "/gpp");
    }

    writeUser(QStringLiteral("Kit.gpp"), patchText(128, "user kit"));
    writeUser(QStringLiteral("Rock Kit.live.gpp"), patchText(128, "live"));
    writeUser(QStringLiteral("broken.gpp"), patchText(12));
    writeUser(QStringLiteral("General MIDI.gpp"), patchText(128, "own GM"));
    writeUser(QStringLiteral("bass.gpp"), patchText(128, "user bass"));
    const tesk::PatchLibrary library(assets(), iniPath());
    // User sets are sorted without regard to case, since "bass" precedes "Kit". Names that differ
    // only in case stay separate sets, and only the last extension is removed, which keeps "Rock
    // Kit.live".
    EXPECT_EQ(names(library), (QStringList{"General MIDI", "Bass", "kit", "bass", "Kit", "Rock Kit.live"}))
        << "set names keep their letter case; a broken file is skipped";
    EXPECT_EQ(library.sets.at(0).programs.at(0), "own GM 1") << "a user General MIDI replaces the shipped names";
    EXPECT_EQ(library.sets.at(2).programs.at(0), "asset kit 1");
    EXPECT_EQ(library.sets.at(4).programs.at(0), "user kit 1");
}

TEST_F(PatchFolders, UnknownNamesResolveToGeneralMidi)
{
    writeAsset(QStringLiteral("General MIDI.gpp"), patchText(128, "GM"));
    writeUser(QStringLiteral("Drums.gpp"), patchText(128, "drum"));
    tesk::PatchLibrary library(assets(), iniPath());

    // Lookup is case-sensitive: "drums" does not find "Drums" and falls back. The method
    // resolveSetName and the free function programNames follow the same rule.
    const struct {
        const char* name;
        const char* resolved;
        const char* firstProgram;
    } cases[] = {
        {"Drums", "Drums", "drum 1"},
        {"drums", "General MIDI", "GM 1"},
        {"", "General MIDI", "GM 1"},
        {"General MIDI", "General MIDI", "GM 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library.resolveSetName(QString::fromUtf8(c.name)), c.resolved);
        EXPECT_EQ(tesk::patchLibrary::programNames(library.sets, QString::fromUtf8(c.name)).at(0), c.firstProgram);
    }

    library.addSet(QStringLiteral("Drums"), QStringList(128, QStringLiteral("new")));
    library.addSet(QStringLiteral("Extra"), QStringList(128, QStringLiteral("extra")));
    EXPECT_EQ(names(library), (QStringList{"General MIDI", "Drums", "Extra"})) << "a replaced set keeps its place";
    EXPECT_EQ(tesk::patchLibrary::programNames(library.sets, QStringLiteral("Drums")).at(0), "new");
}

TEST(ShippedPatchFile, NamesTheGeneralMidiPrograms)
{
    // The shipped file is looked for beside the test program, so the build has to place the assets
    // there.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/gpp/General MIDI.gpp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList names = tesk::PatchLibrary::readPatchFile(file.readAll());
    EXPECT_EQ(names.at(0), "Acoustic Grand Piano");
    EXPECT_EQ(names.at(24), "Acoustic Guitar (nylon)");
    EXPECT_EQ(names.at(29), "Overdriven Guitar");
    EXPECT_EQ(names.at(127), "Gunshot");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 128) << "every program has its own name";
}

TEST_F(PatchFolders, ImportedFilesBecomeSetsUnderFreeNames)
{
    writeAsset("General MIDI.gpp", patchText(128, "GM"));
    const QString outside = root.path() + QStringLiteral("/outside/");
    QDir().mkpath(outside + QStringLiteral("other"));
    write(outside + "Rock.gpp", patchText(128, "Rock"));
    write(outside + "other/Rock.gpp", patchText(128, "Other rock"));
    write(outside + ".gpp", patchText(128, "Nameless"));
    write(outside + "Short.gpp", patchText(3));
    write(outside + "Huge.gpp", QByteArray(4 * 1024 * 1024, 'x'));
    tesk::PatchLibrary library(assets(), iniPath());
    const QString folder = root.path() + QStringLiteral("/config/gpp/");

    // The cases run in order on one library and build on each other. A taken name is reused when
    // the program names match and otherwise gets a number, so the second Rock.gpp becomes "Rock
    // (2)". The three failures must leave the folder as it was.
    const struct {
        const char* name;
        QString file;
        QString result;  // the set's name, or the error
        QStringList filesAfter;
    } cases[] = {
        {"a new name is written into the user folder", outside + "Rock.gpp", "Rock", {"Rock.gpp"}},
        {"the same names again reuse the set", outside + "Rock.gpp", "Rock", {"Rock.gpp"}},
        {"other names under a taken name are numbered", outside + "other/Rock.gpp", "Rock (2)",
         {"Rock (2).gpp", "Rock.gpp"}},
        {"an empty base name becomes Custom", outside + ".gpp", "Custom", {"Custom.gpp", "Rock (2).gpp", "Rock.gpp"}},
        {"a missing file", outside + "missing.gpp", "Could not read the patch file.",
         {"Custom.gpp", "Rock (2).gpp", "Rock.gpp"}},
        {"three lines", outside + "Short.gpp", wrongLineCount, {"Custom.gpp", "Rock (2).gpp", "Rock.gpp"}},
        {"a file far over the limit", outside + "Huge.gpp", tooLarge, {"Custom.gpp", "Rock (2).gpp", "Rock.gpp"}},
    };
    for (const auto& c : cases) {
        QString outcome;
        try {
            outcome = library.importPatchFile(c.file);
        } catch (const std::runtime_error& error) {
            outcome = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(outcome, c.result) << c.name;
        // In this listing a space sorts before a dot, so "Rock (2).gpp" comes before "Rock.gpp".
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), c.filesAfter) << c.name;
    }
    // Imported sets are appended in the order they were made.
    EXPECT_EQ(names(library), (QStringList{"General MIDI", "Rock", "Rock (2)", "Custom"}));
    EXPECT_EQ(library.sets.at(2).programs.at(0), "Other rock 1");
    QFile written(folder + "Rock (2).gpp");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), patchText(128, "Other rock")) << "the bytes are stored as they were read";
    // The order of a newly built library matches that of the file names, so "Rock (2)" precedes
    // "Rock"; sorting the bare set names would put "Rock" first.
    EXPECT_EQ(names(tesk::PatchLibrary(assets(), iniPath())), (QStringList{"General MIDI", "Custom", "Rock (2)", "Rock"}))
        << "a later library finds them";
}

}
