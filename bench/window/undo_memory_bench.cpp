// What the undo history holds of real scores, beside what it costs the process: in a shown window, every track of
// a corpus score but the last is removed one by one from the top (canon's nine tracks give eight steps,
// full-song's eleven give ten), or the whole score is transposed a semitone up four times; then everything is
// undone. Reported: the undo budget's figure ("Undo: x / 256 MB") after the edits, how much the process's resident
// memory grew over them and how much of its memory in use (the document pool's blocks and the C library's heap;
// resident memory also keeps what an edit used for a while and gave back), the steps the history kept, and
// whether undoing gave back the score as it was. The time reported is that of the whole run, opening, waiting and
// undoing included: only the counters are figures. The line printed also quotes the undo figure as the status bar
// shows it, which says when the history had to drop its oldest steps.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QLabel>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "bench/bench_support.h"
#include "bench/window/shown_window.h"
#include "formats/gp/read_score.h"
#include "model/json_blocks.h"
#include "model/score.h"
#include "tests/window/transpose_script.h"

namespace {

using tesk::Json;
using tesk::bench::ShownWindow;

// The process's resident memory now, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0.0;
}

// The process's memory in use now, in MiB: the document pool's blocks and the C library's heap.
double inUseMiB()
{
    const struct mallinfo2 heap = mallinfo2();
    return (double(tesk::json::pooledBytesInUse()) + double(heap.uordblks) + double(heap.hblkhd)) / 1048576.0;
}

double budgetMiB(const MainWindow& window)
{
    return double(window.undoStack.totalCost) / double(MemoryUndoStack::bytesPerMiB);
}

void undoAll(ShownWindow& opened)
{
    while (opened.window->undoStack.index > 0) {
        const int index = opened.window->undoStack.index;
        opened.window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        if (opened.window->undoStack.index == index)
            break;
    }
    ShownWindow::settle(200);
}

// Runs the edits on a fresh window holding the corpus score and reports the figures.
void measure(benchmark::State& state, const char* file, const std::function<int(ShownWindow&)>& edits)
{
    const QString path = tesk::bench::corpusFolder() + QLatin1Char('/') + QLatin1String(file);
    for (auto _ : state) {
        ShownWindow opened(std::make_shared<tesk::Score>(tesk::gp::readFile(path)));
        const Json before = opened.window->score->document;
        ShownWindow::settleFreeing();
        const double residentBefore = residentMiB();
        const double inUseBefore = inUseMiB();
        const int made = edits(opened);
        ShownWindow::settleFreeing();
        ShownWindow::settle(200);
        const double budget = budgetMiB(*opened.window);
        const double grown = residentMiB() - residentBefore;
        const double used = inUseMiB() - inUseBefore;
        const int kept = opened.window->undoStack.index;
        const QLabel* figure = opened.window->undoMemoryLabel;
        const QByteArray shown = figure != nullptr ? figure->text().toUtf8() : QByteArray("(no undo figure)");
        undoAll(opened);
        const bool givenBack = opened.window->score->document == before;
        state.counters["edits"] = made;
        state.counters["stepsKept"] = kept;
        state.counters["budgetMiB"] = budget;
        state.counters["residentGrowthMiB"] = grown;
        state.counters["inUseGrowthMiB"] = used;
        state.counters["undoneToTheStart"] = givenBack ? 1 : 0;
        std::printf("%s: %d edits, budget figure %.1f MB (\"%s\"), resident memory grew %.1f MB, memory in use grew "
                    "%.1f MB, %d steps kept, score %s after undoing all\n",
                    file, made, budget, shown.constData(), grown, used, kept,
                    givenBack ? "as it was" : "NOT as it was");
        std::fflush(stdout);
        ShownWindow::settleFreeing();
    }
}

int removeTracksFromTheTop(ShownWindow& opened)
{
    int removed = 0;
    while (opened.window->score->tracks.size() > 1) {
        opened.window->scorePage->currentTrack = 0;
        opened.window->syncViewsToCursor(true);
        const std::size_t tracks = opened.window->score->tracks.size();
        opened.window->dispatch(QStringLiteral("Track_Remove"), QStringLiteral("Remove Track"));
        ShownWindow::settle(50);
        if (opened.window->score->tracks.size() == tracks)
            break;
        ++removed;
    }
    return removed;
}

int transposeFourTimes(ShownWindow& opened)
{
    // Notes that leave the neck are deleted, as the question offers.
    opened.window->modalRunner.setScript(tesk::testing::transposeEveryTrack(1));
    int made = 0;
    for (int run = 0; run < 4; ++run) {
        const Json before = opened.window->score->document;
        opened.window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
        ShownWindow::settle(50);
        made += opened.window->score->document != before ? 1 : 0;
    }
    opened.window->modalRunner.setScript({});
    return made;
}

void canonTracksRemoved(benchmark::State& state)
{
    measure(state, "gp5/canon.gp5", removeTracksFromTheTop);
}
BENCHMARK(canonTracksRemoved)->Unit(benchmark::kMillisecond)->Iterations(1);

void fullSongTracksRemoved(benchmark::State& state)
{
    measure(state, "gp5/full-song.gp5", removeTracksFromTheTop);
}
BENCHMARK(fullSongTracksRemoved)->Unit(benchmark::kMillisecond)->Iterations(1);

void canonTransposedFourTimes(benchmark::State& state)
{
    measure(state, "gp5/canon.gp5", transposeFourTimes);
}
BENCHMARK(canonTransposedFourTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

}
