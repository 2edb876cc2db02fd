// "Transpose" +5 over the whole track of all tracks of the generated 1,000-bar, 10-track score, from OK to the
// committed undo step (target 1 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>

#include "bench/bench_scores.h"
#include "dialogs/modal_runner.h"
#include "dialogs/range/range_commands.h"
#include "tests/common/modal_script.h"
#include "tests/editing/edit_host_fixture.h"

#include <chrono>

namespace {

void transposeWholeGeneratedScore(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "dialogs_range_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: destroyed among the statics it would outlive the widgets' own.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
    const std::unique_ptr<tesk::Score> generated = tesk::bench::generatedScore();
    for (auto _ : state) {
        tesk::testing::RecordingHost host(generated->document);
        tesk::dialogs::ModalRunner runner;
        std::chrono::steady_clock::duration took{};
        runner.setScript([&](QDialog& dialog) {
            tesk::testing::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
            tesk::testing::tick(dialog, QStringLiteral("TransposeAllTracks"), true);
            tesk::testing::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(5);
            const auto began = std::chrono::steady_clock::now();
            tesk::testing::press(dialog, QDialogButtonBox::Ok);
            took = -began.time_since_epoch();
        });
        const tesk::rangeTools::Context context{host, runner, nullptr, QString()};
        tesk::rangeTools::run(QStringLiteral("Tools_Transpose"), context);
        took += std::chrono::steady_clock::now().time_since_epoch();
        if (host.stack.entries.size() != 1)
            state.SkipWithError("the transposition was not committed");
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
}
BENCHMARK(transposeWholeGeneratedScore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}
