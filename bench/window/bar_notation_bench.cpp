// Bar-header commands on the generated 1,000-bar, 10-track score through the scripted dialog runner, each timed
// from the command to the repainted page: a key signature "Until The End" from bar 1 and its undo (target: under
// 400 ms each), a time signature "Until The End" (under 500 ms) and a double-bar toggle (under 250 ms).
#include "bench/window/edited_window.h"

#include <QComboBox>
#include <QRadioButton>

#include "tests/common/modal_script.h"

namespace {

using namespace tesk::bench;
using tesk::testing::choose;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Drives bar-header commands in one shared window and times each until the page is repainted. A
// pass places the cursor, installs a script that will answer the dialog if the command opens one,
// dispatches the command and afterwards undoes it, so the next pass starts from the same score.
// The undo variant swaps the roles: the edit runs untimed and the undo is timed.
void keySignatureUntilTheEnd(benchmark::State& state, bool undo)
{
    EditedWindow& opened = editedWindow();
    bool sharps = false;
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0);
        // Alternates the key between passes of one run; the first pass picks A, the next E flat.
        sharps = !sharps;
        // Must be set before the dispatch, since the script answers the dialog while the command
        // is still running. It captures sharps by value, so it keeps this pass's choice.
        opened.window->modalRunner.setScript([sharps](QDialog& dialog) {
            choose(dialog, QStringLiteral("KeyTonic"), sharps ? QStringLiteral("A") : QStringLiteral("E\u266D"));
            widgetNamed<QRadioButton>(dialog, "KeyExtent2").click();
            press(dialog, QDialogButtonBox::Ok);
        });
        // Read before the edit: exactly one more step afterwards proves that the dialog was
        // accepted and the change committed.
        const int steps = opened.window->undoStack.index;
        const auto edit = [&] {
            opened.window->dispatch(QStringLiteral("BarNotation_KeySignature"), QStringLiteral("Key Signature"));
        };
        const auto back = [&] { opened.window->undoStack.undo(); };
        state.ResumeTiming();
        if (!undo) {
            timed(state, opened, edit);
            state.PauseTiming();
            if (opened.window->undoStack.index != steps + 1)
                state.SkipWithError("no key signature was committed");
            // Takes the key change back untimed, leaving the score and the undo position as this
            // pass found them.
            opened.untilPainted(back);
        } else {
            state.PauseTiming();
            // The edit only prepares the step to be undone, so it is painted to the end before the
            // clock matters; otherwise its repaint could fall into the undo's time.
            opened.untilPainted(edit);
            state.ResumeTiming();
            timed(state, opened, back);
            state.PauseTiming();
        }
        // Both branches arrive here with timing paused, which the single ResumeTiming below relies
        // on. Clearing the script keeps it from answering a later dialog.
        opened.window->modalRunner.setScript({});
        state.ResumeTiming();
    }
}

void keySignature(benchmark::State& state) { keySignatureUntilTheEnd(state, false); }
// UseManualTime reports the time handed to the state rather than the library's own clock. One
// iteration in each of five repetitions gives five separate samples for the minimum.
BENCHMARK(keySignature)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void keySignatureUndo(benchmark::State& state) { keySignatureUntilTheEnd(state, true); }
BENCHMARK(keySignatureUndo)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void timeSignatureUntilTheEnd(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0);
        opened.window->modalRunner.setScript([](QDialog& dialog) {
            // Only the numerator is changed; the denominator stays as the dialog opened with it.
            widgetNamed<QComboBox>(dialog, "Numerator").setEditText(QStringLiteral("3"));
            widgetNamed<QRadioButton>(dialog, "MeterExtent2").click();
            press(dialog, QDialogButtonBox::Ok);
        });
        const int steps = opened.window->undoStack.index;
        state.ResumeTiming();
        timed(state, opened, [&] {
            opened.window->dispatch(QStringLiteral("BarNotation_TimeSignature"), QStringLiteral("Time Signature"));
        });
        state.PauseTiming();
        if (opened.window->undoStack.index != steps + 1)
            state.SkipWithError("no time signature was committed");
        // The script is dropped before the undo, which needs no dialog answered.
        opened.window->modalRunner.setScript({});
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}
BENCHMARK(timeSignatureUntilTheEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void doubleBarToggle(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        // Bar indices count from zero, so this is the 501st bar, in the middle of the score rather
        // than at its start.
        opened.cursorTo(500);
        state.ResumeTiming();
        timed(state, opened,
              [&] { opened.window->dispatch(QStringLiteral("BarNotation_DoubleBar"), QStringLiteral("Double Bar")); });
        state.PauseTiming();
        // Undoing restores the bar line, so each pass toggles from the same state instead of
        // alternating between on and off.
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}
BENCHMARK(doubleBarToggle)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);

}
