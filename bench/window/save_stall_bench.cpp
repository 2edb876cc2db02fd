// Saving the generated 50,000-beat score (10 tracks of one-note quarter beats) from a shown window, encoded
// afresh and verified, as after an edit: the time from the save command until the window has the result, and
// the longest time the window's thread went without turning its event loop meanwhile (measured by a 1 ms timer
// and by the save command itself), beside the longest such stall of the idle window on the same machine. Reports
// the peak resident memory of the save.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "bench/bench_support.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/window/window_test_app.h"
#include "window/main_window.h"

namespace {

using tesk::testing::windowApplication;

// The longest gap between two ticks of a 1 ms timer, in milliseconds.
class StallWatch {
public:
    StallWatch()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            longest = std::max(longest, now - last);
            last = now;
        });
    }

    void start()
    {
        longest = 0.0;
        clock.start();
        last = 0.0;
        timer.start();
    }

    double stop()
    {
        timer.stop();
        return longest;
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    double last = 0.0;
    double longest = 0.0;
};

void saveFromTheWindow(benchmark::State& state)
{
    windowApplication();
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("generated.gp5"));
    {
        QFile out(source);
        const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(50000, 10));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            state.SkipWithError("Could not write the generated score");
            return;
        }
    }
    QStringList warnings;
    auto window = std::make_unique<MainWindow>(folder.filePath(QStringLiteral("TeskRivare.ini")),
                                               QApplication::applicationDirPath() + QStringLiteral("/assets/"));
    window->systemDark = [] { return false; };
    window->showInformation = [&](const QString& title, const QString& text) { warnings << title + ": " + text; };
    window->showWarning = [&](const QString& title, const QString& text) { warnings << title + "! " + text; };
    window->askSaveFailure = [&](const QString& message, const QString&, tesk::scoreFiles::SaveFailureOffer) {
        warnings << message;
        return false;
    };
    window->resize(1280, 900);
    window->show();
    window->load(source, false);
    const QDeadlineTimer loaded(120000);
    while ((window->loading || window->score == nullptr) && !loaded.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const QDeadlineTimer settled(1500);
    while (!settled.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!warnings.isEmpty() || window->loading) {
        state.SkipWithError(("not opened: " + warnings.join(' ')).toStdString().c_str());
        return;
    }
    // As a new score, the window has no source file whose bytes the save could keep: it encodes afresh.
    window->currentPath.clear();

    // The same watch with nothing to do, for the stalls the machine itself causes.
    StallWatch watch;
    watch.start();
    const QDeadlineTimer idle(2000);
    while (!idle.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double idleStall = watch.stop();

    double longestStall = 0.0;
    double longestCommand = 0.0;
    double saveMs = 0.0;
    tesk::bench::resetPeakMemory();
    int saved = 0;
    for (auto _ : state) {
        const QString target = folder.filePath(QStringLiteral("saved-%1.gp5").arg(saved++));
        watch.start();
        QElapsedTimer clock;
        clock.start();
        window->saveTo(target);
        longestCommand = std::max(longestCommand, double(clock.nsecsElapsed()) / 1e6);
        const QDeadlineTimer deadline(120000);
        while (window->saving && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        saveMs += double(clock.nsecsElapsed()) / 1e6;
        longestStall = std::max(longestStall, watch.stop());
        if (window->saving || !warnings.isEmpty() || !QFile::exists(target)) {
            state.SkipWithError(("not saved: " + warnings.join(' ')).toStdString().c_str());
            return;
        }
        window->currentPath.clear();
    }
    state.counters["saveMs"] = saveMs / double(state.iterations());
    state.counters["longestStallMs"] = std::max(longestStall, longestCommand);
    state.counters["saveCommandMs"] = longestCommand;
    state.counters["idleStallMs"] = idleStall;
    state.counters["peakRssMiB"] = tesk::bench::peakMemoryMiB();
}
BENCHMARK(saveFromTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}
