// The instrument panels on the generated score of 1,000 bars in 10 tracks: one refresh per playback-position
// update with the keyboard, the fretboard, the pads' lit notes and the piano roll's keyboard column all shown
// (target under 2 ms), with and without the repaints it causes; and one repaint of a fretboard of 16 strings and
// 36 frets labelled with a scale and current notes (target under 4 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

#include <memory>

#include "bench/bench_scores.h"
#include "model/score.h"
#include "panels/fretboard.h"
#include "panels/panel_holders.h"
#include "panels/panel_sync.h"
#include "panels/percussion_pads.h"
#include "panels/piano_keyboard.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/window/window_test_app.h"

namespace {

// The scale library's first entries are enough for the scale mode's work.
const tesk::keyboard::ScaleTable benchScales{{0, 2, 4, 5, 7, 9, 11}, {0, 2, 4, 7, 9}};

struct ShownPanels {
    std::unique_ptr<tesk::Score> score = tesk::bench::generatedScore();
    QWidget window;
    KeyboardPanel* keyboard = nullptr;
    FretboardPanel* fretboard = nullptr;
    PianoRollView* pianoRoll = nullptr;
    tesk::panels::PercussionPads* pads = nullptr;

    ShownPanels()
    {
        auto* layout = new QVBoxLayout(&window);
        keyboard = new KeyboardPanel(4);
        fretboard = new FretboardPanel(4);
        pianoRoll = new PianoRollView(score.get(), 0, 0, nullptr);
        // No settings file: the pads take their default drums.
        pads = new tesk::panels::PercussionPads(QString(), [](QDialog&) { return 0; });
        layout->addWidget(keyboard);
        layout->addWidget(fretboard);
        layout->addWidget(pads);
        layout->addWidget(pianoRoll, 1);
        window.resize(1600, 900);
        window.show();
        QApplication::processEvents();
    }

    // What the window's refresh hands to each panel at the played tick.
    void refresh(std::int64_t tick, int mode)
    {
        tesk::panels::PanelPoint point;
        point.track = 0;
        point.tick = tick;
        point.playing = true;
        point.mode = mode;
        pads->setLitNotes(tesk::panels::litDrumNotes(*score, point));
        tesk::panels::refreshFretboard(*fretboard, *score, point, benchScales);
        tesk::panels::refreshPianoRoll(*pianoRoll, *score, point, {}, benchScales);
        tesk::panels::refreshKeyboard(*keyboard->keyboard, *score, point, benchScales);
    }
};

// A playback poll every 30 ms at 120 beats a minute moves the tick by about 58.
void panelRefreshPerPosition(benchmark::State& state)
{
    tesk::testing::windowApplication();
    ShownPanels panels;
    const int mode = static_cast<int>(state.range(0));
    const bool paint = state.range(1) != 0;
    const std::int64_t end = 960 + std::int64_t(panels.score->barCount) * 3840;
    std::int64_t tick = 960;
    for (auto _ : state) {
        panels.refresh(tick, mode);
        if (paint)
            QApplication::processEvents();
        tick += 58;
        if (tick >= end)
            tick = 960;
    }
    state.SetLabel(std::string(paint ? "with repaints" : "refresh only") + ", mode " + std::to_string(mode));
}
BENCHMARK(panelRefreshPerPosition)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({5, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

void fretboardRepaint(benchmark::State& state)
{
    tesk::testing::windowApplication();
    tesk::Track track;
    track.stringCount = 16;
    for (int s = 0; s < 16; ++s)
        track.tuning.push_back(76 - 3 * s);
    track.offset = 2;
    Fretboard board;
    board.setTrack(track, 36);
    tesk::keyboard::FretboardShown shown;
    for (int s = 1; s <= 16; ++s)
        shown.current.emplace(s, (s * 5) % 36);
    shown.scale = tesk::keyboard::scalePitches(0, 0, benchScales);
    board.updateNotes(shown, 0);
    QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
    // With a new track every time, the neck is drawn again too, as after a track or capo change.
    const bool newNeck = state.range(0) != 0;
    int capo = 2;
    for (auto _ : state) {
        if (newNeck) {
            capo = capo == 2 ? 3 : 2;
            track.offset = capo;
            board.setTrack(track, 36);
        }
        board.render(&image);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(newNeck ? "new neck, " : "") + "16 strings, 36 frets, "
                   + std::to_string(shown.current.size()) + " current and scale labels");
}
BENCHMARK(fretboardRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}
