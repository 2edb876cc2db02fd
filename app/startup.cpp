/*
 * Carries a run from partly filled services to an exit code: run() fills in defaults, builds the
 * window, queues deferred actions, loads a score and enters the event loop. Work that needs a
 * loaded score polls scoreReady() from a timer, which leaves the event loop free meanwhile.
 * Callbacks refer to the services and the window held in run()'s frame, and their timers have the
 * window's widget as context, so they stop when that widget is destroyed. Deferred actions catch
 * standard exceptions themselves, because none may pass through the event loop.
 */
#include "app/startup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "model/failure_log.h"
#include "model/settings_path.h"

namespace tesk::startup {

namespace {

// Lets run() call these members without testing them. checkForUpdates and showPreviousCrash stay
// empty and are tested before each call. makeWindow has no default: left empty, its call throws
// and the run ends as a start-up error.
void fillDefaults(Services& services)
{
    if (!services.settingsPath)
        services.settingsPath = [] { return tesk::settingsFilePath(); };
    if (!services.showError)
        services.showError = [](const QString& message) {
            QMessageBox::critical(nullptr, QStringLiteral("Startup error"), message, QMessageBox::Ok);
        };
    if (!services.writeError)
        services.writeError = [](const QString& line) {
            std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
        };
    if (!services.updatesEnabled)
        services.updatesEnabled = updateChecksEnabled;
    if (!services.openPreferences)
        services.openPreferences = [](QWidget* window) {
            // A window without an action of that name is left alone.
            if (auto* action = window->findChild<QAction*>(QStringLiteral("Settings_Open")))
                action->trigger();
        };
    if (!services.runEventLoop)
        services.runEventLoop = [] { return QApplication::exec(); };
}

// Deferred actions run from the event loop: an exception there is reported like any start-up failure would be,
// but the program goes on, since the user may have work open by then.
template <typename Action>
auto guarded(Services& services, Action action)
{
    // services is held by reference, so the returned callable must not outlive it. mutable allows
    // actions that change their own captures.
    return [&services, action = std::move(action)]() mutable {
        try {
            action();
        } catch (const std::exception& error) {
            services.showError(QString::fromUtf8(error.what()));
        }
    };
}

}

bool updateChecksEnabled(const QString& settingsPath)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    return settings.value(QStringLiteral("Startup/CheckUpdates"), true).toBool();
}

namespace {

// A failure inside the capture's timers would leave the event loop as an exception: it ends the run as a failed
// capture instead, saying why where the capture reports its errors (standard error).
template <typename Step>
auto captureGuarded(QTimer* poll, const Capture& capture, Step step)
{
    // The error writer is copied because the Capture passed in is gone by the time a timer fires.
    // poll is null for the single-shot step, which has no timer to stop.
    return [poll, report = capture.writeError, step = std::move(step)]() mutable {
        try {
            step();
        } catch (const std::exception& error) {
            // Without the stop, a failing step could run and report again on the next tick before
            // the loop has ended.
            if (poll != nullptr)
                poll->stop();
            reportFailure(report, "Capture", QStringLiteral("Capture failed: ") + QString::fromUtf8(error.what()));
            QCoreApplication::exit(exitCaptureFailed);
        }
    };
}

}

