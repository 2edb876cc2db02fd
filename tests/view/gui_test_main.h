#pragma once
// One QApplication for every view test that needs fonts, painting or widgets; off screen unless the
// environment chose a platform.
#include <QApplication>
#include <QByteArray>
#include <QString>

#include "view/music_outline.h"

namespace tesk::testing {

inline QApplication& guiApplication()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "view_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);  // never destroyed: fonts and widgets may outlive main
    }();
    return *app;
}

// The family of the music font from the assets folder beside the test binary (empty when missing).
inline QString musicFamily()
{
    guiApplication();
    static const QString family =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + "/assets/Tesk.ttf");
    return family;
}

}
