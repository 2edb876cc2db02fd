// Saving an opened score in the window when the file in its place is in the way: write-protected, gone, or saved
// by another window since. The edits are never lost: a refused save names the file and why and offers Save As.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

#include <sys/stat.h>

namespace {

using tesk::Json;
using tesk::scoreFiles::SaveFailureOffer;

// "gp5/strings.gp5" holds one chord, frets 1 to 6 from string 1 to string 6; its first note, on string 1, is the
// one the tests change.
constexpr int firstNoteString = 1;
constexpr int firstNoteFret = 1;
// The fret the tests put it on.
constexpr int editedFret = 5;

struct WindowSaving : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    QStringList refusals;          // "message|offer" of every "Save failed" box
    QStringList chooserAnswers;    // what the save dialog answers, in turn; cancelled when none is left
    QStringList chooserSuggested;
    bool takeOffer = false;

    std::unique_ptr<MainWindow> makeWindow(const QString& settingsName = QStringLiteral("TeskRivare.ini"))
    {
        auto window = tesk::testing::quietWindow(folder.filePath(settingsName), messages);
        window->chooseScoreFile = [this](bool, const QString& suggested) {
            chooserSuggested << suggested;
            return chooserAnswers.isEmpty() ? QString() : chooserAnswers.takeFirst();
        };
        window->askSaveFailure = [this](const QString& message, const QString&, SaveFailureOffer offer) {
            refusals << QStringLiteral("%1|%2").arg(message).arg(int(offer));
            return takeOffer;
        };
        return window;
    }

    // A scratch copy of the corpus score that the user may change.
    QString scratchScore(const QString& name) const
    {
        const QString original = corpusFolder() + QStringLiteral("/gp5/strings.gp5");
        const QString copy = folder.filePath(name);
        if (!QFile::copy(original, copy))
            return QString();
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
        return QFileInfo(copy).absoluteFilePath();
    }

    static bool waitWhile(MainWindow& window, bool MainWindow::*busy)
    {
        return tesk::testing::pumpEventsUntil([&] { return !(window.*busy); }, 30000);
    }

    static bool open(MainWindow& window, const QString& path)
    {
        window.load(path, false);
        return waitWhile(window, &MainWindow::loading) && window.currentPath == path;
    }

    // Puts the first note on a fret, as one edit.
    static void setFirstFret(MainWindow& window, int fret)
    {
        Json document = window.score->document;
        Json& note = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0];
        ASSERT_EQ(note["string"], firstNoteString);
        note["value"] = fret;
        window.commitDocument(QStringLiteral("Fret"), document, MainWindow::Selection{0, 0, 0, 0, firstNoteString});
    }

    // The user presses the command's shortcut or menu entry; the save runs to its end.
    static void command(MainWindow& window, const char* id)
    {
        QCoreApplication::processEvents();
        QAction* action = window.actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        ASSERT_TRUE(waitWhile(window, &MainWindow::saving));
    }

    static int firstFretIn(const QString& path)
    {
        const Json document = tesk::gp::readFile(path);
        return document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["value"].get<int>();
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    static bool dirty(const MainWindow& window) { return window.undoStack.index != window.undoStack.cleanIndex; }

    // Texts as a failure shows them, one to a line.
    static std::string said(const QStringList& texts) { return texts.join(QLatin1Char('\n')).toStdString(); }
};

// "chmod 444" on the opened score, a changed fret, Ctrl+S: the save is refused as before the score's file stood
// write-protected, the file is left byte for byte and keeps its mode, whoever runs the program. Save As onto it is
// refused the same way, and Save As to another name, offered in the box, keeps the edit.
TEST_F(WindowSaving, AWriteProtectedScoreIsLeftByteForByteAndSaveAsKeepsTheEdit)
{
    const QString score = scratchScore(QStringLiteral("song.gp5"));
    ASSERT_FALSE(score.isEmpty()) << "corpus file gp5/strings.gp5 not found; set TESK_CORPUS";
    ASSERT_TRUE(QFile::setPermissions(score, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray asOpened = bytesOf(score);
    ASSERT_EQ(firstFretIn(score), firstNoteFret);
    auto window = makeWindow();
    ASSERT_TRUE(open(*window, score));
    setFirstFret(*window, editedFret);

    const QString refusal = QStringLiteral("Could not prepare GP5 save: Existing file \"%1\" is not writable: it is "
                                           "write-protected.\n\nSave As to another name keeps the edits made in this "
                                           "window.|%2")
                                .arg(QDir::toNativeSeparators(score))
                                .arg(int(SaveFailureOffer::SaveAs));
    command(*window, "File_Save");
    EXPECT_EQ(said(refusals), said({refusal}));
    EXPECT_EQ(said({window->statusBar()->currentMessage()}), "GP5 save failed");

    // Save As onto the same file, once the file dialog's "replace?" was answered Yes.
    chooserAnswers = QStringList{score};
    command(*window, "File_SaveAs");
    EXPECT_EQ(said(refusals), said({refusal, refusal}));
    EXPECT_EQ(bytesOf(score), asOpened);
    EXPECT_EQ(modeOf(score), mode_t(0444));
    EXPECT_EQ(said({window->currentPath}), said({score}));
    EXPECT_TRUE(dirty(*window));
    EXPECT_EQ(firstFretIn(score), firstNoteFret);

    // The box's Save As: the dialog suggests the score's name, the user gives another one.
    const QString copy = folder.filePath(QStringLiteral("song (mine).gp5"));
    chooserSuggested.clear();
    chooserAnswers = QStringList{copy};
    takeOffer = true;
    command(*window, "File_Save");
    EXPECT_EQ(refusals.size(), 3);
    EXPECT_EQ(said(chooserSuggested), "song.gp5");
    EXPECT_EQ(said({window->currentPath}), said({QFileInfo(copy).absoluteFilePath()}));
    EXPECT_FALSE(dirty(*window));
    EXPECT_EQ(firstFretIn(copy), editedFret);
    EXPECT_EQ(bytesOf(score), asOpened);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("song*")}, QDir::Files | QDir::Hidden | QDir::System),
              QStringList({QStringLiteral("song (mine).gp5"), QStringLiteral("song.gp5")}))
        << "no lock or temporary file is left";
}

