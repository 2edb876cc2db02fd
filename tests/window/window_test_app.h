#pragma once
// One QApplication for the window tests, off screen unless the environment chose a platform, on the recording MIDI
// backend unless it chose one, with the settings, data and cache folders pointed at a temporary place.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QString>

namespace tesk::testing {

inline QApplication& windowApplication()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A plain run of the binary, without ctest's environment, stays off the sound card and the MIDI ports too.
        if (!qEnvironmentVariableIsSet("TESK_MIDI_BACKEND"))
            qputenv("TESK_MIDI_BACKEND", "recording");
        const QString home = QDir::tempPath() + QStringLiteral("/tesk-window-tests");
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, (home + QLatin1Char('/') + QLatin1String(variable)).toUtf8());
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
