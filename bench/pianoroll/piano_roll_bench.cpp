// The piano roll on a generated dense score of 1,000 bars in 10 tracks, in a 1600 x 900 pane: scrolling one screen
// to a repainted canvas, ruler and keyboard column with the nine other tracks as ghosts (target: one frame, 16 ms),
// and a wheel zoom step, which collects every note again, for the track alone (target 30 ms) and with the ghosts
// (target 150 ms), also when half the notes are ties whose note is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "bench/bench_scores.h"
#include "model/score.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/window/window_test_app.h"

namespace {

// Sixteenths in chords of two and three notes, every track's frets shifted its own way; with headless ties every
// other beat's notes are ties whose pitch no earlier note has.
std::unique_ptr<tesk::Score> denseScore(bool headlessTies)
{
    std::vector<tesk::Track> tracks;
    for (int t = 0; t < 10; ++t) {
        tesk::bench::DenseShape shape;
        shape.fretShift = [t](int bar) { return (bar * 5 + t * 3) % 12; };
        shape.headlessTies = headlessTies;
        shape.palmMutes = true;
        tracks.push_back(tesk::bench::denseTrack(1000, shape));
    }
    return std::make_unique<tesk::Score>(tesk::testing::scoreOf(std::move(tracks)));
}

struct Pane {
    std::unique_ptr<tesk::Score> score;
    std::unique_ptr<PianoRollView> view;

    Pane(bool ghosts, bool headlessTies) : score(denseScore(headlessTies))
    {
        tesk::testing::windowApplication();
        view = std::make_unique<PianoRollView>(score.get(), 0, 0, nullptr);
        view->resize(1600, 900);
        view->show();
        QApplication::processEvents();
        view->setMultitrack(ghosts, {});
        QApplication::processEvents();
    }
};

void scrollOneScreen(benchmark::State& state)
{
    Pane pane(true, false);
    QScrollBar* horizontal = pane.view->scrollArea()->horizontalScrollBar();
    const int screen = pane.view->scrollArea()->viewport()->width();
    for (auto _ : state) {
        const int next = horizontal->value() + screen;
        horizontal->setValue(next > horizontal->maximum() ? 0 : next);
        pane.view->repaint();
    }
    state.counters["ghosts"] = static_cast<double>(pane.view->canvas()->ghosts().size());
    state.counters["notes"] = static_cast<double>(pane.view->canvas()->items().size());
}

void wheelZoomStep(benchmark::State& state, bool ghosts, bool headlessTies)
{
    Pane pane(ghosts, headlessTies);
    bool in = true;
    for (auto _ : state) {
        QWheelEvent wheel(QPointF(300, 300), QPointF(300, 300), QPoint(), QPoint(0, in ? 120 : -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        pane.view->wheelZoomScroll(&wheel);
        in = !in;
    }
    state.counters["notes"] = static_cast<double>(pane.view->canvas()->items().size());
    state.counters["ghosts"] = static_cast<double>(pane.view->canvas()->ghosts().size());
}

void zoomTrackAlone(benchmark::State& state)
{
    wheelZoomStep(state, false, false);
}

void zoomWithGhosts(benchmark::State& state)
{
    wheelZoomStep(state, true, false);
}

void zoomTrackAloneHeadlessTies(benchmark::State& state)
{
    wheelZoomStep(state, false, true);
}

void zoomWithGhostsHeadlessTies(benchmark::State& state)
{
    wheelZoomStep(state, true, true);
}

}

BENCHMARK(scrollOneScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(zoomTrackAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(zoomWithGhosts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(zoomTrackAloneHeadlessTies)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(zoomWithGhostsHeadlessTies)->Unit(benchmark::kMillisecond)->MinTime(2.0);
