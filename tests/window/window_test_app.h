#pragma once
// One QApplication for the window tests, off screen unless the environment chose a platform, on the recording MIDI
// backend unless it chose one (the settings, data and cache folders are the process's own: common/test_home.h).
#include <QApplication>
#include <QByteArray>

#include "view/score_text.h"

namespace tesk::testing {

inline QApplication& windowApplication()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A plain run of the binary, without ctest's environment, stays off the sound card and the MIDI ports too.
        if (!qEnvironmentVariableIsSet("TESK_MIDI_BACKEND"))
            qputenv("TESK_MIDI_BACKEND", "recording");
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        auto* application = new QApplication(argc, argv);  // never destroyed: widgets may outlive main
        QApplication::setStyle(QStringLiteral("Fusion"));
        // The faces the program names for its fields resolve as they do when it starts, whatever tests ran before.
        fonts::installSubstitutions();
        return application;
    }();
    return *app;
}

}
