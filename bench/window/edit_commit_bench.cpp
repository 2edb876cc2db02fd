// Edits of a generated 1,000-bar, 10-track score in a shown window, each timed from the call to the score
// page's finished repaint: a one-measure commit and its undo (target: under 16 ms each, one frame), a bar
// inserted before bar 1 in place (under 150 ms), and a bar deleted in place and its undo (under 1.5 s
// each).
#include "bench/window/edited_window.h"

namespace {

using tesk::Json;
using namespace tesk::bench;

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

// "Bar_Delete" on bar 1, taken out in place, and its undo, each to the repainted page.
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
