// Effect and position commands on a generated 1,000-bar, 10-track score in a shown window, each timed from the
// dispatched command to the score page's finished repaint: palm mute over a whole-track selection and its undo
// (target: under 500 ms each), a single-note transposition (under 16 ms), and the action refresh with the rhythm
// marks at the cursor and over a whole-file selection (under 1 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

// Paints the score page when its paint event comes and counts the paints.
class EffectPagePaints : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        static_cast<QWidget*>(watched)->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        ++paints;
        return true;
    }
};

struct EffectWindow {
    QTemporaryDir folder;
    QStringList messages;
    EffectPagePaints counter;
    std::unique_ptr<MainWindow> window;

    EffectWindow()
    {
        window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->resize(1280, 900);
        window->show();
        const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10));
        window->installScore(std::make_shared<tesk::Score>(tesk::gp::decode(bytes)), true);
        window->scorePage->installEventFilter(&counter);
        wait(1000);
    }

    static void wait(int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Runs the action and returns once the page has painted after it; false when no paint came within 10 s.
    bool paintedAfter(const std::function<void()>& action)
    {
        const int before = counter.paints;
        action();
        const QDeadlineTimer deadline(10000);
        while (counter.paints == before && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        return counter.paints != before;
    }

    void cursorAt(int bar, int string)
    {
        QThreadPool::globalInstance()->waitForDone();
        ScorePage& page = *window->scorePage;
        page.selectionActive = false;
        page.cursorBar = bar;
        page.cursorBeat = 0;
        page.cursorVoice = 0;
        page.cursorString = string;
        window->syncViewsToCursor(true);
        wait(50);
    }

    void run(const char* id) { window->dispatch(QLatin1String(id), QLatin1String(id)); }
};

EffectWindow& effectWindow()
{
    static EffectWindow opened;
    return opened;
}

// The machine is shared: the fastest repetition is the figure the command itself costs.
double quickest(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

void timedUntilPainted(benchmark::State& state, EffectWindow& opened, const std::function<void()>& action)
{
    QElapsedTimer clock;
    clock.start();
    if (!opened.paintedAfter(action))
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
            opened.paintedAfter(back);
        } else {
            opened.paintedAfter(mute);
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
BENCHMARK(palmMuteOverWholeTrack)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", quickest)->Iterations(1)->Repetitions(8)->ReportAggregatesOnly(true);
BENCHMARK(palmMuteOverWholeTrackUndo)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", quickest)->Iterations(1)->Repetitions(8)->ReportAggregatesOnly(true);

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
BENCHMARK(singleNoteTranspose)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", quickest)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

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
