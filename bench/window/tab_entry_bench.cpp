// Keyboard tab entry on a generated 1,000-bar, 10-track score in a shown window, each timed from the key event
// (or command) to the score page's finished repaint: a digit, "X", "O", "+" and a Right that adds a rest (target:
// under 16 ms each, one frame); Delete on a note, "Beat_Delete" and "Rhythm_Rest" at the cursor (under 150 ms
// each); and a note-value change over a whole-track range (under 1.5 s). Every edit is undone outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>
#include <functional>
#include <memory>

#include "bench/window/shown_window.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
using tesk::bench::fastest;
using EntryWindow = tesk::bench::ShownWindow;

constexpr int editedBar = 500;

// One shown window holding the generated score, kept for every benchmark of the run.
EntryWindow& entryWindow()
{
    static EntryWindow opened(std::make_shared<tesk::Score>(
        tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)))));
    return opened;
}

// The edit timed from the call to the repainted page.
void timedToPaint(benchmark::State& state, EntryWindow& opened, const std::function<void()>& edit)
{
    QElapsedTimer clock;
    clock.start();
    if (!opened.untilPainted(edit))
        state.SkipWithError("the page did not repaint");
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
}

// A key pressed on the score page as the window system hands it over: through the application's filter.
void pressKey(MainWindow& window, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(window.scorePage, &press);
}

// The cursor on a beat of the edited bar, on the string of its first note when it has one.
void placeCursor(EntryWindow& opened, int beat)
{
    opened.cursorTo(editedBar);
    MainWindow& window = *opened.window;
    const Json& beats = window.score->document["song"]["tracks"][0]["measures"][editedBar]["voices"][0]["beats"];
    int string = 1;
    if (static_cast<std::size_t>(beat) < beats.size() && !beats[static_cast<std::size_t>(beat)]["notes"].empty())
        string = beats[static_cast<std::size_t>(beat)]["notes"][0]["string"].get<int>();
    window.scorePage->cursorBeat = beat;
    window.scorePage->cursorString = string;
    window.syncViewsToCursor(false);
    window.pendingFretDigit = -1;
}

// Runs the edit once per repetition, timed to the repaint, with the cursor placed before and the edit undone after.
void timedEdit(benchmark::State& state, const std::function<void(EntryWindow&)>& prepare,
               const std::function<void(MainWindow&)>& edit)
{
    EntryWindow& opened = entryWindow();
    for (auto _ : state) {
        state.PauseTiming();
        prepare(opened);
        const int steps = opened.window->undoStack.index;
        state.ResumeTiming();
        timedToPaint(state, opened, [&] { edit(*opened.window); });
        state.PauseTiming();
        if (opened.window->undoStack.index != steps + 1) {
            state.SkipWithError("the edit made no undo step");
            break;
        }
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}

void onBeat(EntryWindow& opened)
{
    placeCursor(opened, 2);
}

void digitKey(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { pressKey(window, Qt::Key_7, QStringLiteral("7")); });
}

void deadNoteKey(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { pressKey(window, Qt::Key_X, QStringLiteral("x")); });
}

void ghostNoteKey(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { pressKey(window, Qt::Key_O, QStringLiteral("o")); });
}

void shorterKey(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { pressKey(window, Qt::Key_Plus, QStringLiteral("+")); });
}

// Right at the append position of a bar one quarter short: a quarter rest fills it and the cursor goes on.
void rightAddsRest(benchmark::State& state)
{
    EntryWindow& opened = entryWindow();
    placeCursor(opened, 3);
    opened.untilPainted([&] { opened.window->rhythmCommand(QStringLiteral("Beat_Delete")); });
    timedEdit(state, [](EntryWindow& shortBar) { placeCursor(shortBar, 3); },
              [](MainWindow& window) { pressKey(window, Qt::Key_Right); });
    opened.untilPainted([&] { opened.window->undoStack.undo(); });
}

void deleteNoteKey(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { pressKey(window, Qt::Key_Delete); });
}

void beatDelete(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { window.rhythmCommand(QStringLiteral("Beat_Delete")); });
}

void restAtCursor(benchmark::State& state)
{
    timedEdit(state, onBeat, [](MainWindow& window) { window.rhythmCommand(QStringLiteral("Rhythm_Rest")); });
}

// Every bar of the cursor track selected, and every beat made an eighth.
void noteValueOverTrack(benchmark::State& state)
{
    const auto selectTrack = [](EntryWindow& opened) {
        placeCursor(opened, 0);
        ScorePage& page = *opened.window->scorePage;
        const int last = opened.window->score->barCount - 1;
        page.selectionAnchor = {0, opened.window->score->tracks[0].measures[0].start};
        page.selectionEnd = {last, opened.window->score->tracks[0].measures[static_cast<std::size_t>(last)].start};
        page.wholeBarSelection = true;
        page.selectionActive = true;
    };
    timedEdit(state, selectTrack, [](MainWindow& window) { window.rhythmCommand(QStringLiteral("Rhythm_Eighth")); });
}

#define TESK_ENTRY_BENCHMARK(name, repetitions)                                                                   \
    BENCHMARK(name)                                                                                               \
        ->Unit(benchmark::kMillisecond)                                                                           \
        ->UseManualTime()                                                                                         \
        ->ComputeStatistics("min", fastest)                                                                       \
        ->Iterations(1)                                                                                           \
        ->Repetitions(repetitions)                                                                                \
        ->ReportAggregatesOnly(true)

TESK_ENTRY_BENCHMARK(digitKey, 20);
TESK_ENTRY_BENCHMARK(deadNoteKey, 20);
TESK_ENTRY_BENCHMARK(ghostNoteKey, 20);
TESK_ENTRY_BENCHMARK(shorterKey, 20);
TESK_ENTRY_BENCHMARK(rightAddsRest, 20);
TESK_ENTRY_BENCHMARK(deleteNoteKey, 10);
TESK_ENTRY_BENCHMARK(beatDelete, 10);
TESK_ENTRY_BENCHMARK(restAtCursor, 10);
TESK_ENTRY_BENCHMARK(noteValueOverTrack, 5);

}