// The opened score's file was deleted, or moved away, before the edit was saved: Save, or Save As to the same name,
// writes the score from what is open, under its name.
TEST_F(WindowSaving, AScoreWhoseFileIsGoneIsSavedUnderItsName)
{
    const struct {
        const char* name;
        void (*remove)(const QString& score);
        const char* command;
    } cases[] = {
        {"deleted, then Save", [](const QString& score) { QFile::remove(score); }, "File_Save"},
        {"moved away, then Save As to its name",
         [](const QString& score) { QFile::rename(score, score + QStringLiteral(".moved")); }, "File_SaveAs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString score = scratchScore(QStringLiteral("gone.gp5"));
        ASSERT_FALSE(score.isEmpty()) << "corpus file gp5/strings.gp5 not found; set TESK_CORPUS";
        auto window = makeWindow();
        ASSERT_TRUE(open(*window, score));
        setFirstFret(*window, editedFret);
        c.remove(score);
        ASSERT_FALSE(QFile::exists(score));
        chooserAnswers = QStringList{score};
        command(*window, c.command);
        EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
        EXPECT_EQ(said({window->statusBar()->currentMessage()}), said({QStringLiteral("GP5 saved: ") + QDir::toNativeSeparators(score)}));
        EXPECT_FALSE(dirty(*window));
        EXPECT_EQ(firstFretIn(score), editedFret);

        // The next save compares with the file just written, and finds it unchanged.
        setFirstFret(*window, firstNoteFret);
        command(*window, "File_Save");
        EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
        EXPECT_EQ(firstFretIn(score), firstNoteFret);
        QFile::remove(score + QStringLiteral(".moved"));
        QFile::remove(score);
        refusals.clear();
    }
}

// Two windows hold one score; the second saves its edit first. Save As onto the same file from the first, with
// "replace?" answered Yes, is still refused, and the box says that reopening would drop this window's edits while
// Save As to another name keeps them, and offers it.
TEST_F(WindowSaving, SaveAsOverAFileAnotherWindowSavedIsRefusedAndAnotherNameKeepsTheEdits)
{
    const QString score = scratchScore(QStringLiteral("shared.gp5"));
    ASSERT_FALSE(score.isEmpty()) << "corpus file gp5/strings.gp5 not found; set TESK_CORPUS";
    auto first = makeWindow();
    auto second = makeWindow(QStringLiteral("Second.ini"));
    ASSERT_TRUE(open(*first, score));
    ASSERT_TRUE(open(*second, score));
    setFirstFret(*second, 3);
    command(*second, "File_Save");
    ASSERT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
    const QByteArray secondsSave = bytesOf(score);

    setFirstFret(*first, editedFret);
    chooserAnswers = QStringList{score};
    command(*first, "File_SaveAs");
    EXPECT_EQ(said(refusals), said({QStringLiteral("The opened score changed on disk. Reopen it before saving.\n\n"
                                                   "Reopening the score would drop the edits made in this window; "
                                                   "Save As to another name keeps them.|%1")
                                        .arg(int(SaveFailureOffer::SaveAs))}));
    EXPECT_EQ(bytesOf(score), secondsSave);
    EXPECT_EQ(firstFretIn(score), 3);
    EXPECT_TRUE(dirty(*first));

    const QString mine = folder.filePath(QStringLiteral("shared (first window).gp5"));
    chooserAnswers = QStringList{score, mine};
    takeOffer = true;
    command(*first, "File_SaveAs");
    EXPECT_EQ(refusals.size(), 2);
    EXPECT_EQ(firstFretIn(mine), editedFret);
    EXPECT_EQ(said({first->currentPath}), said({QFileInfo(mine).absoluteFilePath()}));
    EXPECT_FALSE(dirty(*first));
    EXPECT_EQ(bytesOf(score), secondsSave);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}
