#pragma once
// A main window on the recording MIDI backend, for the tests of what the window plays, previews and reads from a
// MIDI input: its settings in a folder of its own, every message box gathered as "title: text" in `messages`, and
// playback stopped before the window goes.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "tests/common/recording_backend.h"
#include "tests/window/test_window.h"
#include "window/main_window.h"

namespace tesk::testing {

struct RecordingWindowFixture : ::testing::Test {
    RecordingBackendScope backend;
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = testWindow(folder);
        window->reportMessagesTo([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->stopPlayback();
        window.reset();
    }
};

}
