#pragma once
// One QApplication for the window tests, off screen unless the environment chose a platform, on the recording MIDI
// backend unless it chose one, with the settings, data and cache folders in a temporary folder of the process.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace tesk::testing {

inline QApplication& windowApplication()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A plain run of the binary, without ctest's environment, stays off the sound card and the MIDI ports too.
        if (!qEnvironmentVariableIsSet("TESK_MIDI_BACKEND"))
            qputenv("TESK_MIDI_BACKEND", "recording");
        // A folder of this process's own, removed at its exit: test processes running side by side (ctest's jobs,
        // other checkouts) or one after another share no settings, downloads or caches.
        static const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tesk-window-tests-XXXXXX"));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, home.filePath(QLatin1String(variable)).toUtf8());
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        auto* application = new QApplication(argc, argv);  // never destroyed: widgets may outlive main
        QApplication::setStyle(QStringLiteral("Fusion"));
        return application;
    }();
    return *app;
}

}