// Returns at once; the outcome comes later through the event loop's exit code. Each tick tests
// failure first, then readiness, then the time limit, so a score found ready on a tick past the
// limit is still captured.
void startCapture(Window& window, Capture capture)
{
    QWidget* widget = window.widget();
    auto* poll = new QTimer(widget);
    auto elapsed = std::make_shared<QElapsedTimer>();
    // The time limit counts from here, not from the first tick.
    elapsed->start();
    const auto step = [&window, widget, poll, elapsed, capture] {
        // A refused or damaged score leaves the blank one ready, which is not what was asked for.
        if (capture.failed && capture.failed()) {
            poll->stop();
            QCoreApplication::exit(exitCaptureFailed);
            return;
        }
        if (window.scoreReady()) {
            poll->stop();
            const int track = trackIndexFrom(capture.track);
            // The track count is known only once the score is ready, so the track cannot be
            // checked earlier.
            if (const QString missing = missingTrackText(track, window.trackCount()); !missing.isEmpty()) {
                if (capture.writeError)
                    capture.writeError(QStringLiteral("Capture: ") + missing);
                QCoreApplication::exit(exitCaptureFailed);
                return;
            }
            window.selectTrack(track);
            // Leaves the event loop 150 ms to handle what the selection set off before the picture
            // is taken.
            QTimer::singleShot(150, widget, captureGuarded(nullptr, capture, [widget, capture] {
                // The picture format follows from the suffix of the path.
                QImageWriter writer(capture.path);
                if (!writer.write(widget->grab().toImage())) {
                    if (capture.writeError)
                        capture.writeError(QStringLiteral("Capture: cannot write the picture %1: %2")
                                               .arg(QDir::toNativeSeparators(capture.path), writer.errorString()));
                    QCoreApplication::exit(exitCaptureFailed);
                    return;
                }
                // Quitting this way gives exit code 0, the successful end of a capture.
                QCoreApplication::quit();
            }));
            return;
        }
        // Reached only while the score has neither failed nor become ready. With the default
        // limit, a tick at exactly 30000 ms still waits and the next one gives up.
        if (elapsed->elapsed() > capture.giveUpMs) {
            poll->stop();
            if (capture.writeError)
                capture.writeError(QStringLiteral("Capture: no score was ready after %1 ms").arg(capture.giveUpMs));
            QCoreApplication::exit(exitCaptureGaveUp);
        }
    };
    QObject::connect(poll, &QTimer::timeout, widget, captureGuarded(poll, capture, step));
    poll->start(50);
}

