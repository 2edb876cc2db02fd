#pragma once
// A main window for tests and benchmarks whose modal boxes answer at once: messages are collected in a list,
// unsaved changes are discarded, a failed save is declined, and the theme does not follow the system.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

#include "tests/window/window_test_app.h"
#include "window/main_window.h"

namespace tesk::testing {

// Information boxes arrive as "title: text", warnings as "title! text", refused saves as "Save failed! text".
inline std::unique_ptr<MainWindow> quietWindow(const QString& settingsPath, QStringList& messages)
{
    windowApplication();
    auto window = std::make_unique<MainWindow>(settingsPath,
                                               QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    window->systemDark = [] { return false; };
    window->showInformation = [&messages](const QString& title, const QString& text) {
        messages << title + ": " + text;
    };
    window->showWarning = [&messages](const QString& title, const QString& text) { messages << title + "! " + text; };
    window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
    window->askSaveFailure = [&messages](const QString& message, const QString&, tesk::scoreFiles::SaveFailureOffer) {
        messages << QStringLiteral("Save failed! ") + message;
        return false;
    };
    return window;
}

}
