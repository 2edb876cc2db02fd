// Effect and position commands on a generated 1,000-bar, 10-track score in a shown window, each timed from the
// dispatched command to the score page's finished repaint: palm mute over a whole-track selection and its undo
// (target: under 500 ms each), a single-note transposition (under 16 ms), and the action refresh with the rhythm
// marks at the cursor and over a whole-file selection (under 1 ms).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <functional>
#include <memory>

#include "bench/window/shown_window.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"

namespace {

using tesk::bench::fastest;

// The shown window with the cursor placed on a string and commands run by their ids.
struct EffectWindow : tesk::bench::ShownWindow {
    EffectWindow()
        : ShownWindow(std::make_shared<tesk::Score>(
              tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)))))
    {
    }

    void cursorAt(int bar, int string)
    {
        window->scorePage->selectionActive = false;
        window->scorePage->cursorVoice = 0;
        window->scorePage->cursorString = string;
        cursorTo(bar);
    }

    void run(const char* id) { window->dispatch(QLatin1String(id), QLatin1String(id)); }
};

EffectWindow& effectWindow()
{
    static EffectWindow opened;
    return opened;
}

void timedUntilPainted(benchmark::State& state, EffectWindow& opened, const std::function<void()>& action)
{
    QElapsedTimer clock;
    clock.start();
    if (!opened.untilPainted(action))
        state.SkipWithError("the page did not repaint");
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
}

void palmMuteWholeTrack(benchmark::State& state, bool undo)
{
    EffectWindow& opened = effectWindow();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorAt(0, 1);
        opened.run("Edit_SelectAll");
        const std::size_t steps = opened.window->undoStack.entries.size();
        const auto mute = [&] { opened.run("NoteEffect_PalmMute"); };
        const auto back = [&] { opened.window->undoStack.undo(); };
        if (!undo) {
            state.ResumeTiming();
            timedUntilPainted(state, opened, mute);
            state.PauseTiming();
            if (opened.window->undoStack.entries.size() != steps + 1)
                state.SkipWithError("palm mute made no undo step");
            opened.untilPainted(back);
        } else {
            opened.untilPainted(mute);
            state.ResumeTiming();
            timedUntilPainted(state, opened, back);
            state.PauseTiming();
        }
        opened.window->undoStack.clear();
        state.ResumeTiming();
    }
}

void palmMuteOverWholeTrack(benchmark::State& state) { palmMuteWholeTrack(state, false); }
void palmMuteOverWholeTrackUndo(benchmark::State& state) { palmMuteWholeTrack(state, true); }
BENCHMARK(palmMuteOverWholeTrack)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(8)->ReportAggregatesOnly(true);
BENCHMARK(palmMuteOverWholeTrackUndo)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(8)->ReportAggregatesOnly(true);

// Bar 500's first beat holds string 3 fret 8 on every track; up and down alternate so the note stays near.
void singleNoteTranspose(benchmark::State& state)
{
    EffectWindow& opened = effectWindow();
    opened.cursorAt(500, 3);
    bool up = true;
    for (auto _ : state) {
        timedUntilPainted(state, opened, [&] { opened.run(up ? "Note_TransposeUpSemitone" : "Note_TransposeDownSemitone"); });
        up = !up;
    }
}
BENCHMARK(singleNoteTranspose)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

// The rhythm marks and the refresh of every action, as after each command and cursor move.
void actionRefresh(benchmark::State& state, bool wholeFile)
{
    EffectWindow& opened = effectWindow();
    opened.cursorAt(500, 3);
    if (wholeFile)
        opened.run("Edit_SelectAll");
    for (auto _ : state)
        opened.window->syncRhythm(true);
}

void actionRefreshAtTheCursor(benchmark::State& state) { actionRefresh(state, false); }
void actionRefreshOverWholeFile(benchmark::State& state) { actionRefresh(state, true); }
BENCHMARK(actionRefreshAtTheCursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(actionRefreshOverWholeFile)->Unit(benchmark::kMicrosecond);

}
