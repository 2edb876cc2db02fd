/*
 * Runs the application's start-up with substitutes for its surroundings and checks the exit code,
 * the requests made to the window and the messages given. Calling a StartupRun builds the service
 * callbacks and passes them to tesk::startup::run, which gets a FakeWindow that logs into the
 * run's own list. A normal run is ended by a timer with code 7, whereas a capture has to end the
 * event loop itself. Flags, queued files and stored settings must be in place before the call;
 * later changes are made from duringLoop. The timers and the widget are real, so a QApplication
 * must exist before these tests run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

#include "app/startup.h"

namespace {

// A window that records what start-up asks of it and holds a score once `readyAfterMs` have passed
// (never when negative).
struct FakeWindow : tesk::startup::Window {
    QWidget widgetItself;
    // Refers to the list in StartupRun, so the log can still be read after start-up has returned
    // and the window is gone.
    QStringList& calls;
    bool ready = true;
    bool selectFails = false;
    bool failLoads = false;  // every load reports a failure, as a damaged file does
    std::function<void(bool)> updateCheck;
    std::function<void(const QString&, const QString&)> report;

    explicit FakeWindow(QStringList& log) : calls(log) {}

    QWidget* widget() override { return &widgetItself; }
    // The failure is reported from inside the call, so the sink must already be set when a load
    // fails. The flag is logged as a number: "load first.gp5 1" means the file is to be
    // remembered.
    void load(const QString& path, bool remember) override
    {
        calls << QStringLiteral("load %1 %2").arg(path).arg(remember);
        if (failLoads && report)
            report(QStringLiteral("Score error"), QStringLiteral("\"%1\" could not be opened.").arg(path));
    }
    void applyTheme(bool dark) override { calls << QStringLiteral("theme %1").arg(dark); }
    void selectTrack(int track) override
    {
        // Logged before the throw, so a test can tell a selection that failed from one that was
        // never tried.
        calls << QStringLiteral("track %1").arg(track);
        if (selectFails)
            throw std::runtime_error("the track cannot be shown");
    }
    // With three tracks the valid numbers are 0 to 2, which the messages about missing tracks
    // quote.
    int trackCount() const override { return 3; }
    // Warnings share the list with loads and track selections, so a test can check their order
    // too.
    void warn(const QString& title, const QString& text) override { calls << title + QStringLiteral(": ") + text; }
    bool scoreReady() const override { return ready; }
    void setUpdateCheck(std::function<void(bool)> check) override { updateCheck = std::move(check); }
    void reportMessagesTo(std::function<void(const QString&, const QString&)> sink) override
    {
        report = std::move(sink);
    }
};

// One start-up with its inputs and logs. The callbacks keep a pointer to this object, so it has to
// stay alive and in place while the call runs.
struct StartupRun {
    QTemporaryDir folder;
    // Not owned: start-up holds the window, so this pointer is for use inside duringLoop and not
    // after the call has returned.
    FakeWindow* window = nullptr;
    QStringList calls;  // what start-up asked of the window
    QStringList errors;
    QStringList standardError;
    QStringList events;  // update checks and preference openings seen before the loop ended
    QString settingsGiven;  // the settings path the window was made with
    bool ready = true;
    bool selectFails = false;
    bool failLoads = false;
    // Called just before the event loop starts, when the window exists. Timers set here fire
    // inside the loop, counted from about the same moment as the exit timer.
    std::function<void()> duringLoop;
    std::function<void(const QString&)> fileOpenHandler;
    QList<QString> pending;

    // The three window flags are copied when the window is made. Changing them on this object
    // afterwards has no effect; a test that makes a score ready later sets the flag on the window
    // itself.
    int operator()(const tesk::CommandLine& options, bool throwing = false)
    {
        tesk::startup::Services services;
        services.settingsPath = [this] { return folder.filePath(QStringLiteral("TeskRivare.ini")); };
        services.makeWindow = [this, throwing](const QString& settings) -> std::unique_ptr<tesk::startup::Window> {
            // Recorded before the possible throw, so the path is known even when no window gets
            // built.
            settingsGiven = settings;
            if (throwing)
                throw std::runtime_error("Tesk music font is missing");
            auto made = std::make_unique<FakeWindow>(calls);
            made->ready = ready;
            made->selectFails = selectFails;
            made->failLoads = failLoads;
            // Taken before ownership passes to the caller with the return.
            window = made.get();
            return made;
        };
        services.showError = [this](const QString& message) { errors << message; };
        services.writeError = [this](const QString& line) { standardError << line; };
        services.checkForUpdates = [this](bool interactive, QWidget*) {
            events << QStringLiteral("update %1").arg(interactive);
        };
        services.openPreferences = [this](QWidget*) { events << QStringLiteral("preferences"); };
        // No exit timer is set for a capture below, so this limit is what ends a capture whose
        // score never becomes ready.
        services.captureGiveUp = 300;
        services.runEventLoop = [this, capture = options.capture] {
            if (duringLoop)
                duringLoop();
            // Ends a normal run, which would otherwise wait forever. Whatever a test expects from
            // the loop must happen within these 700 ms, and a result of 7 shows that the loop was
            // reached and ran until this timer.
            if (!capture)
                QTimer::singleShot(700, [] { QCoreApplication::exit(7); });
            return QCoreApplication::exec();
        };
        return tesk::startup::run(options, {}, fileOpenHandler, pending, std::move(services));
    }
};

// Capture mode with the picture in the run's folder.
tesk::CommandLine captureTo(const StartupRun& run, const char* picture = "shot.png")
{
    tesk::CommandLine options;
    options.capture = true;
    options.capturePath = run.folder.filePath(QLatin1String(picture));
    return options;
}

TEST(Startup, AWindowThatCannotBeBuiltEndsWithCodeOneAndTheMessage)
{
    StartupRun run;
    EXPECT_EQ(run({}, true), tesk::startup::exitStartupError);
    EXPECT_EQ(run.errors, QStringList{"Tesk music font is missing"});
    // After a failed start the handler must be empty, because a later file event would otherwise
    // call into a window that does not exist.
    EXPECT_FALSE(run.fileOpenHandler);
}

TEST(Startup, OnlyTheFirstScoreIsOpenedTheOthersAreNamedAndQueuedFileEventsAreDropped)
{
    StartupRun run;
    run.pending = {"queued-1.gp5", "queued-2.gp5"};
    tesk::CommandLine options;
    options.scores = {"first.gp5", "second.gp5"};
    EXPECT_EQ(run(options), 7);
    EXPECT_EQ(run.calls, (QStringList{"load first.gp5 1",
                                      "Command line: \"second.gp5\" was not opened: Tesk Rivare opens one score at a "
                                      "time, the first named on the command line (\"first.gp5\")."}));
    // The queue is emptied even though none of its files was loaded; the handler is cleared again
    // once the run is over.
    EXPECT_TRUE(run.pending.isEmpty());
    EXPECT_FALSE(run.fileOpenHandler);
}

// The notice waits for the first score, so that no box holds up its loading.
TEST(Startup, TheScoresNotOpenedAreNamedOnceTheFirstIsReady)
{
    StartupRun run;
    run.ready = false;
    run.duringLoop = [&] {
        // Readiness comes at 200 ms and the loop ends at 700 ms, which leaves about 500 ms for
        // start-up to notice it and give the warning. The "ready" entry marks that moment in the
        // log.
        QTimer::singleShot(200, [&] {
            run.calls << QStringLiteral("ready");
            run.window->ready = true;
        });
    };
    tesk::CommandLine options;
    options.scores = {"first.gp5", "second.gp5"};
    EXPECT_EQ(run(options), 7);
    // Has to stop the test on a wrong size, since the lines below index the list up to 2.
    ASSERT_EQ(run.calls.size(), 3) << run.calls.join('|').toStdString();
    EXPECT_EQ(run.calls[0], QStringLiteral("load first.gp5 1"));
    EXPECT_EQ(run.calls[1], QStringLiteral("ready"));
    EXPECT_TRUE(run.calls[2].startsWith(QStringLiteral("Command line: \"second.gp5\" was not opened")));
}

TEST(Startup, ACaptureNamesTheScoresNotOpenedOnStandardErrorAndStillSucceeds)
{
    StartupRun run;
    tesk::CommandLine options = captureTo(run);
    options.scores = {"first.gp5", "second.gp5", "third.gp5"};
    EXPECT_EQ(run(options), 0);
    // An image that loads proves more than an existing file: the picture was written in a format
    // Qt can decode.
    EXPECT_FALSE(QImage(options.capturePath).isNull());
    EXPECT_EQ(run.standardError, QStringList{"Command line: \"second.gp5\" and \"third.gp5\" were not opened: Tesk "
                                             "Rivare opens one score at a time, the first named on the command line "
                                             "(\"first.gp5\")."});
    EXPECT_TRUE(run.errors.isEmpty()) << "no box waits for a click";
}

TEST(Startup, WithoutAScoreTheLastQueuedFileOpens)
{
    StartupRun run;
    // Of two queued files only the last one is loaded; the first is neither opened nor mentioned
    // in the log.
    run.pending = {"queued-1.gp5", "queued-2.gp5"};
    EXPECT_EQ(run({}), 7);
    EXPECT_EQ(run.calls, QStringList{"load queued-2.gp5 1"});
}

// The score named on the command line is the one the user sees: a queued file does not replace it.
TEST(Startup, TheOneScoreOnTheCommandLineOpensAloneBeforeQueuedFiles)
{
    StartupRun run;
    run.pending = {"queued.gp5"};
    tesk::CommandLine options;
    options.scores = {"named.gp5"};
    EXPECT_EQ(run(options), 7);
    EXPECT_EQ(run.calls, QStringList{"load named.gp5 1"});
    EXPECT_TRUE(run.pending.isEmpty());
}

TEST(Startup, FileOpenEventsReachTheWindowWhileTheLoopRuns)
{
    StartupRun run;
    // This runs before the loop processes its first event, so the handler must already be
    // installed by the time start-up enters the loop.
    run.duringLoop = [&] { run.fileOpenHandler(QStringLiteral("event.gp5")); };
    tesk::CommandLine options;
    options.dark = true;
    run(options);
    // The theme comes first because it is applied before the loop, while the file arrives from
    // within it.
    EXPECT_EQ(run.calls, (QStringList{"theme 1", "load event.gp5 1"}));
}

TEST(Startup, DeferredActionsFollowTheOptions)
{
    // "update 0" is a check that was not asked for interactively. The second row has checks
    // enabled and still expects none, so opening the preferences takes precedence over the stored
    // setting.
    const struct {
        const char* name;
        bool preferences;
        bool checksEnabled;
        QStringList events;
    } cases[] = {
        {"plain start checks for updates", false, true, {"update 0"}},
        {"preferences suppress the update check", true, true, {"preferences"}},
        {"a disabled check does not run", false, false, {}},
    };
    for (const auto& c : cases) {
        StartupRun run;
        // Written to the same path that the settingsPath service returns, and before the run
        // starts, because start-up reads the setting from there.
        QSettings(run.folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("Startup/CheckUpdates"), c.checksEnabled);
        tesk::CommandLine options;
        options.preferences = c.preferences;
        run(options);
        EXPECT_EQ(run.events, c.events) << c.name;
    }
}

TEST(Startup, CaptureSavesThePictureSelectsTheTrackAndEndsWithZero)
{
    StartupRun run;
    tesk::CommandLine options = captureTo(run);
    // Text that is not a number does not fail the capture: track 0 is selected, as the log shows.
    options.track = QStringLiteral("x");
    EXPECT_EQ(run(options), 0);
    EXPECT_FALSE(QImage(options.capturePath).isNull());
    EXPECT_EQ(run.calls, QStringList{"track 0"});
    EXPECT_TRUE(run.events.isEmpty()) << "capture runs no update check";
}

TEST(Startup, CaptureGivesUpWithCodeTwoWhenNoScoreBecomesReady)
{
    StartupRun run;
    // Nothing sets the window's flag later, so the run can end only by giving up.
    run.ready = false;
    tesk::CommandLine options = captureTo(run);
    EXPECT_EQ(run(options), tesk::startup::exitCaptureGaveUp);
    EXPECT_FALSE(QFileInfo::exists(options.capturePath));
}

// A step inside the capture's timers that fails ends the run as a failed capture saying why, instead of leaving
// the event loop as an exception.
TEST(Startup, AFailingCaptureStepEndsTheRunAndSaysWhy)
{
    StartupRun run;
    run.selectFails = true;
    tesk::CommandLine options = captureTo(run);
    EXPECT_EQ(run(options), tesk::startup::exitCaptureFailed);
    // The selection was tried and threw, and the picture must not be written after that.
    EXPECT_EQ(run.calls, QStringList{"track 0"});
    EXPECT_FALSE(QFileInfo::exists(options.capturePath));
    EXPECT_EQ(run.standardError, QStringList{"Capture failed: the track cannot be shown"});
}

TEST(Startup, CaptureOfAScoreThatCannotBeShownEndsWithCodeOneAndSaysWhyOnStandardError)
{
    // The window reports the failure while start-up opens the file, before the event loop runs, as it does for
    // a file refused by its name.
    StartupRun run;
    run.failLoads = true;
    tesk::CommandLine options = captureTo(run);
    options.scores = {"damaged.gp5"};
    EXPECT_EQ(run(options), tesk::startup::exitCaptureFailed);
    EXPECT_FALSE(QFileInfo::exists(options.capturePath)) << "no picture of the blank score that stayed";
    // The text is the one the window passed to its message sink. In a capture it goes to standard
    // error and makes the run fail.
    EXPECT_EQ(run.standardError, QStringList{"Score error: \"damaged.gp5\" could not be opened."});
    EXPECT_TRUE(run.errors.isEmpty()) << "no box waits for a click";
}

TEST(Startup, CaptureWorksOnSettingsOfItsOwn)
{
    StartupRun run;
    tesk::CommandLine options = captureTo(run);
    EXPECT_EQ(run(options), 0);
    EXPECT_FALSE(run.settingsGiven.isEmpty());
    EXPECT_NE(run.settingsGiven, run.folder.filePath(QStringLiteral("TeskRivare.ini")));
    // Looks at the folder, not just the file: the capture's settings lie in a directory that must
    // be gone when the run returns.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(run.settingsGiven).absolutePath())) << "removed with the run";

    StartupRun normal;
    normal({});
    // The counterpart: a normal start uses exactly the path the settingsPath service returns.
    EXPECT_EQ(normal.settingsGiven, normal.folder.filePath(QStringLiteral("TeskRivare.ini")));
}

TEST(Startup, CaptureThatCannotWriteItsPictureEndsWithCodeOneAndSaysWhy)
{
    // Both paths are taken relative to the run's folder by captureTo. The first fails because the
    // subfolder is never created, the second because the file ending names no image format.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"missing folder", "no-such-folder/shot.png"},
        {"unknown picture format", "shot.nothing"},
    };
    for (const auto& c : cases) {
        StartupRun run;
        const tesk::CommandLine options = captureTo(run, c.path);
        EXPECT_EQ(run(options), tesk::startup::exitCaptureFailed) << c.name;
        // Guards the call to first() below, which needs a list that is not empty.
        ASSERT_EQ(run.standardError.size(), 1) << c.name;
        EXPECT_TRUE(run.standardError.first().startsWith(QStringLiteral("Capture: cannot write the picture ")))
            << run.standardError.first().toStdString();
    }
}

TEST(Startup, AStartupErrorInCaptureGoesToStandardErrorNotToABox)
{
    StartupRun run;
    tesk::CommandLine options = captureTo(run);
    EXPECT_EQ(run(options, true), tesk::startup::exitStartupError);
    EXPECT_TRUE(run.errors.isEmpty());
    // A capture adds the prefix "Startup error: " to the exception's text, whereas the error box
    // of a normal start shows the text alone.
    EXPECT_EQ(run.standardError, QStringList{"Startup error: Tesk music font is missing"});
}

TEST(Startup, TheTrackOptionIsHonouredInANormalStartOnceTheScoreIsReady)
{
    StartupRun run;
    run.ready = false;
    // The score is not ready when the loop starts, so start-up has to keep waiting and select the
    // track between 200 and 700 ms.
    run.duringLoop = [&] { QTimer::singleShot(200, [&] { run.window->ready = true; }); };
    tesk::CommandLine options;
    options.scores = {"song.gp5"};
    options.track = QStringLiteral("2");
    // Tells start-up that the track was asked for. The second run below leaves the options at
    // their defaults and expects no selection, although its score is ready at once.
    options.trackGiven = true;
    EXPECT_EQ(run(options), 7);
    EXPECT_EQ(run.calls, (QStringList{"load song.gp5 1", "track 2"}));

    StartupRun withoutOption;
    withoutOption({});
    EXPECT_TRUE(withoutOption.calls.isEmpty()) << "no track is chosen unless asked for";
}

TEST(Startup, ATrackTheScoreDoesNotHaveIsSaidInsteadOfIgnored)
{
    StartupRun normal;
    tesk::CommandLine options;
    options.scores = {"song.gp5"};
    options.track = QStringLiteral("5");
    options.trackGiven = true;
    EXPECT_EQ(normal(options), 7);
    // The score stays open and the run ends normally; the warning takes the place of a "track 5"
    // entry, so no selection is attempted.
    EXPECT_EQ(normal.calls, (QStringList{"load song.gp5 1",
                                         "Command line: There is no track 5: the score has 3 tracks, numbered 0 to 2."}));

    StartupRun capture;
    tesk::CommandLine captured = captureTo(capture);
    // Three is the first number past the end, as the tracks are 0 to 2. A capture checks the track
    // without trackGiven being set here, and fails instead of warning.
    captured.track = QStringLiteral("3");
    EXPECT_EQ(capture(captured), tesk::startup::exitCaptureFailed);
    EXPECT_FALSE(QFileInfo::exists(captured.capturePath));
    EXPECT_EQ(capture.standardError,
              QStringList{"Capture: There is no track 3: the score has 3 tracks, numbered 0 to 2."});
}

TEST(Startup, TheWindowsUpdateCheckAsksWithTheWindowAsParent)
{
    StartupRun run;
    run.duringLoop = [&] { run.window->updateCheck(true); };
    // Turning off the check at start-up leaves the window's own request as the only possible
    // event. It also shows that the setting does not block a check the user asks for, logged as
    // "update 1".
    QSettings(run.folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Startup/CheckUpdates"), false);
    run({});
    EXPECT_EQ(run.events, QStringList{"update 1"});
}

}
