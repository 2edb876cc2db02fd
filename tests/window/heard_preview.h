#pragma once
// A preview heard through the built-in synthesizer writing a WAV file, measured by tests/data/wav_pitch.py, a reader
// that owes nothing to our code: how long the sound lasts and the key it is pitched at, judged by its fundamental.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/common/child_program.h"
#include "tests/common/recording_backend.h"
#include "tests/window/event_settling.h"
#include "tests/window/test_window.h"
#include "window/main_window.h"

namespace tesk::testing {

struct HeardSound {
    std::string failure; // empty when the file was read
    double seconds = 0;
    int key = -1;
};

// What the reader hears in a WAV file.
inline HeardSound hearWav(const QString& wav)
{
    const ChildRun reader =
        runChildProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TESK_TEST_DATA "/wav_pitch.py"), wav}, 60000);
    if (!reader.inTime)
        return {"the WAV reader did not finish"};
    if (!reader.succeeded())
        return {"the WAV reader failed: " + reader.error.toStdString()};
    const QStringList fields = QString::fromUtf8(reader.out).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 2)
        return {"the WAV reader printed " + fields.join(QLatin1Char(' ')).toStdString()};
    return {std::string(), fields[0].toDouble(), fields[1].trimmed().toInt()};
}

// Builds a window, lets `start` begin a preview in it and return the tick its sequence ends at, waits for the
// preview player to pass that tick (or to stop), then one second more in which a note held too long still sounds,
// and closes the window, which completes the file. Waiting for the player rather than for a fixed time keeps a
// busy machine, on which the output opens late, from cutting the preview short.
inline HeardSound hearPreview(const std::function<std::int64_t(MainWindow&)>& start)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {"no temporary folder"};
    const QString wav = folder.filePath(QStringLiteral("heard.wav"));
    {
        const SynthesizerFileScope file(wav.toStdString());
        auto window = testWindow(folder);
        const std::int64_t end = start(*window);
        pumpEventsUntil([&] { return !window->previewPlayer.running() || window->previewPlayer.playedTick() >= end; },
                        60000);
        pumpEventsFor(1000);
        window.reset();
    }
    return hearWav(wav);
}

}
