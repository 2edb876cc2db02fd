// The drum pads' share of one refresh per playback-position update on the generated score of 1,000 bars in 10
// tracks, its first track played as a drum kit: the lit notes at the played tick handed to the sixteen shown pads,
// with the repaints of the pads whose light changed.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "bench/bench_scores.h"
#include "model/score.h"
#include "panels/panel_sync.h"
#include "panels/percussion_pads.h"
#include "tests/window/window_test_app.h"

namespace {

std::unique_ptr<tesk::Score> drumKitScore()
{
    tesk::Json document = tesk::bench::generatedScore()->document;
    document["song"]["tracks"][0]["isPercussionTrack"] = true;
    return std::make_unique<tesk::Score>(std::move(document));
}

void padRefreshPerPosition(benchmark::State& state)
{
    tesk::testing::windowApplication();
    const std::unique_ptr<tesk::Score> score = drumKitScore();
    tesk::panels::PercussionPads pads(QString(), {});
    pads.show();
    QApplication::processEvents();
    const std::int64_t end = 960 + std::int64_t(score->barCount) * 3840;
    tesk::panels::PanelPoint point;
    point.track = 0;
    point.tick = 960;
    point.playing = true;
    point.mode = 1;
    std::int64_t lit = 0;
    for (auto _ : state) {
        const std::set<int> notes = tesk::panels::litDrumNotes(*score, point);
        lit += static_cast<std::int64_t>(notes.size());
        pads.setLitNotes(notes);
        QApplication::processEvents();
        point.tick += 58;
        if (point.tick >= end)
            point.tick = 960;
    }
    benchmark::DoNotOptimize(lit);
    state.SetLabel("pads lit and repainted");
}
BENCHMARK(padRefreshPerPosition)->Unit(benchmark::kMicrosecond);

}