namespace {

// Runs action once, when the window holds a ready score (after the start-up load has finished).
void whenReady(Window& window, std::function<void()> action)
{
    // There is no time limit here: the poll goes on until the score is ready or the widget is
    // destroyed.
    QWidget* widget = window.widget();
    auto* poll = new QTimer(widget);
    QObject::connect(poll, &QTimer::timeout, widget, [&window, poll, action = std::move(action)] {
        if (!window.scoreReady())
            return;
        // The timer stops before the action runs, since the action may open a box with an event
        // loop of its own, where another tick would run it again. deleteLater is used because the
        // timer is still emitting its signal.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(50);
}

}

void selectTrackWhenReady(Window& window, int track)
{
    whenReady(window, [&window, track] {
        // No exception may leave the timer; the window keeps the track it shows.
        try {
            if (const QString missing = missingTrackText(track, window.trackCount()); !missing.isEmpty()) {
                window.warn(QStringLiteral("Command line"), missing);
                return;
            }
            window.selectTrack(track);
        } catch (const std::exception& error) {
            reportFailure({}, "Track", QString::fromUtf8(error.what()));
        }
    });
}

int run(const CommandLine& options, const PreviousCrash& previous,
        std::function<void(const QString&)>& fileOpenHandler, QList<QString>& pendingFiles, Services services)
{
    fillDefaults(services);
    // A capture must not read the user's saved view nor add to the recent scores: it gets settings of its own,
    // and what it has to say goes to standard error, since nobody is there to close a box.
    std::unique_ptr<QTemporaryDir> captureSettings;
    // Shared between the window's message callback, which sets it, and the capture's failed test,
    // which reads it on each tick.
    auto captureFailed = std::make_shared<bool>(false);
    // Comes after fillDefaults, so writeError is already set when it is copied here.
    if (options.capture)
        services.showError = [write = services.writeError](const QString& message) {
            write(QStringLiteral("Startup error: ") + message);
        };
    std::unique_ptr<Window> window;
    QString settingsPath;
    // The handler holds a bare pointer to the window and is therefore cleared first. The window
    // goes before the error is shown, since the default box runs an event loop of its own.
    auto fail = [&](const std::exception& error) {
        fileOpenHandler = nullptr;
        window.reset();
        services.showError(QString::fromUtf8(error.what()));
        return exitStartupError;
    };

    try {
        if (options.capture) {
            // The folder is removed when run() returns, after the window has been reset, so it is
            // still there while the window closes.
            captureSettings = std::make_unique<QTemporaryDir>();
            if (!captureSettings->isValid())
                throw std::runtime_error("Cannot make a temporary folder for the capture's settings");
            settingsPath = captureSettings->filePath(QStringLiteral("TeskRivare.ini"));
        } else {
            settingsPath = services.settingsPath();
        }
        window = services.makeWindow(settingsPath);
        // Set before the score is loaded, so that a refusal is noted. Any message, whatever its
        // title, marks the capture as failed, and the next tick ends it.
        if (options.capture)
            window->reportMessagesTo([captureFailed, write = services.writeError](const QString& title,
                                                                                 const QString& text) {
                *captureFailed = true;
                write(title + QStringLiteral(": ") + text);
            });
        if (!previous.report.isEmpty() && !options.capture && services.showPreviousCrash) {
            // The zero delay leaves the box to the event loop, so it does not hold up showing the
            // window and starting the load.
            QTimer::singleShot(0, window->widget(), guarded(services, [&services, previous, w = window->widget()] {
                services.showPreviousCrash(previous, w);
            }));
        }
    } catch (const std::exception& error) {
        return fail(error);
    }

    window->setUpdateCheck([&services, w = window->widget()](bool interactive) {
        if (!services.checkForUpdates)
            return;
        // A check the user asks for while a modal dialog is open takes that dialog as its parent,
        // since the main window is blocked beneath it.
        QWidget* modal = QApplication::activeModalWidget();
        services.checkForUpdates(interactive, interactive && modal != nullptr ? modal : w);
    });
    Window* shown = window.get();
    fileOpenHandler = [shown](const QString& path) { shown->load(path, true); };

    int result = 0;
    try {
        window->widget()->show();
        if (options.dark)
            window->applyTheme(true);
        // Only one score is opened. With scores a and b on the command line and c and d pending, a
        // is loaded; without a and b it is d. The remaining pending files are dropped.
        if (!options.scores.isEmpty())
            window->load(options.scores.first(), true);
        else if (!pendingFiles.isEmpty())
            window->load(pendingFiles.last(), true);
        pendingFiles.clear();
        // Said once the first score is in: a box before it would hold the load, and a capture only notes it.
        if (const QString ignored = ignoredScoresText(options.scores); !ignored.isEmpty()) {
            if (options.capture)
                services.writeError(QStringLiteral("Command line: ") + ignored);
            else
                whenReady(*window, [shown, ignored] {
                    // whenReady catches nothing itself, so the action must.
                    try {
                        shown->warn(QStringLiteral("Command line"), ignored);
                    } catch (const std::exception& error) {
                        reportFailure({}, "Command line", QString::fromUtf8(error.what()));
                    }
                });
        }

        QWidget* widget = window->widget();
        if (options.preferences)
            QTimer::singleShot(150, widget, guarded(services, [&services, widget] { services.openPreferences(widget); }));
        // updatesEnabled is tested last, so it is not asked at all in a capture or when the
        // preferences are to open.
        if (!options.capture && !options.preferences && services.updatesEnabled(settingsPath)) {
            QTimer::singleShot(500, widget, guarded(services, [&services, widget] {
                if (services.checkForUpdates)
                    services.checkForUpdates(false, widget);
            }));
        }
        // A capture chooses from the track text even when no track was given; a normal run without
        // one keeps the track the window shows.
        if (options.capture)
            startCapture(*window, Capture{options.capturePath, options.track, services.captureGiveUp,
                                          [captureFailed] { return *captureFailed; }, services.writeError});
        else if (options.trackGiven)
            selectTrackWhenReady(*window, trackIndexFrom(options.track));
        result = services.runEventLoop();
    } catch (const std::exception& error) {
        return fail(error);
    }

    // The same order as in fail(): the handler goes before the window it points to.
    fileOpenHandler = nullptr;
    window.reset();
    return result;
}

}
