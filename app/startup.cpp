#include "app/startup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <exception>

#include "model/failure_log.h"
#include "model/settings_path.h"

namespace tesk::startup {

namespace {

void fillDefaults(Services& services)
{
    if (!services.settingsPath)
        services.settingsPath = [] { return tesk::settingsFilePath(); };
    if (!services.showError)
        services.showError = [](const QString& message) {
            QMessageBox::critical(nullptr, QStringLiteral("Startup error"), message, QMessageBox::Ok);
        };
    if (!services.updatesEnabled)
        services.updatesEnabled = updateChecksEnabled;
    if (!services.openPreferences)
        services.openPreferences = [](QWidget* window) {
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

// Capture runs without anyone to answer a box: a failure in its timers ends the run with the start-up
// error's code and says why on standard error, instead of leaving the event loop as an exception.
template <typename Step>
auto captureGuarded(QTimer* poll, Step step)
{
    return [poll, step = std::move(step)]() mutable {
        try {
            step();
        } catch (const std::exception& error) {
            if (poll != nullptr)
                poll->stop();
            reportFailure({}, "Capture failed", QString::fromUtf8(error.what()));
            QCoreApplication::exit(exitStartupError);
        }
    };
}

}

void startCapture(Window& window, const QString& path, const QString& track, int giveUpMs)
{
    QWidget* widget = window.widget();
    auto* poll = new QTimer(widget);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    const auto step = [&window, widget, poll, elapsed, path, track, giveUpMs] {
        if (window.scoreReady()) {
            window.selectTrack(trackIndexFrom(track));
            poll->stop();
            QTimer::singleShot(150, widget, captureGuarded(nullptr, [widget, path] {
                widget->grab().save(path);
                QCoreApplication::quit();
            }));
            return;
        }
        if (elapsed->elapsed() > giveUpMs) {
            poll->stop();
            QCoreApplication::exit(exitCaptureGaveUp);
        }
    };
    QObject::connect(poll, &QTimer::timeout, widget, captureGuarded(poll, step));
    poll->start(50);
}

int run(const CommandLine& options, const PreviousCrash& previous,
        std::function<void(const QString&)>& fileOpenHandler, QList<QString>& pendingFiles, Services services)
{
    fillDefaults(services);
    std::unique_ptr<Window> window;
    QString settingsPath;
    auto fail = [&](const std::exception& error) {
        fileOpenHandler = nullptr;
        window.reset();
        services.showError(QString::fromUtf8(error.what()));
        return exitStartupError;
    };

    try {
        settingsPath = services.settingsPath();
        window = services.makeWindow(settingsPath);
        if (!previous.report.isEmpty() && !options.capture && services.showPreviousCrash) {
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
        if (!options.scores.isEmpty())
            window->load(options.scores.first(), true);
        else if (!pendingFiles.isEmpty())
            window->load(pendingFiles.last(), true);
        pendingFiles.clear();

        QWidget* widget = window->widget();
        if (options.preferences)
            QTimer::singleShot(150, widget, guarded(services, [&services, widget] { services.openPreferences(widget); }));
        if (!options.capture && !options.preferences && services.updatesEnabled(settingsPath)) {
            QTimer::singleShot(500, widget, guarded(services, [&services, widget] {
                if (services.checkForUpdates)
                    services.checkForUpdates(false, widget);
            }));
        }
        if (options.capture)
            startCapture(*window, options.capturePath, options.track, services.captureGiveUp);
        result = services.runEventLoop();
    } catch (const std::exception& error) {
        return fail(error);
    }

    fileOpenHandler = nullptr;
    window.reset();
    return result;
}

}
