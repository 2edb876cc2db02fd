// From asking the window to open a score to the score page's first finished paint, in a shown window: the
// largest corpus file, and a generated score of 1,000 bars in 10 tracks. Reports peak resident memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "tests/window/window_test_app.h"
#include "bench/bench_support.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using tesk::testing::windowApplication;

using tesk::bench::corpusFolder;
using tesk::bench::largestCorpusFile;
using tesk::bench::resetPeakMemory;

// Counts the paint events the score page receives once no load is running, i.e. of the installed score.
class PaintCounter : public QObject {
public:
    const MainWindow* window = nullptr;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !window->loading)
            ++paints;
        return false;
    }
};

struct OpenedWindow {
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    PaintCounter counter;
    QStringList warnings;
    double loadMilliseconds = 0.0; // summed over the openings: from load() until the score is installed

    OpenedWindow()
    {
        windowApplication();
        window = std::make_unique<MainWindow>(folder.filePath(QStringLiteral("TeskRivare.ini")),
                                              QApplication::applicationDirPath() + QStringLiteral("/assets/"));
        window->systemDark = [] { return false; };
        window->showInformation = [this](const QString& title, const QString& text) { warnings << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { warnings << title + "! " + text; };
        window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        window->resize(1280, 900);
        window->show();
        counter.window = window.get();
        window->scorePage->installEventFilter(&counter);
        settle();
    }

    void settle()
    {
        const QDeadlineTimer deadline(2000);
        while (!deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Opens the file and returns once the page has painted the new score; false on a refused file or a timeout.
    bool openAndPaint(const QString& path)
    {
        warnings.clear();
        const int before = counter.paints;
        QElapsedTimer clock;
        clock.start();
        window->load(path, false);
        const QDeadlineTimer deadline(120000);
        while (window->loading && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        loadMilliseconds += double(clock.nsecsElapsed()) / 1e6;
        if (!warnings.isEmpty() || window->loading)
            return false;
        // The install schedules the repaint; the loop returns once that paint event has been handled in full.
        while (counter.paints == before && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        return counter.paints != before;
    }
};

void openToPaint(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("no score to open; set TESK_CORPUS");
        return;
    }
    OpenedWindow opened;
    resetPeakMemory();
    for (auto _ : state) {
        if (!opened.openAndPaint(path)) {
            state.SkipWithError(("not opened and painted: " + opened.warnings.join(' ')).toStdString().c_str());
            return;
        }
    }
    state.counters["fileKiB"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["peakRssMiB"] = tesk::bench::peakMemoryMiB();
    state.counters["installedMs"] = opened.loadMilliseconds / double(state.iterations());
}

void largestCorpusScore(benchmark::State& state)
{
    openToPaint(state, largestCorpusFile());
    state.SetLabel(QFileInfo(largestCorpusFile()).fileName().toStdString());
}
BENCHMARK(largestCorpusScore)->Unit(benchmark::kMillisecond)->UseRealTime();

void largestGp5CorpusScore(benchmark::State& state)
{
    QString largest;
    for (const QFileInfo& info : QDir(corpusFolder() + QStringLiteral("/gp5")).entryInfoList({"*.gp5"}, QDir::Files, QDir::Size)) {
        largest = info.absoluteFilePath();
        break;
    }
    openToPaint(state, largest);
    state.SetLabel(QFileInfo(largest).fileName().toStdString());
}
BENCHMARK(largestGp5CorpusScore)->Unit(benchmark::kMillisecond)->UseRealTime();

void generatedThousandBarsTenTracks(benchmark::State& state)
{
    static QTemporaryDir folder;
    static const QString path = [] {
        windowApplication();
        const QString file = folder.filePath(QStringLiteral("generated.gp5"));
        QFile out(file);
        const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QString();
        return file;
    }();
    openToPaint(state, path);
}
BENCHMARK(generatedThousandBarsTenTracks)->Unit(benchmark::kMillisecond)->UseRealTime();

}
