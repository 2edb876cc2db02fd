/*
 * Drives a main window through opening and saving scores, with its dialogs replaced by callbacks
 * that record the call and answer at once. Loads and saves go on after the call that starts them,
 * so a test runs the event loop until the window's loading or saving flag falls and then looks at
 * the score, path, status line and recorded warnings. The settings file lives in the fixture's
 * temporary folder, so a test that needs a remembered score writes it there before making the
 * window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdlib>
#include <memory>

#include "formats/gp/gpif_test_score.h"
#include "model/score.h"
#include "tests/window/window_test_app.h"
#include "window/main_window.h"
#include "tests/common/corpus_folder.h"

namespace {

// The window's callbacks capture this fixture, so a window must not outlive it; the tests keep
// theirs in local variables, which are destroyed first.
struct ScoreOpening : ::testing::Test {
    QTemporaryDir folder;
    // Information, warnings and save failures share this list in the order they came. After the
    // title, ": " marks information and "! " a warning.
    QStringList warnings;
    QStringList chooserCalls;
    // What the chooser returns; left empty, it stands for a cancelled dialog.
    QString chosen;

    std::unique_ptr<MainWindow> makeWindow()
    {
        // Qt needs an application object before the first widget is created, so this comes before
        // the window.
        tesk::testing::windowApplication();
        auto window = std::make_unique<MainWindow>(folder.filePath(QStringLiteral("TeskRivare.ini")),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        window->systemDark = [] { return false; };
        window->showInformation = [this](const QString& title, const QString& text) { warnings << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { warnings << title + "! " + text; };
        // Unsaved changes are discarded unasked, so they do not hold up a test's command.
        window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        window->chooseScoreFile = [this](bool save, const QString& suggested) {
            chooserCalls << QStringLiteral("%1 %2").arg(save ? "save" : "open", suggested);
            return chosen;
        };
        // The three values are joined so that one string comparison checks them all: an empty
        // detail with offer 0 ends in "||0".
        window->askSaveFailure = [this](const QString& message, const QString& detail, tesk::scoreFiles::SaveFailureOffer offer) {
            warnings << QStringLiteral("Save failed! %1|%2|%3").arg(message, detail).arg(int(offer));
            return false;
        };
        return window;
    }

    // Handles pending events in rounds of at most 20 ms until the saving flag falls, and gives up
    // after 30 seconds. It returns the flag and not the state of the deadline, so a save that ends
    // in the last round still counts.
    static bool waitUntilSaved(MainWindow& window)
    {
        const QDeadlineTimer deadline(30000);
        while (window.saving && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !window.saving;
    }

    // True means only that loading has ended, not that it succeeded: a damaged file ends the same
    // way, so callers look at the warnings too.
    static bool waitUntilLoaded(MainWindow& window)
    {
        const QDeadlineTimer deadline(30000);
        while (window.loading && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !window.loading;
    }

    // Returns an empty string when the file is absent, which leaves the choice to the caller: one
    // test fails with a hint, another falls back on a damaged file.
    QString corpusFile(const char* relative) const
    {
        const QString path = corpusFolder() + QLatin1Char('/') + QLatin1String(relative);
        return QFile::exists(path) ? path : QString();
    }

    // With a score suffix in the name, the file gets past the suffix check and fails only when its
    // content is read.
    QString damagedFile(const char* name)
    {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("\x18<b>not</b> a score");
        return path;
    }
};

TEST_F(ScoreOpening, FileOpenLoadsTheChosenCorpusScoreInTheBackground)
{
    chosen = corpusFile("gp5/strings.gp5");
    ASSERT_FALSE(chosen.isEmpty()) << "corpus file gp5/strings.gp5 not found; set TESK_CORPUS";
    auto window = makeWindow();
    // Kept to tell afterwards, by identity, whether the window holds another score.
    const auto blank = window->score;
    window->dispatch(QStringLiteral("File_Open"), QStringLiteral("&Open..."));
    // The entry ends in a space because opening suggests no file name.
    EXPECT_EQ(chooserCalls, QStringList{QStringLiteral("open ")});
    // No events have been processed by the test since the dispatch, so the flag and the message
    // are those of a load still under way.
    EXPECT_TRUE(window->loading);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Loading score"));
    ASSERT_TRUE(waitUntilLoaded(*window));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_NE(window->score, nullptr);
    EXPECT_NE(window->score, blank);
    EXPECT_FALSE(window->score->tracks.empty());
    // The current path is made absolute, while loadingPath keeps the text that was passed in.
    EXPECT_EQ(window->currentPath, QFileInfo(chosen).absoluteFilePath());
    EXPECT_EQ(window->loadingPath, chosen);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    const QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Files/LastFolder")).toString(), QFileInfo(chosen).absolutePath());
}

// A version 7 file whose guitar plays a D below its low E in bar 1, and changes the tempo in bar 2, where no note
// follows: its two notices show in the status line for a while, and stay readable in a panel until another score
// replaces it.
TEST_F(ScoreOpening, ImportNoticesStayReadableWhileTheScoreIsOpen)
{
    tesk::gp::test::GpifScoreText score;
    // Bar counts from 0 here, so 1 is the bar the notice calls 2.
    score.masterTrack = "<Tracks>0</Tracks><Automations><Automation><Type>Tempo</Type><Bar>1</Bar>"
                        "<Position>0</Position><Value>90</Value></Automation></Automations>";
    score.masterBars = "<MasterBar><Bars>0</Bars></MasterBar><MasterBar><Bars>1</Bars></MasterBar>";
    // The -1 leaves the second bar without a voice, so no note can follow the tempo change.
    score.bars = "<Bar id=\"0\"><Voices>0</Voices></Bar><Bar id=\"1\"><Voices>-1</Voices></Bar>";
    // MIDI 38 is D2, two semitones below the low E2 at 40, which is why the string has to be
    // lowered.
    score.notes = "<Note id=\"0\"><Properties><Property name=\"Midi\"><Number>38</Number></Property></Properties></Note>";
    const QString path = folder.filePath(QStringLiteral("Low D.gp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tesk::gp::test::archiveOf(score.xml()));
    file.close();
    const QString lowered = QStringLiteral("String 6 of track 1 (\"Guitar\") was lowered from E2 to D2 for notes below "
                                           "the tuning the file gives it (bar\u00A01).");
    const QString tempo = QStringLiteral("Tempo changes with no note after them were left out (bar\u00A02).");

    auto window = makeWindow();
    window->load(path, false);
    ASSERT_TRUE(waitUntilLoaded(*window));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(window->statusBar()->currentMessage(), lowered + QLatin1Char(' ') + tempo);
    const auto* line = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusMessage"));
    ASSERT_NE(line, nullptr);
    // What the tool tips show, as the user reads them (a document's plain text turns no-break spaces into spaces).
    const auto shown = [](const QString& toolTip) {
        QTextDocument document;
        document.setHtml(toolTip);
        return document.toPlainText();
    };
    EXPECT_EQ(shown(line->toolTip()), QString(lowered + QLatin1Char(' ') + tempo).replace(QChar::Nbsp, u' '));

    // The line is gone after its time; the panel still counts the notices and shows them all.
    window->statusBar()->clearMessage();
    auto* panel = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusImportNotices"));
    ASSERT_NE(panel, nullptr);
    // isVisibleTo asks about the panel relative to its window, so the window need not be on the
    // screen.
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_EQ(panel->text(), QStringLiteral("2 notes on opening"));
    // The same notices are joined differently in each place: a space in the status line, a line
    // break in this tool tip and an empty line in the message box.
    EXPECT_EQ(shown(panel->toolTip()), QString(lowered + QStringLiteral("\n") + tempo).replace(QChar::Nbsp, u' '));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the message is already recorded when the next check runs.
    // Comparing the whole list also shows that one click gives one message.
    QCoreApplication::sendEvent(panel, &press);
    QCoreApplication::sendEvent(panel, &release);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Notes on opening: ") + lowered + QStringLiteral("\n\n") + tempo});

    // The new score has no import notices, so the panel must go with the score it belonged to.
    window->dispatch(QStringLiteral("File_New"), QStringLiteral("&New"));
    EXPECT_FALSE(panel->isVisibleTo(window.get()));
}

TEST_F(ScoreOpening, ACancelledChooserOpensNothing)
{
    auto window = makeWindow();
    const auto blank = window->score;
    // Nothing was put in chosen, so the chooser is asked once and returns an empty path.
    window->dispatch(QStringLiteral("File_Open"), QStringLiteral("&Open..."));
    EXPECT_EQ(chooserCalls.size(), 1);
    EXPECT_FALSE(window->loading);
    EXPECT_EQ(window->score, blank);
}

TEST_F(ScoreOpening, ADamagedFileShowsScoreErrorAndKeepsThePreviousScore)
{
    auto window = makeWindow();
    const auto blank = window->score;
    window->load(damagedFile("damaged.gp5"), false);
    ASSERT_TRUE(waitUntilLoaded(*window));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Score error! "))) << warnings.first().toStdString();
    EXPECT_EQ(window->score, blank);
    // A failed load must not leave its path behind, or the blank score would pass for the damaged
    // file.
    EXPECT_TRUE(window->currentPath.isEmpty());
    // The play action may not exist; if it does, a failed load must leave it enabled.
    EXPECT_TRUE(window->interface.playAction == nullptr || window->interface.playAction->isEnabled());
}

TEST_F(ScoreOpening, AnUnknownSuffixIsRefusedBeforeAnythingStarts)
{
    auto window = makeWindow();
    // The file is never created, so getting the suffix message shows that the name is judged
    // first. The refusal comes within the call, without waiting for events.
    window->load(folder.filePath(QStringLiteral("song.mid")), true);
    EXPECT_FALSE(window->loading);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Open score! Open a Rivare Pro 3, 4, 5, 6, 7 or 8 score.")});
}

TEST_F(ScoreOpening, ASecondOpenWhileLoadingIsIgnored)
{
    auto window = makeWindow();
    // The flag is set by hand to play a running load. The .mid path would give a suffix warning if
    // it were looked at, so an empty list shows that the loading check comes first.
    window->loading = true;
    window->load(folder.filePath(QStringLiteral("song.mid")), true);
    EXPECT_TRUE(warnings.isEmpty());
    // No load is really running, so the flag is put back before the window is destroyed.
    window->loading = false;
}

TEST_F(ScoreOpening, DestroyingTheWindowDuringALoadWaitsAndInstallsNothing)
{
    const QString path = corpusFile("gp5/strings.gp5");
    auto window = makeWindow();
    // Either file will do, since only a load in progress matters; without the corpus the test
    // still runs.
    window->load(path.isEmpty() ? damagedFile("damaged.gp5") : path, false);
    EXPECT_TRUE(window->loading);
    window.reset();
    // Gives anything still queued by the load a chance to arrive after the window is gone. With
    // the damaged file, a late result would show up as a warning.
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(ScoreOpening, SavingANewScoreAsksForANameAddsGp5AndTheFileOpensAgain)
{
    chosen = folder.filePath(QStringLiteral("mine"));
    auto window = makeWindow();
    window->dispatch(QStringLiteral("File_SaveAs"), QStringLiteral("Save &As..."));
    EXPECT_EQ(chooserCalls, QStringList{QStringLiteral("save Untitled.gp5")});
    ASSERT_TRUE(waitUntilSaved(*window));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // The chooser returned "mine" without a suffix, so the file to expect is "mine.gp5".
    const QString saved = QFileInfo(chosen + QStringLiteral(".gp5")).absoluteFilePath();
    EXPECT_EQ(window->currentPath, saved);
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("GP5 saved: ") + QDir::toNativeSeparators(saved));
    // Equal indexes mean the undo stack stands at its saved position, so the score has no unsaved
    // changes.
    EXPECT_EQ(window->undoStack.cleanIndex, window->undoStack.index);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string sha = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    // The document must carry the hash of the bytes now on disk. The empty default turns a missing
    // entry into a failed comparison instead of an exception.
    EXPECT_EQ(window->score->document.value("sourceSha256", std::string()), sha);

    // A second save goes to the same file without asking.
    window->saveScore(false);
    ASSERT_TRUE(waitUntilSaved(*window));
    EXPECT_EQ(chooserCalls.size(), 1);

    window->load(saved, false);
    ASSERT_TRUE(waitUntilLoaded(*window));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(window->currentPath, saved);
}

TEST_F(ScoreOpening, SavingToAnotherSuffixFailsAndLeavesTheWindowIdle)
{
    auto window = makeWindow();
    bool continued = false;
    // Plays an action parked until the save is done. A failed save must drop it without running
    // it, so both the function and the flag are checked.
    window->afterSave = [&continued] { continued = true; };
    window->saveTo(folder.filePath(QStringLiteral("song.txt")));
    EXPECT_FALSE(window->saving);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Save failed! Scores can only be saved as .gp5 files||0")});
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("GP5 save failed"));
    EXPECT_FALSE(window->afterSave);
    EXPECT_FALSE(continued);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("song.txt"))));
}

TEST_F(ScoreOpening, AMissingLastScoreLeavesTheBlankScoreWithANotice)
{
    {
        QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Startup/ReopenLastFile"), true);
        settings.setValue(QStringLiteral("Startup/LastFile"), folder.filePath(QStringLiteral("gone.gp5")));
    }
    auto window = makeWindow();
    ASSERT_TRUE(window->preferences.reopenLastFile);
    const auto blank = window->score;
    // The remembered file is tried once events run, after the constructor has returned, so the
    // blank score could be noted first.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->loading);
    EXPECT_EQ(window->score, blank);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Last score is unavailable; starting with a blank score."));
}

TEST_F(ScoreOpening, AScoreAskedForBeforeTheLastScoreReopensWins)
{
    const QString wanted = damagedFile("wanted.gp5");
    {
        QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Startup/ReopenLastFile"), true);
        // Both files are damaged on purpose: each one loaded would add a warning, so a single
        // warning proves a single load.
        settings.setValue(QStringLiteral("Startup/LastFile"), damagedFile("last.gp5"));
    }
    auto window = makeWindow();
    window->load(wanted, true);
    ASSERT_TRUE(waitUntilLoaded(*window));
    // One more round gives the postponed reopening its chance to start, which it must not take;
    // loadingPath then tells which file was loaded.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->loading);
    EXPECT_EQ(window->loadingPath, wanted);
    EXPECT_EQ(warnings.size(), 1);
}

}
