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
    QStringList& calls;
    bool ready = true;
    bool selectFails = false;
    std::function<void(bool)> updateCheck;

    explicit FakeWindow(QStringList& log) : calls(log) {}

    QWidget* widget() override { return &widgetItself; }
    void load(const QString& path, bool remember) override
    {
        calls << QStringLiteral("load %1 %2").arg(path).arg(remember);
    }
    void applyTheme(bool dark) override { calls << QStringLiteral("theme %1").arg(dark); }
    void selectTrack(int track) override
    {
        calls << QStringLiteral("track %1").arg(track);
        if (selectFails)
            throw std::runtime_error("the track cannot be shown");
    }
    bool scoreReady() const override { return ready; }
    void setUpdateCheck(std::function<void(bool)> check) override { updateCheck = std::move(check); }
};

struct StartupRun {
    QTemporaryDir folder;
    FakeWindow* window = nullptr;
    QStringList calls;  // what start-up asked of the window
    QStringList errors;
    QStringList events;  // update checks and preference openings seen before the loop ended
    bool ready = true;
    bool selectFails = false;
    std::function<void()> duringLoop;
    std::function<void(const QString&)> fileOpenHandler;
    QList<QString> pending;

    int operator()(const tesk::CommandLine& options, bool throwing = false)
    {
        tesk::startup::Services services;
        services.settingsPath = [this] { return folder.filePath(QStringLiteral("TeskRivare.ini")); };
        services.makeWindow = [this, throwing](const QString&) -> std::unique_ptr<tesk::startup::Window> {
            if (throwing)
                throw std::runtime_error("Tesk music font is missing");
            auto made = std::make_unique<FakeWindow>(calls);
            made->ready = ready;
            made->selectFails = selectFails;
            window = made.get();
            return made;
        };
        services.showError = [this](const QString& message) { errors << message; };
        services.checkForUpdates = [this](bool interactive, QWidget*) {
            events << QStringLiteral("update %1").arg(interactive);
        };
        services.openPreferences = [this](QWidget*) { events << QStringLiteral("preferences"); };
        services.captureGiveUp = 300;
        services.runEventLoop = [this, capture = options.capture] {
            if (duringLoop)
                duringLoop();
            if (!capture)
                QTimer::singleShot(700, [] { QCoreApplication::exit(7); });
            return QCoreApplication::exec();
        };
        return tesk::startup::run(options, {}, fileOpenHandler, pending, std::move(services));
    }
};

TEST(Startup, AWindowThatCannotBeBuiltEndsWithCodeOneAndTheMessage)
{
    StartupRun run;
    EXPECT_EQ(run({}, true), tesk::startup::exitStartupError);
    EXPECT_EQ(run.errors, QStringList{"Tesk music font is missing"});
    EXPECT_FALSE(run.fileOpenHandler);
}

TEST(Startup, OnlyTheFirstScoreIsOpenedAndQueuedFileEventsAreDropped)
{
    StartupRun run;
    run.pending = {"queued-1.gp5", "queued-2.gp5"};
    tesk::CommandLine options;
    options.scores = {"first.gp5", "second.gp5"};
    EXPECT_EQ(run(options), 7);
    EXPECT_EQ(run.calls, QStringList{"load first.gp5 1"});
    EXPECT_TRUE(run.pending.isEmpty());
    EXPECT_FALSE(run.fileOpenHandler);
}

TEST(Startup, WithoutAScoreTheLastQueuedFileOpens)
{
    StartupRun run;
    run.pending = {"queued-1.gp5", "queued-2.gp5"};
    EXPECT_EQ(run({}), 7);
    EXPECT_EQ(run.calls, QStringList{"load queued-2.gp5 1"});
}

TEST(Startup, FileOpenEventsReachTheWindowWhileTheLoopRuns)
{
    StartupRun run;
    run.duringLoop = [&] { run.fileOpenHandler(QStringLiteral("event.gp5")); };
    tesk::CommandLine options;
    options.dark = true;
    run(options);
    EXPECT_EQ(run.calls, (QStringList{"theme 1", "load event.gp5 1"}));
}

TEST(Startup, DeferredActionsFollowTheOptions)
{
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
    tesk::CommandLine options;
    options.capture = true;
    options.capturePath = run.folder.filePath(QStringLiteral("shot.png"));
    options.track = QStringLiteral("x");
    EXPECT_EQ(run(options), 0);
    EXPECT_FALSE(QImage(options.capturePath).isNull());
    EXPECT_EQ(run.calls, QStringList{"track 0"});
    EXPECT_TRUE(run.events.isEmpty()) << "capture runs no update check";
}

// A capture that cannot finish ends with its own code and writes no picture: no score ever becomes ready
// (code 2), or a step inside the capture's timers fails, which ends the run with the start-up error's code
// instead of leaving the event loop as an exception.
TEST(Startup, ACaptureThatCannotFinishEndsWithItsCode)
{
    const struct {
        const char* name;
        bool ready;
        bool selectFails;
        int code;
        QStringList calls;
    } cases[] = {
        {"no score becomes ready", false, false, tesk::startup::exitCaptureGaveUp, {}},
        {"the track cannot be shown", true, true, tesk::startup::exitStartupError, {"track 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRun run;
        run.ready = c.ready;
        run.selectFails = c.selectFails;
        tesk::CommandLine options;
        options.capture = true;
        options.capturePath = run.folder.filePath(QStringLiteral("shot.png"));
        EXPECT_EQ(run(options), c.code);
        EXPECT_EQ(run.calls, c.calls);
        EXPECT_FALSE(QFileInfo::exists(options.capturePath));
    }
}

TEST(Startup, TheWindowsUpdateCheckAsksWithTheWindowAsParent)
{
    StartupRun run;
    run.duringLoop = [&] { run.window->updateCheck(true); };
    QSettings(run.folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Startup/CheckUpdates"), false);
    run({});
    EXPECT_EQ(run.events, QStringList{"update 1"});
}

}
