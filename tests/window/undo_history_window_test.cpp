// The undo history through the window on a real score, canon.gp5 (nine tracks): steps that remove tracks or bars
// or transpose every track are priced at what they keep, so a handful of them, or twenty bar deletions, stay in the
// default budget and Undo takes every one back; where the budget does make the oldest steps go, the status bar says
// so once, and the undo figure says so until another score is opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

#include "editing/undo_window_state.h"
#include "formats/gp/gp5_save.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/exported_midi.h"
#include "tests/common/whole_bar.h"
#include "tests/view/same_layout.h"
#include "tests/window/event_settling.h"
#include "tests/window/quiet_window.h"
#include "tests/window/transpose_script.h"
#include "view/score_page.h"
#include "window/files/score_files.h"
#include "window/main_window.h"
#include "window/status/status_message.h"

namespace {

using tesk::Json;

struct UndoHistoryWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    void open()
    {
        window = tesk::testing::quietWindow(settingsPath(), messages);
        window->installScore(tesk::scoreFiles::loadScore(corpusFolder() + QStringLiteral("/gp5/canon.gp5")), true);
        ASSERT_EQ(window->score->tracks.size(), 9u);
    }

    void removeFirstTrack()
    {
        window->scorePage->currentTrack = 0;
        window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Remove Track"));
    }

    // Undo, as the user gives it, until the action greys out; how many steps it took back.
    int undoAll()
    {
        int undone = 0;
        QAction* undo = window->actions.value(QStringLiteral("Edit_Undo"));
        while (undo->isEnabled() && undone < 100) {
            window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
            ++undone;
        }
        return undone;
    }
};

