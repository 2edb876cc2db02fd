// Chord flush on the generated 1,000-bar, 10-track score in a shown window: from the gather timer's expiry to the
// committed edit and its audition handed to the preview player on the recording backend (target: under 16 ms,
// one frame). Each chord is undone outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "playback/mac/recording_backend.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

namespace recording = tesk::midi::recording;

// The guard matters because min_element() on an empty vector returns end(), which must not be
// dereferenced.
double fastestFlush(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

void settleWindow(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Each call builds its own window, gathers a chord straight into gatheredChord without waiting for
// the timer, and times the flush alone.
void chordFlush(benchmark::State& state)
{
    setenv(recording::backendVariable, "recording", 1);
    unsetenv(recording::synthFileVariable);
    // Declared before the window, so the window is destroyed first and the settings folder
    // outlives it.
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    window->resize(1280, 900);
    window->show();
    const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10));
    // 40,000 quarter beats over 10 tracks give 4,000 a track, four to the bar, hence 1,000 bars;
    // bar index 500 lies in the middle.
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::decode(bytes)), true);
    window->preferences.midiInputChannels = 2;
    settleWindow(1000);
    const tesk::midiEntry::MidiInputNote chord[] = {{60, 100, 0}, {64, 100, 0}, {67, 100, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        window->scorePage->cursorBar = 500;
        window->scorePage->cursorBeat = 1;
        window->scorePage->rememberedTick = -1;
        window->syncViewsToCursor(false);
        settleWindow(30);
        recording::clear();
        window->gatheredChord = {};
        // Each note is packed as a note-on message with the status in the low byte, then key, then
        // velocity: key 60 at velocity 100 gives 0x643C90.
        for (const auto& note : chord)
            tesk::midiEntry::gatherNote(window->gatheredChord, std::uint32_t(0x90 | note.key << 8 | note.velocity << 16), [&] {
                return tesk::midiEntry::Anchor{0, 500, 0, 1, 1, window->scorePage->cursorTick()};
            });
        // Baselines for the check after the flush, which compares differences and not absolute
        // counts.
        const int before = window->undoStack.index;
        const int heard = window->scorePage->property("PreviewCount").toInt();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window->tryFlushMidiInput();
        // Under UseManualTime() only this value is reported, so the settling, checking and undo
        // stay out of the figure.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        // A valid run adds exactly one undo step for the whole chord and one preview, with at
        // least one attack for each of the three notes.
        const bool entered =
            window->undoStack.index == before + 1 && window->scorePage->property("PreviewCount").toInt() == heard + 1
            && window->scorePage->property("PreviewAttacks").toInt() >= 3;
        settleWindow(30);
        // Undone only when the chord went in; otherwise the undo could take back some other step.
        if (entered)
            window->undoStack.undo();
        if (!entered) {
            const std::string why =
                ("the chord was not entered and heard: " + window->statusBar()->currentMessage()).toStdString() + " steps "
                + std::to_string(window->undoStack.index - before) + " previews "
                + std::to_string(window->scorePage->property("PreviewCount").toInt() - heard) + " " + messages.join('|').toStdString();
            state.SkipWithError(why.c_str());
            // SkipWithError() does not leave the loop by itself.
            break;
        }
        state.ResumeTiming();
    }
    // The last audition may still be sounding, so it is stopped while the window still exists.
    window->previewPlayer.stop();
}
// One iteration in each of 30 repetitions hands fastestFlush() 30 separate times to choose from.
BENCHMARK(chordFlush)->Unit(benchmark::kMillisecond)->UseManualTime()->ComputeStatistics("min", fastestFlush)->Iterations(1)->Repetitions(30)->ReportAggregatesOnly(true);

}
