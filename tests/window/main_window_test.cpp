/*
 * Drives a real main window, and the start-up code around it, through construction, commands,
 * stored preferences and failures. The fixture gives each test its own settings folder and
 * replaces the window's dialogs with callbacks that record their text, so no test waits for a
 * user. Tests mostly trigger actions by id, then look at the window, the recorded notices or a
 * freshly opened settings file. Start-up tests pass their own services to the run function and
 * check its exit code.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

#include "app/startup.h"
#include "model/score.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/interface/startup_window.h"
#include "window/interface/toolbar_dock.h"

namespace {

QString programAssets()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/");
}

// A copy of the program's assets without one file.
QString assetsWithout(const QTemporaryDir& folder, const QString& missing)
{
    // The trailing slash matters: relative paths are appended to this string directly.
    const QString target = folder.filePath(QStringLiteral("assets/"));
    QDirIterator files(programAssets(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString relative = QDir(programAssets()).relativeFilePath(source);
        if (relative == missing)
            continue;
        // QFile::copy creates no folders, so the target's folder has to exist first. mkpath also
        // succeeds when it is already there.
        QDir().mkpath(QFileInfo(target + relative).absolutePath());
        QFile::copy(source, target + relative);
    }
    return target;
}

// The recorded texts tell the dialogs apart: information is stored as "title: text" and a warning
// as "title! text". The callbacks capture the fixture, so a window must not outlive it; the tests
// hold theirs in local variables.
struct WindowFixture : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    QStringList asked;
    tesk::newScore::Answer answer = tesk::newScore::Answer::Cancel;

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    std::unique_ptr<MainWindow> makeWindow()
    {
        // Qt needs the application object before the first widget is made.
        tesk::testing::windowApplication();
        auto window = std::make_unique<MainWindow>(settingsPath(), programAssets());
        // A fixed answer keeps the desktop's own light or dark setting from changing the results.
        window->systemDark = [] { return false; };
        window->showInformation = [this](const QString& title, const QString& text) { notices << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { notices << title + "! " + text; };
        // The answer is read when the question is asked, so a test can change it between two
        // commands on the same window.
        window->askSaveChanges = [this](const QString& name) {
            asked << name;
            return answer;
        };
        return window;
    }

    static void trigger(MainWindow& window, const char* id)
    {
        QAction* action = window.actions.value(QLatin1String(id));
        // A failed ASSERT leaves only this function: the null action is not triggered, but the
        // calling test goes on.
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
};

TEST_F(WindowFixture, WithoutTheMusicFontConstructionFailsWithItsMessage)
{
    tesk::testing::windowApplication();
    const QString assets = assetsWithout(folder, QStringLiteral("Tesk.ttf"));
    try {
        // The constructor must throw here. If it returns, FAIL reports it, and an exception of
        // another type is not caught below and fails the test too.
        MainWindow window(settingsPath(), assets);
        FAIL() << "the window was built without its font";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Tesk music font is missing");
    }
}

TEST_F(WindowFixture, StartUpWithoutTheMusicFontEndsWithCodeOneBeforeAnyWindowShows)
{
    tesk::testing::windowApplication();
    const QString assets = assetsWithout(folder, QStringLiteral("Tesk.ttf"));
    QStringList errors;
    bool loopRan = false;
    tesk::startup::Services services;
    services.settingsPath = [this] { return settingsPath(); };
    // The exception leaves this factory before ADD_FAILURE is reached. The run function has to
    // catch it, pass its text to showError, skip the event loop and return 1.
    services.makeWindow = [&](const QString& path) -> std::unique_ptr<tesk::startup::Window> {
        MainWindow window(path, assets);
        ADD_FAILURE() << "the window was built";
        return nullptr;
    };
    services.showError = [&](const QString& message) { errors << message; };
    services.runEventLoop = [&] {
        loopRan = true;
        return 0;
    };
    std::function<void(const QString&)> handler;
    QList<QString> pending;
    EXPECT_EQ(tesk::startup::run({}, {}, handler, pending, services), 1);
    EXPECT_EQ(errors, QStringList{"Tesk music font is missing"});
    EXPECT_FALSE(loopRan);
}

TEST_F(WindowFixture, ANewWindowHoldsTheBlankScoreWithAFreshHistory)
{
    auto window = makeWindow();
    ASSERT_NE(window->score, nullptr);
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it unexpanded, so the
    // modified state is checked separately.
    EXPECT_EQ(window->scorePage->score, window->score);
    // The program's name is part of the title itself, for task bars that read the plain title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*] \u2014 Tesk Rivare"));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(window->actions.value(QStringLiteral("Edit_Undo"))->isEnabled());
    EXPECT_FALSE(window->applyingPreferences);
    EXPECT_EQ(window->centralWidget()->objectName(), QStringLiteral("ScorePaneSplitter"));
    EXPECT_EQ(window->toolbarHost->objectName(), QStringLiteral("ScoreToolbarHost"));
    EXPECT_FALSE(window->toolbars.isEmpty());
    EXPECT_TRUE(window->scorePage->layoutError.empty()) << window->scorePage->layoutError;
}

TEST_F(WindowFixture, CommandsWithoutAHandlerSayTheyAreNotImplemented)
{
    auto window = makeWindow();
    // An action no route handles stands for a command whose dialog is not built yet.
    auto* unbuilt = new QAction(QStringLiteral("&Unbuilt Tool..."), window.get());
    // dispatch gets only an id and a text, so the action must be in the window's table for its
    // enabled state to count.
    window->actions.insert(QStringLiteral("Tools_Unbuilt"), unbuilt);
    window->dispatch(QStringLiteral("Tools_Unbuilt"), unbuilt->text());
    // The message drops the mnemonic sign: "&Unbuilt Tool..." is reported as "Unbuilt Tool...".
    EXPECT_EQ(notices, QStringList{"Not implemented yet: Unbuilt Tool... is not implemented yet."});
    notices.clear();
    unbuilt->setEnabled(false);
    window->dispatch(QStringLiteral("Tools_Unbuilt"), unbuilt->text());
    EXPECT_TRUE(notices.isEmpty()) << "a disabled action is ignored";
}

TEST_F(WindowFixture, ANewScoreOnCleanWorkAsksNothingAndOnUnsavedWorkAsks)
{
    auto window = makeWindow();
    // Holding the old score keeps it alive, so a new score cannot land at the same address and the
    // inequality below is meaningful.
    const auto first = window->score;
    trigger(*window, "File_New");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_NE(window->score, first);

    // The command changes nothing in the score; pushing it is enough to make the history unclean
    // and the window modified.
    window->undoStack.push(new ScoreEditCommand(QStringLiteral("edit"), [](bool) {}, 8));
    const auto dirty = window->score;
    EXPECT_TRUE(window->isWindowModified());
    answer = tesk::newScore::Answer::Cancel;
    trigger(*window, "File_New");
    EXPECT_EQ(asked, QStringList{"Untitled"});
    EXPECT_EQ(window->score, dirty) << "cancel keeps the work";
    // Discard lets the same command go through: the score is replaced and the modified mark is
    // cleared with it.
    answer = tesk::newScore::Answer::Discard;
    trigger(*window, "File_New");
    EXPECT_NE(window->score, dirty);
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(WindowFixture, ViewCommandsChangeAndStoreThePreferences)
{
    auto window = makeWindow();
    trigger(*window, "View_HorizontalScreenMode");
    EXPECT_TRUE(window->scorePage->horizontalLayout);
    // The file is read while the window is still open, so the preference has to be stored by the
    // command itself, not on closing.
    EXPECT_EQ(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("View/Layout")).toString(),
              QStringLiteral("Horizontal"));
    trigger(*window, "Settings_AppearanceDark");
    EXPECT_TRUE(window->dark);
    EXPECT_TRUE(window->scorePage->darkAppearance);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), QStringLiteral("#2b2d30"));
    trigger(*window, "Settings_AppearanceLight");
    EXPECT_FALSE(window->dark);
    // A command without a handler would have left a "Not implemented yet" notice here.
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(WindowFixture, StoredHiddenNotationAndTablatureStillShowTheTablature)
{
    {
        // The settings must be written before the window is made, because it reads them during
        // construction. With both hide flags set, notation stays hidden and the tablature is
        // shown, so the page is not left without either.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("View/HideStandardNotation"), true);
        settings.setValue(QStringLiteral("View/HideTab"), true);
    }
    auto window = makeWindow();
    EXPECT_TRUE(window->scorePage->hideNotation);
    EXPECT_FALSE(window->scorePage->hideTab);
    QAction* notation = window->actions.value(QStringLiteral("View_HideStandardNotation"));
    ASSERT_NE(notation, nullptr);
    EXPECT_TRUE(notation->isChecked());
    // The text names what the next click does, so the checked "hide" action reads "Show".
    EXPECT_EQ(notation->text(), QStringLiteral("Show Standard Notation"));
}

TEST_F(WindowFixture, MultitrackIsStoredOnlyWhenTheUserChangesIt)
{
    auto window = makeWindow();
    EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).contains(QStringLiteral("View/Multitrack")));
    // A direct call leaves the key absent; only the command writes it. An absent key therefore
    // still means that the user has not chosen.
    window->setMultitrack(false, true);
    EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).contains(QStringLiteral("View/Multitrack")));
    trigger(*window, "View_Multitrack");
    EXPECT_TRUE(window->multitrack);
    EXPECT_TRUE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("View/Multitrack")).toBool());
}

TEST_F(WindowFixture, AFailingCommandIsReportedAndTheProgramGoesOn)
{
    auto window = makeWindow();
    // Pushing a command runs it forward at once, so the callback lets that pass and throws only on
    // undo. The exception must be caught inside the triggered command and become a warning titled
    // "Undo".
    window->undoStack.push(new ScoreEditCommand(
        QStringLiteral("edit"),
        [](bool redo) {
            if (!redo)
                throw std::runtime_error("Cannot undo this edit.");
        },
        8));
    trigger(*window, "Edit_Undo");
    EXPECT_EQ(notices, QStringList{"Undo! Cannot undo this edit."});
}

TEST_F(WindowFixture, CaptureOfTheBlankScoreSavesAPictureAndEndsWithZero)
{
    tesk::testing::windowApplication();
    tesk::startup::Services services;
    services.settingsPath = [this] { return settingsPath(); };
    // This window is not built by the fixture, so it needs its own fixed systemDark.
    services.makeWindow = [](const QString& path) -> std::unique_ptr<tesk::startup::Window> {
        auto made = std::make_unique<StartupWindow>(path, programAssets());
        made->window.systemDark = [] { return false; };
        return made;
    };
    tesk::CommandLine options;
    options.capture = true;
    options.capturePath = folder.filePath(QStringLiteral("shot.png"));
    std::function<void(const QString&)> handler;
    QList<QString> pending;
    EXPECT_EQ(tesk::startup::run(options, {}, handler, pending, services), 0);
    const QImage shot(options.capturePath);
    ASSERT_FALSE(shot.isNull());
    // The window fills the test screen where it is smaller than the window's first size.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen 800 wide the picture must be 784 to 800 wide; on one 1920 wide, 1280 to 1920.
    // The 16 leaves room for a window slightly narrower than the screen.
    EXPECT_GE(shot.width(), std::min(1280, screen.width() - 16));
    EXPECT_LE(shot.width(), screen.width());
}

// A callback that throws from a timer of the window shows its text and leaves the window working: the
// toolbars lay out again on the next turn and commands still run.
TEST_F(WindowFixture, AThrowingCallbackShowsItsTextAndLeavesTheWindowUsable)
{
    auto window = makeWindow();
    window->show();
    QCoreApplication::processEvents();
    ToolbarDockHost& host = *window->toolbarHost;
    // Requests a re-layout as a user's change would, then turns the event loop until the timer has
    // stopped. The limit of 20 turns makes a timer that keeps running fail the checks instead of
    // hanging the test.
    const auto runRelayout = [&host] {
        host.layoutChangedByUser = true;
        host.relayoutTimer.start(0);
        for (int turn = 0; turn < 20 && host.relayoutTimer.isActive(); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    host.layoutChanged = [] { throw std::runtime_error("The toolbar layout could not be stored."); };
    runRelayout();
    // The text goes to the status bar with its source in front, not to a dialog; the empty notices
    // at the end of the test confirm that.
    EXPECT_EQ(window->statusBar()->currentMessage(), "Toolbars: The toolbar layout could not be stored.");

    int stored = 0;
    // With a callback that succeeds, the count shows that the earlier exception did not block
    // later re-layouts, and relayoutBusy must be false again afterwards.
    host.layoutChanged = [&stored] { ++stored; };
    runRelayout();
    EXPECT_EQ(stored, 1) << "the next re-layout runs";
    EXPECT_FALSE(host.relayoutBusy);

    const std::shared_ptr<tesk::Score> before = window->score;
    trigger(*window, "File_New");
    EXPECT_NE(window->score, nullptr);
    EXPECT_NE(window->score, before) << "a new score was made";
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

}
