// A one-bar edit of a 1,000-bar score as the window commits it: the compiled measure replaced in place, then
// dropMeasureCaches, invalidateBar and the relayout keeping every other bar's caches (target: under 16 ms, one
// frame), beside a relayout from scratch of the same score for comparison.
#include "tests/view/view_score_builder.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <utility>

namespace {

using namespace tesk::testing;

// The page needs a widget application; a benchmark run that already made a plain GUI application cannot have one.
bool widgetApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "incremental_bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives as long as the process
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

std::shared_ptr<tesk::Score> thousandBars()
{
    TrackBuilder builder;
    for (int bar = 0; bar < 1000; ++bar) {
        builder.bar();
        builder.last().headerIndex = bar;
        for (int i = 0; i < 8; ++i)
            builder.beat(played(8, {tab(1 + (bar + i) % 4, (bar * 3 + i * 5) % 12), tab(5 + i % 2, (bar + i) % 5)}));
        if (bar % 10 == 0)
            builder.voice(1).beats(4, played(4, {tab(6, 3)}));
    }
    return std::make_shared<tesk::Score>(scoreOf({builder.build()}));
}

void oneBarEdit(benchmark::State& state, bool incremental)
{
    if (!widgetApplication()) {
        state.SkipWithError("run this benchmark on its own (--benchmark_filter=Edit)");
        return;
    }
    const auto score = thousandBars();
    ScorePage page;
    page.musicFontFamily = tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + "/assets/Tesk.ttf");
    page.setScore(score);
    page.relayout(false);
    auto& measures = score->tracks[0].measures;
    int bar = 0;
    int fret = 0;
    for (auto _ : state) {
        bar = (bar + 37) % 1000;
        fret = (fret + 1) % 12;
        tesk::Measure& slot = measures[static_cast<std::size_t>(bar)];
        tesk::Measure replacement = slot;
        replacement.beats[3].notes[0].fret = fret;
        if (incremental) {
            // The window's order: the caches learn of the new record while the slot still holds the old one.
            page.dropMeasureCaches(0, slot, replacement);
            slot = std::move(replacement);
            page.invalidateBar(0, bar);
        } else {
            slot = std::move(replacement);
            page.relayout(false);
        }
    }
    state.counters["rows"] = double(page.rows.size());
    if (!page.layoutError.empty())
        state.SkipWithError(page.layoutError.c_str());
}

void BM_OneBarEditIncremental(benchmark::State& state)
{
    oneBarEdit(state, true);
}
BENCHMARK(BM_OneBarEditIncremental)->Unit(benchmark::kMillisecond);

void BM_OneBarEditFromScratch(benchmark::State& state)
{
    oneBarEdit(state, false);
}
BENCHMARK(BM_OneBarEditFromScratch)->Unit(benchmark::kMillisecond);

}
