#pragma once
// A main window for tests: settings in the given folder, the assets beside the test binary, the light theme
// whatever the system's.
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "tests/window/window_test_app.h"
#include "window/main_window.h"

namespace tesk::testing {

inline std::unique_ptr<MainWindow> testWindow(const QTemporaryDir& folder)
{
    windowApplication();
    auto window = std::make_unique<MainWindow>(folder.filePath(QStringLiteral("TeskRivare.ini")),
                                               QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    window->systemDark = [] { return false; };
    return window;
}

}
