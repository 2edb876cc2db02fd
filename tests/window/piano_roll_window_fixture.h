#pragma once
// A shown main window for the piano-roll tests, its message boxes recorded, with a helper that triggers an action
// and one that reaches the piano roll's canvas.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/window/test_window.h"
#include "window/main_window.h"

namespace tesk::testing {

struct PianoRollWindowFixture : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = testWindow(folder);
        window->showInformation = [this](const QString& title, const QString& text) { notices << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { notices << title + "! " + text; };
        window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        window->resize(1280, 900);
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
    }

    void trigger(const char* id)
    {
        QAction* action = window->actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }

    PianoRollCanvas& canvas() const { return *window->pianoRoll->canvas(); }
};

}
