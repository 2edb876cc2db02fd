// Edits of a generated 1,000-bar, 10-track score in a shown window, each timed from the call to the score
// page's finished repaint: a one-measure commit and its undo (target: under 16 ms each, one frame), a bar
// inserted before bar 1 in place (under 150 ms), and a bar deleted through the whole-document commit and
// its undo (under 1.5 s each).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <vector>

#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "bench/window/shown_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using tesk::Json;

using EditedWindow = tesk::bench::ShownWindow;
using tesk::bench::fastest;

EditedWindow& editedWindow()
{
    static EditedWindow opened(std::make_shared<tesk::Score>(
        tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)))));
    return opened;
}

void timed(benchmark::State& state, EditedWindow& opened, const std::function<void()>& edit)
{
    QElapsedTimer clock;
    clock.start();
    if (!opened.untilPainted(edit))
        fprintf(stderr, "no paint; messages %s layout %s visible %d\n", opened.messages.join('|').toStdString().c_str(), opened.window->scorePage->layoutError.c_str(), opened.window->scorePage->isVisible());
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

}

// A fret changed in bar 500 of the shown track, committed, and undone, each to the repainted page.
void oneMeasureCommitAndUndo(benchmark::State& state, bool undo)
{
    EditedWindow& opened = editedWindow();
    opened.cursorTo(500);
    int fret = 0;
    for (auto _ : state) {
        // Bar 500 holds fret 10 there; any other fret is a change.
        fret = fret == 3 ? 4 : 3;
        Json measure = opened.window->score->document["song"]["tracks"][0]["measures"][500];
        measure["voices"][0]["beats"][2]["notes"][0]["value"] = fret;
        const MainWindow::Selection after{0, 500, 0, 2, 1};
        const auto commit = [&] { opened.window->commitSingleMeasure(QStringLiteral("Enter fret"), 0, 500, measure, after, false); };
        const auto back = [&] { opened.window->undoStack.undo(); };
        if (!undo) {
            timed(state, opened, commit);
            state.PauseTiming();
            opened.untilPainted(back);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            opened.untilPainted(commit);
            state.ResumeTiming();
            timed(state, opened, back);
        }
    }
}

void oneMeasureCommit(benchmark::State& state) { oneMeasureCommitAndUndo(state, false); }
BENCHMARK(oneMeasureCommit)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

void oneMeasureUndo(benchmark::State& state) { oneMeasureCommitAndUndo(state, true); }
BENCHMARK(oneMeasureUndo)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

// "Bar_Insert" with the cursor on bar 1: the in-place insertion, then its undo outside the timing.
void barInsertAtBarOne(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0);
        state.ResumeTiming();
        timed(state, opened, [&] { opened.window->dispatch(QStringLiteral("Bar_Insert"), QStringLiteral("Insert")); });
        state.PauseTiming();
        if (opened.window->score->barCount != 1001)
            state.SkipWithError("no bar was inserted");
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}
BENCHMARK(barInsertAtBarOne)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);

// "Bar_Delete" on bar 1 through the whole-document commit, and its undo, each to the repainted page.
void barDeleteAndUndo(benchmark::State& state, bool undo)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0);
        state.ResumeTiming();
        const auto remove = [&] { opened.window->dispatch(QStringLiteral("Bar_Delete"), QStringLiteral("Delete")); };
        const auto back = [&] { opened.window->undoStack.undo(); };
        if (!undo) {
            timed(state, opened, remove);
            state.PauseTiming();
            if (opened.window->score->barCount != 999)
                state.SkipWithError("no bar was deleted");
            opened.untilPainted(back);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            opened.untilPainted(remove);
            state.ResumeTiming();
            timed(state, opened, back);
            if (opened.window->score->barCount != 1000)
                state.SkipWithError("the bar did not come back");
        }
    }
}

void barDelete(benchmark::State& state) { barDeleteAndUndo(state, false); }
BENCHMARK(barDelete)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void barDeleteUndo(benchmark::State& state) { barDeleteAndUndo(state, true); }
BENCHMARK(barDeleteUndo)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}