TEST_F(UndoHistoryWindow, FourRemovedTracksAllComeBack)
{
    open();
    const Json before = window->score->document;
    for (int removal = 0; removal < 4; ++removal)
        removeFirstTrack();
    ASSERT_EQ(window->score->tracks.size(), 5u);
    EXPECT_EQ(undoAll(), 4);
    ASSERT_EQ(window->score->tracks.size(), 9u);
    EXPECT_EQ(window->score->document["song"]["tracks"][0]["name"], "Guitar Player");
    EXPECT_EQ(window->score->document, before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(UndoHistoryWindow, FourTranspositionsOfEveryTrackAreAllUndone)
{
    open();
    const Json before = window->score->document;
    window->modalRunner.setScript(tesk::testing::transposeEveryTrack(1));
    for (int run = 0; run < 4; ++run)
        window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    window->modalRunner.setScript({});
    ASSERT_EQ(window->undoStack.entries.size(), 4u);
    EXPECT_LT(window->undoStack.totalCost, window->undoStack.costLimit / 2);
    EXPECT_EQ(undoAll(), 4);
    EXPECT_EQ(window->score->document, before);
}

// The score as the other parts of the program take it: its .gp5 save and its MIDI export, each as file bytes.
QByteArray savedAndExported(const tesk::Score& score, const QTemporaryDir& folder)
{
    const QString saved = folder.filePath(QStringLiteral("saved.gp5"));
    const QString exported = folder.filePath(QStringLiteral("exported.mid"));
    tesk::gp::saveFile(score.document, saved, {}, nullptr);
    tesk::testing::exportEveryTrack(score, exported);
    QFile gp5(saved);
    QFile midi(exported);
    EXPECT_TRUE(gp5.open(QIODevice::ReadOnly) && midi.open(QIODevice::ReadOnly));
    return gp5.readAll() + "\n--\n" + midi.readAll();
}

// Bar ▸ Delete Bar twenty times with the cursor on bar 9: each deletion costs the history little more than the bar
// it takes out, so that the undo figure stays under 10 of its 256 MB and no step is dropped. The page after the
// first stands as a page laid out afresh over the score, whose compiled bars are those of a score built afresh.
// Twenty undos give back the 224 bars, the document byte for byte, its .gp5 save and its MIDI export, and twenty
// redos the twenty deletions.
TEST_F(UndoHistoryWindow, TwentyBarsDeletedOneAfterAnotherAllComeBack)
{
    open();
    const std::string original = window->score->document.dump();
    const QByteArray originalFiles = savedAndExported(*window->score, folder);
    std::uint64_t wholeBars = 0;
    for (int deletion = 1; deletion <= 20; ++deletion) {
        window->scorePage->currentTrack = 0;
        window->scorePage->cursorBar = 8;
        window->scorePage->cursorBeat = 0;
        window->syncViewsToCursor(false);
        const std::uint64_t bar = tesk::testing::wholeBarFootprint(*window->score, 8);
        const std::uint64_t before = window->undoStack.totalCost;
        window->dispatch(QStringLiteral("Bar_Delete"), QStringLiteral("Delete Bar"));
        ASSERT_EQ(window->score->barCount, 224 - deletion);
        EXPECT_LE(window->undoStack.totalCost - before, 2 * bar) << "deletion " << deletion;
        wholeBars += bar;
        if (deletion == 1) {
            const tesk::Score fresh{Json(window->score->document)};
            for (std::size_t t = 0; t < fresh.tracks.size(); ++t)
                EXPECT_TRUE(window->score->tracks[t].measures == fresh.tracks[t].measures) << "track " << t + 1;
            ASSERT_NO_FATAL_FAILURE(tesk::testing::expectLaidOutAfresh(*window->scorePage, "bar 9 deleted"));
        }
    }
    const std::string deleted = window->score->document.dump();
    ASSERT_EQ(window->undoStack.entries.size(), 20u);
    EXPECT_EQ(window->undoStack.droppedSteps(), 0);
    EXPECT_LE(window->undoStack.totalCost, 2 * wholeBars);
    const auto* figure = window->statusBar()->findChild<QLabel*>(QStringLiteral("UndoMemory"));
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Undo: [0-9]\\.[0-9] / 256 MB$")).match(figure->text()).hasMatch())
        << "far under the budget: " << figure->text().toStdString();
    EXPECT_EQ(undoAll(), 20);
    EXPECT_EQ(window->score->barCount, 224);
    EXPECT_TRUE(window->score->document.dump() == original) << "undo gives the document back byte for byte";
    EXPECT_TRUE(savedAndExported(*window->score, folder) == originalFiles) << "the .gp5 save and the MIDI export";
    ASSERT_NO_FATAL_FAILURE(tesk::testing::expectLaidOutAfresh(*window->scorePage, "twenty deletions undone"));
    for (int step = 0; step < 20; ++step)
        window->dispatch(QStringLiteral("Edit_Redo"), QStringLiteral("Redo"));
    EXPECT_TRUE(window->score->document.dump() == deleted) << "redo gives the twenty deletions back";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(UndoHistoryWindow, TheStatusBarSaysOnceThatTheOldestStepsWent)
{
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Editor/UndoCacheMiB"), 1);
    open();
    const QString shortened = QStringLiteral("Undo history shortened to fit the undo memory limit");
    EXPECT_EQ(tesk::editing::undoHistoryShortenedText(), shortened);
    // Each of canon's tracks with its compiled bars is more than a megabyte, and the history always keeps its two
    // newest steps, so the third removal drops the first.
    removeFirstTrack();
    removeFirstTrack();
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
    removeFirstTrack();
    EXPECT_EQ(window->undoStack.entries.size(), 2u);
    EXPECT_EQ(window->statusBar()->currentMessage(), shortened);
    // Read whole beside the fields of canon on a 1366 pixel laptop.
    window->resize(1366, 740);
    window->show();
    tesk::testing::pumpEventsFor(100);
    const auto* message = window->statusBar()->findChild<StatusMessage*>(QStringLiteral("StatusMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->shownText(), shortened);
    window->statusBar()->clearMessage();
    removeFirstTrack();
    EXPECT_EQ(window->undoStack.entries.size(), 2u);
    EXPECT_EQ(window->statusBar()->currentMessage(), QString()) << "said once";
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(window->score->tracks.size(), 7u);
}

// Tools ▸ Transpose +1 on canon's first track, four times, with an undo memory of 12 MB: each transposition of that
// track keeps a little over 5 MB, so the third and the fourth each drop the oldest step. Undo then stops two
// semitones up, and the undo figure says that the history no longer reaches back to the opened score, and its tool
// tip how many steps went, after the one-time message is gone and after a save; opening the score again clears it.
TEST_F(UndoHistoryWindow, TheUndoFigureSaysTheOldestStepsWentUntilAnotherScoreIsOpened)
{
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Editor/UndoCacheMiB"), 12);
    const QString copy = folder.filePath(QStringLiteral("canon.gp5"));
    ASSERT_TRUE(QFile::copy(corpusFolder() + QStringLiteral("/gp5/canon.gp5"), copy)) << "canon.gp5 not found";
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    window = tesk::testing::quietWindow(settingsPath(), messages);
    window->resize(1366, 740);
    window->show();
    const auto reopen = [&] {
        window->load(copy, false);
        return tesk::testing::pumpEventsUntil([&] { return !window->loading; }, 30000);
    };
    ASSERT_TRUE(reopen());
    const auto* figure = window->statusBar()->findChild<QLabel*>(QStringLiteral("UndoMemory"));
    ASSERT_NE(figure, nullptr);
    const QString plainTip =
        "Estimated undo-history memory in use; the two most recent edits are retained even above the limit.";

    window->scorePage->currentTrack = 0;
    window->modalRunner.setScript(tesk::testing::transposeCurrentTrack(1));
    Json twoSemitonesUp;
    for (int run = 0; run < 4; ++run) {
        window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
        if (run == 1) {
            twoSemitonesUp = window->score->document;
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Undo: 10\\.[0-9] / 12 MB$")).match(figure->text()).hasMatch())
                << figure->text().toStdString();
            EXPECT_EQ(figure->toolTip().toStdString(), plainTip.toStdString());
        }
        if (run == 2) {
            EXPECT_EQ(window->statusBar()->currentMessage(), tesk::editing::undoHistoryShortenedText());
        }
    }
    window->modalRunner.setScript({});
    tesk::testing::pumpEventsFor(100);

    const QRegularExpression shortened(QStringLiteral("^Undo \\(shortened\\): 10\\.[0-9] / 12 MB$"));
    const QString droppedTip = plainTip + "\nThe 2 oldest steps were dropped to stay within the limit, so Undo can no "
                                          "longer take the score all the way back.";
    EXPECT_TRUE(shortened.match(figure->text()).hasMatch()) << figure->text().toStdString();
    EXPECT_EQ(figure->toolTip().toStdString(), droppedTip.toStdString());
    // Read whole at the right of the status bar of a 1366 pixel laptop, beside canon's fields.
    EXPECT_TRUE(figure->isVisible());
    EXPECT_GE(figure->width(), figure->sizeHint().width());
    EXPECT_LE(figure->mapTo(window->statusBar(), QPoint(figure->width(), 0)).x(), window->statusBar()->width());

    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(window->score->document, twoSemitonesUp) << "Undo reaches back only to the oldest step kept";
    EXPECT_TRUE(shortened.match(figure->text()).hasMatch()) << figure->text().toStdString();
    EXPECT_EQ(figure->toolTip().toStdString(), droppedTip.toStdString());

    // A save marks the score as saved; the history still lacks its oldest steps.
    QAction* save = window->actions.value(QStringLiteral("File_Save"));
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    ASSERT_TRUE(tesk::testing::pumpEventsUntil([&] { return !window->saving; }, 30000));
    EXPECT_EQ(window->undoStack.index, window->undoStack.cleanIndex) << messages.join(" | ").toStdString();
    EXPECT_TRUE(shortened.match(figure->text()).hasMatch()) << figure->text().toStdString();
    EXPECT_EQ(figure->toolTip().toStdString(), droppedTip.toStdString());

    ASSERT_TRUE(reopen());
    EXPECT_FALSE(figure->isVisible()) << figure->text().toStdString();
    window->scorePage->currentTrack = 0;
    window->modalRunner.setScript(tesk::testing::transposeCurrentTrack(1));
    window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    window->modalRunner.setScript({});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Undo: 5\\.[0-9] / 12 MB$")).match(figure->text()).hasMatch())
        << figure->text().toStdString();
    EXPECT_EQ(figure->toolTip().toStdString(), plainTip.toStdString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

}
