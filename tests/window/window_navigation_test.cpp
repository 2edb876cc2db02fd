/*
 * Drives a whole window through its commands and checks where the cursor, the selection and the
 * recent scores end up. Each test starts from the same short score in a window with its own
 * settings file, and sends commands through the window's actions or its navigation methods. The
 * saving flag and the page's playback tick are set by hand to put the window into a busy state
 * without a real save or playback.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;

// Three bars of four quarters on a six-string track, a marker on bar 2, and a second track of four strings.
std::shared_ptr<tesk::Score> threeBars()
{
    ScoreBuilder builder;
    // The second track is added first and the builder then turns back to track 0, so that the
    // beats below go to the six-string track.
    builder.track(4).onTrack(0);
    for (int bar = 0; bar < 3; ++bar)
        builder.bar().beats(4, beat(duration(4), {note(1, bar)}));
    // Bars count from 0 here, so this is the third and last one, where the marker commands below
    // must land.
    builder.song()["measureHeaders"][2]["marker"] = kind("Marker");
    return std::make_shared<tesk::Score>(builder.document());
}

// As the dialogs are replaced by hooks that write to notices, a test neither blocks nor misses a
// message. The hooks capture the fixture, so the window has to go before it does.
struct WindowNavigation : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    std::unique_ptr<MainWindow> makeWindow()
    {
        tesk::testing::windowApplication();
        auto window = std::make_unique<MainWindow>(settingsPath(),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        window->systemDark = [] { return false; };
        window->showInformation = [this](const QString& title, const QString& text) { notices << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { notices << title + "! " + text; };
        window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        window->askSaveFailure = [this](const QString& message, const QString&, tesk::scoreFiles::SaveFailureOffer) {
            notices << QStringLiteral("Save failed! ") + message;
            // Turns down whatever the failure dialog offers, so a failed save ends there and shows
            // up in notices.
            return false;
        };
        window->installScore(threeBars(), true);
        return window;
    }

    // The assertion returns only from this helper: a missing action marks the test as failed, but
    // the test itself goes on.
    static void trigger(MainWindow& window, const char* id)
    {
        QAction* action = window.actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    // An id without an action counts as disabled, so a false answer alone does not show that the
    // action exists.
    static bool enabled(MainWindow& window, const char* id)
    {
        const QAction* action = window.actions.value(QLatin1String(id));
        return action != nullptr && action->isEnabled();
    }
};

TEST_F(WindowNavigation, CommandsMoveTheCursor)
{
    auto window = makeWindow();
    ScorePage& page = *window->scorePage;
    struct Step {
        const char* id;
        int track;
        int bar;
        int beat;
    };
    // Each row holds the place expected after its command, and each command starts from where the
    // row before left the cursor, so the order matters. Repeated rows check the ends: a second
    // Bar_Next on the last bar stays there. Track_GoTo2 counts from 1 and lands on track 1, while
    // Track_GoTo0 leaves the cursor alone.
    const Step steps[] = {
        {"Navigate_FileEnd", 0, 2, 3},   {"Bar_Previous", 0, 1, 0},    {"Navigate_BarEnd", 0, 1, 3},
        {"Navigate_BarStart", 0, 1, 0},  {"Bar_Next", 0, 2, 0},        {"Bar_Next", 0, 2, 0},
        {"Bar_First", 0, 0, 0},          {"Marker_Next", 0, 2, 0},     {"Marker_Next", 0, 2, 0},
        {"Marker_Previous", 0, 2, 0},    {"Bar_Last", 0, 2, 0},        {"Track_Next", 1, 2, 0},
        {"Track_Next", 1, 2, 0},         {"Track_First", 0, 2, 0},     {"Track_GoTo2", 1, 2, 0},
        {"Track_GoTo0", 1, 2, 0},        {"Track_Previous", 0, 2, 0},  {"Navigate_FileStart", 0, 0, 0},
    };
    for (const Step& step : steps) {
        // The numbered track ids come from the keyboard, not from actions of their own.
        if (window->actions.contains(QLatin1String(step.id)))
            trigger(*window, step.id);
        else
            EXPECT_TRUE(window->navigationCommand(QLatin1String(step.id))) << step.id;
        EXPECT_EQ(page.currentTrack, step.track) << step.id;
        EXPECT_EQ(page.cursorBar, step.bar) << step.id;
        EXPECT_EQ(page.cursorBeat, step.beat) << step.id;
    }
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

// The track moves are offered only where they lead to another track: on the first track neither First nor
// Previous, on the last neither Next nor Last, and none of them with a single track.
TEST_F(WindowNavigation, TrackMovesAreOfferedOnlyWhereTheyLeadToAnotherTrack)
{
    auto window = makeWindow();
    // One sign for each command, in the order First, Previous, Next, Last. "--++" thus means that
    // only Next and Last are offered.
    const auto offered = [&window] {
        QString states;
        for (const char* id : {"Track_First", "Track_Previous", "Track_Next", "Track_Last"})
            states += enabled(*window, id) ? QLatin1Char('+') : QLatin1Char('-');
        return states;
    };
    window->refreshActionStates();
    EXPECT_EQ(offered(), QStringLiteral("--++")) << "on the first of two tracks";
    // No refresh is called after this or after selectTrack below: changing the track has to update
    // the four states by itself.
    trigger(*window, "Track_Next");
    EXPECT_EQ(window->scorePage->currentTrack, 1);
    EXPECT_EQ(offered(), QStringLiteral("++--")) << "on the last of two tracks";
    // A track chosen another way (the track list selects it directly) updates them as well.
    window->selectTrack(0);
    EXPECT_EQ(offered(), QStringLiteral("--++"));

    ScoreBuilder single;
    single.bar().beats(4, beat(duration(4), {note(1, 0)}));
    window->installScore(std::make_shared<tesk::Score>(single.document()), true);
    window->refreshActionStates();
    EXPECT_EQ(offered(), QStringLiteral("----")) << "a single track";
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowNavigation, SelectingExtendsAndAPlainMoveClears)
{
    auto window = makeWindow();
    ScorePage& page = *window->scorePage;
    page.cursorBeat = 1;
    // A first fret digit still waiting for a second one must be dropped by navigation, which sets
    // it to -1.
    window->pendingFretDigit = 4;
    trigger(*window, "Navigate_SelectBarEnd");
    EXPECT_TRUE(page.selectionActive);
    // A point is a bar and a tick. The song starts at tick 960 and a quarter lasts 960, so beat 1
    // of bar 0 lies at 960 + 960 = 1920.
    EXPECT_EQ(page.selectionAnchor, (SelectionPoint{0, 960 + 960}));
    EXPECT_EQ(page.selectionOrigin, page.selectionAnchor);
    EXPECT_EQ(window->pendingFretDigit, -1);
    trigger(*window, "Navigate_SelectFileEnd");
    EXPECT_EQ(page.selectionAnchor, (SelectionPoint{0, 960 + 960}));
    // A bar of four quarters is 3840 ticks. Three bars end at 960 + 3 * 3840 = 12480, and the
    // selection takes the last tick before that, 12479, while the anchor stays where it was.
    EXPECT_EQ(page.selectionEnd, (SelectionPoint{2, 960 + 3 * 3840 - 1}));
    trigger(*window, "Bar_Previous");
    EXPECT_FALSE(page.selectionActive);
}

TEST_F(WindowNavigation, NavigationWaitsWhileSavingOrPlaying)
{
    auto window = makeWindow();
    ScorePage& page = *window->scorePage;
    window->saving = true;
    window->navigate(QStringLiteral("Navigate_FileEnd"));
    EXPECT_EQ(page.cursorBar, 0);
    window->saving = false;
    // A tick other than -1 means that the page shows a playhead. Saving is switched off first, so
    // that only playback can hold the cursor back.
    page.playbackTick = 960;
    window->navigate(QStringLiteral("Navigate_FileEnd"));
    EXPECT_EQ(page.cursorBar, 0) << "the page shows a playhead";
    page.playbackTick = -1;
    window->navigate(QStringLiteral("Navigate_FileEnd"));
    EXPECT_EQ(page.cursorBar, 2);
}

TEST_F(WindowNavigation, ATrackWithFewerStringsTakesTheCursorToItsLastString)
{
    auto window = makeWindow();
    ScorePage& page = *window->scorePage;
    // String 6 does not exist on the four-string track, so the cursor must come down to string 4.
    // The beat also returns to 0.
    page.cursorString = 6;
    page.cursorBeat = 2;
    page.multitrack = true;
    page.excludedTracks = {1};
    window->selectTrack(1);
    EXPECT_EQ(page.currentTrack, 1);
    EXPECT_EQ(page.cursorString, 4);
    EXPECT_EQ(page.cursorBeat, 0);
    EXPECT_TRUE(page.excludedTracks.empty()) << "an excluded track is shown again";
    window->selectTrack(2);
    window->selectTrack(-1);
    EXPECT_EQ(page.currentTrack, 1) << "tracks the score does not have are ignored";
}

TEST_F(WindowNavigation, EditingControlsFollowSavingAndPlayback)
{
    auto window = makeWindow();
    ScorePage& page = *window->scorePage;
    window->refreshActionStates();
    EXPECT_TRUE(enabled(*window, "Note_Tie"));
    EXPECT_TRUE(enabled(*window, "Tempo_StartingTempo"));
    EXPECT_FALSE(enabled(*window, "Edit_Undo"));

    // Saving blocks the commands that change the score, while a view command stays available.
    window->saving = true;
    window->refreshActionStates();
    EXPECT_FALSE(enabled(*window, "Note_Tie"));
    EXPECT_FALSE(enabled(*window, "Tempo_StartingTempo"));
    EXPECT_TRUE(enabled(*window, "View_Multitrack"));
    window->saving = false;

    QAction* palmMute = window->actions.value(QStringLiteral("NoteEffect_PalmMute"));
    ASSERT_NE(palmMute, nullptr);
    // Qt ignores setChecked on an action that is not checkable, so this has to come first.
    palmMute->setCheckable(true);
    palmMute->setChecked(true);
    page.playbackTick = 960;
    window->refreshActionStates();
    EXPECT_FALSE(enabled(*window, "Note_Tie"));
    // Playback is less strict than saving: the note commands are blocked, but the starting tempo
    // can still be changed.
    EXPECT_TRUE(enabled(*window, "Tempo_StartingTempo"));
    EXPECT_FALSE(palmMute->isChecked()) << "playback clears the check marks of disabled controls";
    page.playbackTick = -1;
    window->refreshActionStates();
    EXPECT_TRUE(enabled(*window, "Note_Tie"));
}

TEST_F(WindowNavigation, SavedScoresAreRememberedAndListedInTheMenu)
{
    auto window = makeWindow();
    window->newScore();
    const QString target = folder.filePath(QStringLiteral("Rock & Roll.gp5"));
    window->saveTo(target);
    // The save finishes while events are processed, so the loop keeps them running until the flag
    // drops. The limit of 30 seconds turns a save that hangs into a failed assertion.
    const QDeadlineTimer deadline(30000);
    while (window->saving && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(window->saving);
    ASSERT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    const QString clean = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    EXPECT_EQ(window->recentScores(), QStringList{clean});
    EXPECT_EQ(window->preferences.lastFile, window->currentPath);
    EXPECT_EQ(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Startup/LastFile")).toString(),
              window->currentPath);

    auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("OpenRecentFileMenu"));
    ASSERT_NE(menu, nullptr);
    window->rebuildRecentMenu(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    // A single ampersand in a menu text marks the shortcut letter, so the one in the file name is
    // doubled to be shown as itself.
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Rock && Roll.gp5"));
    EXPECT_EQ(menu->actions().front()->toolTip(), QDir::toNativeSeparators(clean));
}

TEST_F(WindowNavigation, AMissingRecentScoreIsReportedAndStaysListed)
{
    const QString gone = folder.filePath(QStringLiteral("gone.gp5"));
    // Written before the window exists, so the missing score is already listed when it starts.
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Files/RecentScores"), QStringList{gone});
    auto window = makeWindow();
    window->openRecentScore(gone);
    EXPECT_EQ(notices, QStringList{QStringLiteral("Open recent score! The score is no longer available:\n")
                                   + QDir::toNativeSeparators(gone)});
    EXPECT_EQ(window->recentScores(), QStringList{gone});
    EXPECT_FALSE(window->loading);

    // Emptied so that the second attempt is judged by its own messages alone.
    notices.clear();
    window->saving = true;
    window->openRecentScore(gone);
    EXPECT_TRUE(notices.isEmpty()) << "ignored while a save runs";
    window->saving = false;
}

}
