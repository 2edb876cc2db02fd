// The bend dialog: an accepted bend on the generated 1,000-bar, 10-track score in a shown window, timed from OK to
// the score page's finished repaint (target: under 16 ms, one bar through the track working copy), and the dialog
// on the longest curve the file reader takes (4,096 points, held by a table model): opening it and one click on its
// curve (targets: under 200 ms each).
#include <benchmark/benchmark.h>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <memory>

#include "bench/window/shown_window.h"
#include "dialogs/effects/bend_effect_dialog.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/window/window_test_app.h"

namespace {

using tesk::bench::fastest;

struct BendWindow : tesk::bench::ShownWindow {
    BendWindow()
        : ShownWindow(std::make_shared<tesk::Score>(
              tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)))))
    {
    }
};

BendWindow& bendWindow()
{
    static BendWindow opened;
    return opened;
}

void okPressed(QDialog& dialog)
{
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            ok->click();
            return;
        }
}

// Bar 500's first beat holds a note on string 3 of every track; each run bends it anew and undoes the bend.
void acceptedBend(benchmark::State& state)
{
    BendWindow& opened = bendWindow();
    opened.window->scorePage->selectionActive = false;
    opened.window->scorePage->cursorVoice = 0;
    opened.window->scorePage->cursorString = 3;
    opened.cursorTo(500);
    QElapsedTimer clock;
    opened.window->modalRunner.setScript([&clock](QDialog& dialog) {
        clock.start();
        okPressed(dialog);
    });
    for (auto _ : state) {
        const std::size_t steps = opened.window->undoStack.entries.size();
        if (!opened.untilPainted([&] { opened.window->dispatch(QStringLiteral("NoteEffect_Bend"), QStringLiteral("NoteEffect_Bend")); }))
            state.SkipWithError("the page did not repaint");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (opened.window->undoStack.entries.size() != steps + 1)
            state.SkipWithError("the bend made no undo step");
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        opened.window->undoStack.clear();
        opened.settleFreeing();
    }
}
BENCHMARK(acceptedBend)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);

tesk::Json longestCurve()
{
    tesk::Json points = tesk::Json::array();
    for (int i = 0; i < 4096; ++i)
        points.push_back({{"$type", "BendPoint"}, {"position", i * 12 / 4095}, {"value", (i % 13)}, {"vibrato", i % 7 == 0}});
    return {{"$type", "BendEffect"}, {"type", {{"$enum", "BendType"}, {"value", 0}}}, {"value", 300}, {"points", points}};
}

// The removed point rows' widgets are deleted once the event loop comes round; that is no part of the timing.
void deleteLeftovers(benchmark::State& state)
{
    state.PauseTiming();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
}

void bendDialogOnTheLongestCurve(benchmark::State& state)
{
    tesk::testing::windowApplication();
    const tesk::Json curve = longestCurve();
    for (auto _ : state) {
        auto dialog = std::make_unique<BendEffectDialog>(curve, false, nullptr);
        benchmark::DoNotOptimize(dialog->curve);
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
        deleteLeftovers(state);
    }
}
BENCHMARK(bendDialogOnTheLongestCurve)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(8)->ReportAggregatesOnly(true);

void curveClickOnTheLongestCurve(benchmark::State& state)
{
    tesk::testing::windowApplication();
    BendEffectDialog dialog(longestCurve(), false, nullptr);
    for (auto _ : state) {
        // A right click toggles the vibrato of the first point at the middle: the curve keeps its length.
        dialog.pointClicked(6, 4, true);
        deleteLeftovers(state);
    }
    if (dialog.collectPoints().size() != 4096)
        state.SkipWithError("the curve lost points");
}
BENCHMARK(curveClickOnTheLongestCurve)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(8)->ReportAggregatesOnly(true);

}
