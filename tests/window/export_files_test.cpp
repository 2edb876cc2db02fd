/*
 * Pins down how an export arrives at its target file: which name and folder are proposed, what the
 * save dialog does with them, and when the user is asked about replacing files. The folder travels
 * through an INI file: an accepted save dialog stores the folder of the chosen file there, and a
 * later lookup reads it back or returns the caller's fallback. Dialogs are driven by a script set
 * on the modal runner before the call, so no user is needed.
 */
#include "window/files/export_files.h"

#include "dialogs/modal_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Only ever joined or compared as text, so it need not exist on the disk.
const QString folder = QStringLiteral("/music/exports");

}

TEST(ExportFiles, TheProposedNameComesFromTheFileElseTheTitle)
{
    struct Case {
        const char* name;
        const char* currentPath;
        const char* title;
        const char* suffix;
        const char* proposed;
    };
    // A title made only of blanks counts as empty, yet blanks around a real title are kept. Each
    // forbidden character becomes one underscore: in "AC/DC: Live?" the slash, colon and question
    // mark are replaced while the space stays, giving "AC_DC_ Live_". A current path wins over the
    // title and loses only ".gp5", so the dot in "My.Song" survives.
    const Case cases[] = {
        {"blank title", "", "   ", "mid", "/music/exports/Untitled.mid"},
        {"empty title", "", "", "pdf", "/music/exports/Untitled.pdf"},
        {"characters no file name may hold", "", "AC/DC: Live?", "pdf", "/music/exports/AC_DC_ Live_.pdf"},
        {"all nine of them", "", "a<b>c:d\"e/f\\g|h?i*j", "txt", "/music/exports/a_b_c_d_e_f_g_h_i_j.txt"},
        {"blanks around a title stay", "", " Song ", "mid", "/music/exports/ Song .mid"},
        {"the file's name without its last suffix", "/scores/My.Song.gp5", "Other title", "pdf",
         "/music/exports/My.Song.pdf"},
        {"a title in UTF-8", "", "Café", "mid", "/music/exports/Café.mid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::exportFiles::defaultExportPath(folder, QString::fromUtf8(c.currentPath), c.title,
                                                       QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.proposed))
            << c.name;
}

TEST(ExportFiles, TheExportFolderIsTheLastOneUsedElseTheLastFolder)
{
    QTemporaryDir settings;
    const QString path = settings.filePath(QStringLiteral("TeskRivare.ini"));
    // Nothing is stored yet, so the fallback comes back; after the next call the same fallback
    // must lose.
    EXPECT_EQ(tesk::exportFiles::exportFolder(path, QStringLiteral("/last")), QStringLiteral("/last"));
    tesk::exportFiles::rememberExportFolder(path, QStringLiteral("/music/live/set.mid"));
    EXPECT_EQ(tesk::exportFiles::exportFolder(path, QStringLiteral("/last")), QStringLiteral("/music/live"));
    // Read past the helpers, straight from the file, because a renamed key would still pass the
    // round trip above but lose folders already stored.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Files/ExportFolder")).toString(),
              QStringLiteral("/music/live"));
}

