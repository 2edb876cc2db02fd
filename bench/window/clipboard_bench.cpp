// The clipboard in a shown window, each edit timed from the command to the score page's finished repaint: 100 bars
// of every track of the largest corpus score pasted at its end (target: under 1.5 s) and that paste's undo (under
// 1 s); a one-bar notes paste into a generated 1,000-bar, 10-track score (under 16 ms); and, with an unchanged
// 16 MiB packet on the clipboard, the cost of refreshing the actions and of reading the packet again (under 1 ms,
// after the packet's one parse).
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/window/shown_window.h"
#include "editing/clipboard/bar_clipboard.h"
#include "editing/clipboard/note_clipboard.h"
#include "editing/clipboard/shared_clipboard.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/defaults.h"
#include "model/score.h"
#include "tests/common/modal_script.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using tesk::Json;

// A shown window whose cursor goes to a track and bar, and whose edits are timed to the repainted page.
struct ClipboardWindow : tesk::bench::ShownWindow {
    using ShownWindow::ShownWindow;

    void cursorTo(int track, int bar)
    {
        settleFreeing();
        window->scorePage->selectionActive = false;
        window->selectTrack(track);
        ShownWindow::cursorTo(bar);
    }

    // Times the edit to the repainted page; false when nothing was painted.
    bool timed(benchmark::State& state, const std::function<void()>& edit)
    {
        QElapsedTimer clock;
        clock.start();
        const bool painted = untilPainted(edit);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        return painted;
    }
};

using tesk::bench::fastest;

ClipboardWindow& corpusWindow()
{
    static ClipboardWindow opened(std::make_shared<tesk::Score>(tesk::gp::readFile(tesk::bench::largestCorpusFile())));
    return opened;
}

ClipboardWindow& generatedWindow()
{
    static ClipboardWindow opened(std::make_shared<tesk::Score>(
        tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)))));
    return opened;
}

// 100 bars of every track through the bar dialog, "Add the clipboard at the end of the score": the score's bars
// copied whole and pasted as often as 100 bars need.
void pasteHundredBars(benchmark::State& state, bool undo)
{
    ClipboardWindow& opened = corpusWindow();
    const int bars = opened.window->score->barCount;
    // The most bars of the score that a whole number of copies makes exactly 100 of.
    int perCopy = 100;
    while (perCopy > bars || 100 % perCopy != 0)
        --perCopy;
    const int count = 100 / perCopy;
    tesk::sharedClipboard::setPacket("bars", tesk::editing::copyBars(opened.window->score->document, 0, 0, perCopy - 1, true));
    opened.window->modalRunner.setScript([count](QDialog& dialog) {
        using namespace tesk::testing;
        widgetNamed<QRadioButton>(dialog, QStringLiteral("PasteAtEnd")).setChecked(true);
        widgetNamed<QSpinBox>(dialog, QStringLiteral("PasteCount")).setValue(count);
        press(dialog, QDialogButtonBox::Ok);
    });
    const auto paste = [&] { opened.window->dispatch(QStringLiteral("Edit_Paste"), QStringLiteral("Paste")); };
    const auto back = [&] { opened.window->undoStack.undo(); };
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0, 0);
        state.ResumeTiming();
        if (!undo) {
            opened.timed(state, paste);
            state.PauseTiming();
            if (opened.window->score->barCount != bars + 100) {
                state.SkipWithError(("no bars were pasted: " + opened.messages.join('|').toStdString()).c_str());
                break;
            }
            opened.untilPainted(back);
            state.ResumeTiming();
        } else {
            state.PauseTiming();
            opened.untilPainted(paste);
            state.ResumeTiming();
            opened.timed(state, back);
            if (opened.window->score->barCount != bars) {
                state.SkipWithError("the bars stayed");
                break;
            }
        }
    }
    state.counters["bars"] = 100;
    state.counters["tracks"] = static_cast<double>(opened.window->score->tracks.size());
}

void hundredBarsPaste(benchmark::State& state) { pasteHundredBars(state, false); }
BENCHMARK(hundredBarsPaste)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void hundredBarsPasteUndo(benchmark::State& state) { pasteHundredBars(state, true); }
BENCHMARK(hundredBarsPasteUndo)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The notes of bar 500 of the first track pasted at the start of bar 501, then undone outside the timing.
void oneBarNotesPaste(benchmark::State& state)
{
    ClipboardWindow& opened = generatedWindow();
    const tesk::Score& score = *opened.window->score;
    const auto& source = score.tracks[0].measures[500];
    tesk::sharedClipboard::setPacket(
        "notes", tesk::editing::copyNotes(score.document, 0, 500, 0, source.start, source.start + source.length - 1));
    const std::size_t before = opened.window->undoStack.entries.size();
    for (auto _ : state) {
        state.PauseTiming();
        opened.cursorTo(0, 501);
        state.ResumeTiming();
        opened.timed(state, [&] { opened.window->dispatch(QStringLiteral("Edit_Paste"), QStringLiteral("Paste")); });
        state.PauseTiming();
        if (opened.window->undoStack.entries.size() != before + 1) {
            state.SkipWithError(("no notes were pasted: " + opened.messages.join('|').toStdString()).c_str());
            break;
        }
        opened.untilPainted([&] { opened.window->undoStack.undo(); });
        state.ResumeTiming();
    }
}
BENCHMARK(oneBarNotesPaste)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastest)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

// A "bars" packet of exactly 16 MiB: one bar whose track name is padded out to the size.
void putSixteenMebibytePacket()
{
    Json payload = tesk::editing::copyBars(tesk::editing::blankScore(), 0, 0, 0, true);
    payload["padding"] = std::string();
    std::string text = Json{{"kind", "bars"}, {"payload", payload}, {"schema", "tesk.clipboard"}, {"version", 1}}.dump();
    payload["padding"] = std::string(static_cast<std::size_t>(tesk::sharedClipboard::largestPacket) - text.size(), 'x');
    tesk::sharedClipboard::setPacket("bars", payload);
}

void refreshWithLargePacket(benchmark::State& state, bool wholeRefresh)
{
    ClipboardWindow& opened = generatedWindow();
    putSixteenMebibytePacket();
    ClipboardWindow::settle(100);
    if (tesk::sharedClipboard::availableKind() != "bars"
        || tesk::sharedClipboard::packet().bytes.size() != tesk::sharedClipboard::largestPacket) {
        state.SkipWithError("the 16 MiB packet was not read");
        return;
    }
    for (auto _ : state) {
        if (wholeRefresh)
            opened.window->refreshActionStates();
        else
            benchmark::DoNotOptimize(tesk::sharedClipboard::packet().kind);
    }
}

void actionRefreshWithLargePacket(benchmark::State& state) { refreshWithLargePacket(state, true); }
BENCHMARK(actionRefreshWithLargePacket)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

void packetReadWithLargePacket(benchmark::State& state) { refreshWithLargePacket(state, false); }
BENCHMARK(packetReadWithLargePacket)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

}
