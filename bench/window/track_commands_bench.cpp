// The track and mix-table commands on the generated 1,000-bar, 10-track score with a mix-table change every 16
// bars: "Beat_MixTable" from the command to the shown dialog (target: under 50 ms), a dense track's tuning changed
// with its notes refingered, from OK to the repainted page (under 500 ms), and a track inserted (under 500 ms).
#include "bench/window/edited_window.h"

#include <QMessageBox>
#include <QSpinBox>

#include "model/defaults.h"
#include "tests/common/modal_script.h"

namespace {

using namespace tesk::bench;
using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Builds the window on first use and keeps it for all later repetitions, so generating the score
// is not repeated. Encoding and decoding the song gives the document the form that the reader
// produces.
EditedWindow& mixedWindow()
{
    static EditedWindow opened([] {
        Json document = tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)));
        Json change = tesk::editing::defaults().at("MixTableChange");
        change["volume"] = tesk::editing::defaults().at("MixTableItem");
        Json& measures = document["song"]["tracks"][0]["measures"];
        for (std::size_t bar = 0; bar < measures.size(); bar += 16) {
            // The volumes run from 8 to 15 and start again: bar 16 gets 9, bar 112 gets 15 and bar
            // 128 is back at 8.
            change["volume"]["value"] = int(8 + bar / 16 % 8);
            measures[bar]["voices"][0]["beats"][0]["effect"]["mixTableChange"] = change;
        }
        return std::make_shared<tesk::Score>(std::move(document));
    }());
    return opened;
}

// The figure is taken inside the script, when the runner hands it the dialog, so closing the
// dialog and returning from dispatch are not counted. Rejecting ends the dialog without accepting
// any change to the shared score.
void mixTableShown(benchmark::State& state)
{
    EditedWindow& opened = mixedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(999);
        QElapsedTimer clock;
        // Stays at -1 when no dialog reaches the script, which is how the check after dispatch
        // tells a failed command from a fast one.
        qint64 shownAt = -1;
        opened.window->modalRunner.setScript([&](QDialog& dialog) {
            shownAt = clock.nsecsElapsed();
            dialog.reject();
        });
        state.ResumeTiming();
        clock.start();
        opened.window->dispatch(QStringLiteral("Beat_MixTable"), QStringLiteral("Mix Table"));
        state.PauseTiming();
        if (shownAt < 0)
            state.SkipWithError(("no mix table; " + opened.messages.join('|').toStdString()).c_str());
        state.SetIterationTime(double(std::max<qint64>(shownAt, 0)) / 1e9);
        // The script holds references to this pass's clock and result, so it has to be cleared
        // before they go out of scope.
        opened.window->modalRunner.setScript({});
        state.ResumeTiming();
    }
}
BENCHMARK(mixTableShown)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// One script answers both dialogs: it sets the string and presses OK in the properties, then says
// Yes to the message box that may follow. The clock runs from that OK until untilPainted returns,
// so building the dialog is left out.
void retuneDenseTrack(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    int pitch = 38;
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0);
        QElapsedTimer clock;
        qint64 okAt = -1;
        // Flipping between 38 and 39 makes successive passes ask for different pitches; the first
        // pass of a run asks for 39.
        pitch = pitch == 38 ? 39 : 38;
        opened.window->modalRunner.setScript([&](QDialog& dialog) {
            // Tested first because the message box does not hold the spin box looked up below.
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                box->button(QMessageBox::Yes)->click();
                return;
            }
            widgetNamed<QSpinBox>(dialog, "TrackString_6").setValue(pitch);
            clock.start();
            okAt = 0;
            press(dialog, QDialogButtonBox::Ok);
        });
        const int steps = opened.window->undoStack.index;
        state.ResumeTiming();
        if (!opened.untilPainted([&] { opened.window->dispatch(QStringLiteral("Track_Properties"), QStringLiteral("Properties")); }))
            state.SkipWithError("no paint");
        // Without an OK the clock was never started and has no valid reading, so zero is reported.
        state.SetIterationTime(okAt < 0 ? 0.0 : double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        // Exactly one new undo step proves the retuning was committed. SkipWithError does not
        // leave the loop body, so the clean-up below still runs.
        if (opened.window->undoStack.index != steps + 1)
            state.SkipWithError(("no retuning was committed; " + opened.messages.join('|').toStdString()).c_str());
        opened.window->modalRunner.setScript({});
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}
BENCHMARK(retuneDenseTrack)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Here the whole dispatch is timed, the dialog being opened and accepted included. Undoing
// afterwards keeps tracks from piling up in the window shared with the retuning benchmark.
void insertTrack(benchmark::State& state)
{
    EditedWindow& opened = editedWindow();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0);
        opened.window->modalRunner.setScript([](QDialog& dialog) { press(dialog, QDialogButtonBox::Ok); });
        const int steps = opened.window->undoStack.index;
        state.ResumeTiming();
        timed(state, opened, [&] { opened.window->dispatch(QStringLiteral("Track_Insert"), QStringLiteral("Insert Track")); });
        state.PauseTiming();
        if (opened.window->undoStack.index != steps + 1)
            state.SkipWithError(("no track was inserted; " + opened.messages.join('|').toStdString()).c_str());
        opened.window->modalRunner.setScript({});
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}
BENCHMARK(insertTrack)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}