TEST(ExportFiles, TheSaveDialogProposesThePathAndRemembersWhereTheFileWent)
{
    QTemporaryDir place;
    const QString settings = place.filePath(QStringLiteral("TeskRivare.ini"));
    const QString proposed = place.filePath(QStringLiteral("Song.mid"));
    QDir(place.path()).mkpath(QStringLiteral("elsewhere"));
    tesk::dialogs::ModalRunner runner;
    QString seenName;
    QStringList seenFiles;
    QString seenSuffix;
    // Runs inside chooseExportFile, while the dialog exists; what it sees is copied out and
    // checked after the call. The reference cast throws if another kind of dialog comes up.
    runner.setScript([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        seenName = files.objectName();
        seenFiles = files.selectedFiles();
        seenSuffix = files.defaultSuffix();
        files.selectFile(place.filePath(QStringLiteral("elsewhere/Typed")));
        dialog.accept(); // as the Save button does: the name is checked and completed
    });
    const QString chosen = tesk::exportFiles::chooseExportFile(runner, nullptr, settings, proposed,
                                                               QStringLiteral("Export MIDI"), QStringLiteral("mid"),
                                                               QStringLiteral("MIDI file (*.mid)"));
    EXPECT_EQ(seenName, QStringLiteral("ExportSaveDialog"));
    EXPECT_EQ(seenFiles, QStringList{proposed});
    EXPECT_EQ(seenSuffix, QStringLiteral("mid"));
    EXPECT_EQ(chosen, place.filePath(QStringLiteral("elsewhere/Typed.mid"))) << "a name typed without the suffix gets it";
    // With an empty fallback, this path can only have come from the settings.
    EXPECT_EQ(tesk::exportFiles::exportFolder(settings, QString()), place.filePath(QStringLiteral("elsewhere")));

    runner.setScript([](QDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(tesk::exportFiles::chooseExportFile(runner, nullptr, settings, proposed, QStringLiteral("Export MIDI"),
                                                    QStringLiteral("mid"), QStringLiteral("MIDI file (*.mid)"))
                    .isEmpty());
    EXPECT_EQ(tesk::exportFiles::exportFolder(settings, QString()), place.filePath(QStringLiteral("elsewhere")))
        << "a cancelled dialog leaves the folder alone";
}

TEST(ExportFiles, TheReplaceQuestionNamesTheFilesThatExist)
{
    QTemporaryDir place;
    const QDir dir(place.path());
    const auto page = [&dir](int number) { return dir.filePath(QStringLiteral("a-%1.png").arg(number)); };
    // Opening for writing creates each file empty. Numbers 4 and 9 are left out on purpose, as
    // targets that do not exist.
    for (int number : {1, 2, 3, 5, 6, 7, 8})
        QFile(page(number)).open(QIODevice::WriteOnly);
    const QString in = QDir::toNativeSeparators(place.path());
    // Only existing targets count: pages 1 to 7 without 4 make six, shown as the first two and the
    // last, whereas three are listed in full. Page 8 exists but is no target, so it never appears.
    // No existing target gives an empty question.
    const struct {
        const char* name;
        QStringList targets;
        QString question;
    } cases[] = {
        {"none of them", {page(4), page(9)}, QString()},
        {"one", {dir.filePath(QStringLiteral("a.png")), page(1)},
         "\"a-1.png\" already exists in \"" + in + "\". Do you want to replace it?"},
        {"three, of four", {page(1), page(2), page(3), page(4)},
         "3 files already exist in \"" + in + "\": a-1.png, a-2.png and a-3.png. Do you want to replace them?"},
        {"six, named by their ends", {page(1), page(2), page(3), page(4), page(5), page(6), page(7)},
         "6 files already exist in \"" + in + "\": a-1.png, a-2.png \u2026 a-7.png. Do you want to replace them?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::exportFiles::replaceQuestion(c.targets), c.question) << c.name;
}

TEST(ExportFiles, TheFirstExportOfAScoreStartsBesideIt)
{
    // "exported" is the path of the score last exported, not of the file written. Only when it
    // equals the current score's path, or the score has no path, does the remembered folder win.
    const struct {
        const char* name;
        const char* score;
        const char* exported;
        const char* start;
    } cases[] = {
        {"first export of a score from a file", "/scores/song.gp5", "", "/scores"},
        {"an export of another score was made", "/scores/song.gp5", "/other/piece.gp5", "/scores"},
        {"this score was exported already", "/scores/song.gp5", "/scores/song.gp5", "/music/exports"},
        {"a new score without a file", "", "", "/music/exports"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::exportFiles::startFolder(folder, QLatin1String(c.score), QLatin1String(c.exported)),
                  QLatin1String(c.start))
            << c.name;
}
