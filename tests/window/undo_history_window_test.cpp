// The undo history through the window on a real score, canon.gp5 (nine tracks): steps that remove tracks or
// transpose every track are priced at what they keep, so a handful of them stays in the default budget and Undo
// takes every one back; where the budget does make the oldest steps go, the status bar says so once.
#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

#include "editing/undo_window_state.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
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

}
