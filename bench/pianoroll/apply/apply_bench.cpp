// Piano-roll edits on a generated dense score of 1,000 bars in 10 tracks (eighth-note chords of two notes): 500
// selected notes dragged one beat later, from the release to the committed undo step and the repainted canvas
// (target 300 ms), the undo of that drag (target 100 ms), and a digit-key insert in bar 500 to the repainted
// canvas (target 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <set>

#include "editing/edit_host.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/score.h"
#include "pianoroll/apply/edit_application.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "view/music_outline.h"
#include "view/beep.h"
#include "view/score_page.h"

namespace {

using tesk::Json;

// Each bar holds eight eighth-note chords on every track. One note of a chord lies on strings 1 to
// 3 and the other on string 4 or 5, so the two cannot claim the same string. For track 0, bar 400
// and i = 3, the notes are fret 3 on string 1 and fret 5 on string 5.
Json denseDocument()
{
    tesk::testing::ScoreBuilder builder;
    // The count starts at 1 because the builder already has its first track; onTrack() below takes
    // indices 0 to 9.
    for (int t = 1; t < 10; ++t)
        builder.track();
    for (int bar = 0; bar < 1000; ++bar) {
        builder.bar();
        for (std::size_t t = 0; t < 10; ++t) {
            builder.onTrack(t);
            for (int i = 0; i < 8; ++i) {
                const int fret = (bar + i + static_cast<int>(t)) % 10;
                builder.beat(tesk::testing::beat(tesk::testing::duration(8),
                                                 {tesk::testing::note(1 + i % 3, fret),
                                                  tesk::testing::note(4 + i % 2, (fret + 2) % 10)}));
            }
        }
    }
    return builder.take();
}

// The window as the commits see it, with the piano roll following every step as the window's listener does.
class BenchHost : public tesk::editing::EditHost {
public:
    // Needs a running QApplication, for the widgets as well as for applicationDirPath(), which is
    // why host() makes the application first. The stack's listener is set last because follow()
    // uses the view.
    BenchHost()
        : score(std::make_shared<tesk::Score>(denseDocument()))
    {
        page_.musicFontFamily = tesk::engraving::registerMusicFont(QApplication::applicationDirPath()
                                                                   + QStringLiteral("/assets/Tesk.ttf"));
        page_.setScore(score);
        view = std::make_unique<PianoRollView>(score.get(), 0, 0, nullptr);
        view->resize(1600, 900);
        view->show();
        stack.onChanged = [this] { follow(); };
    }

    std::shared_ptr<tesk::Score> liveScore() override { return score; }
    ScorePage& page() override { return page_; }
    MemoryUndoStack& undoStack() override { return stack; }
    // The view still has the raw pointer to the previous score after this call. The flag makes the
    // next follow() hand it the new one before painting, so the undo-stack notification has to
    // come after the installation.
    void installEditedScore(std::shared_ptr<tesk::Score> next, const tesk::editing::Selection& selection) override
    {
        score = std::move(next);
        page_.setScore(score);
        tesk::editing::setPageCursor(page_, selection);
        replaced = true;
    }
    bool pianoRollEditing() const override { return true; }
    bool pianoRollVisible() const override { return true; }
    // A set, so several edits in the same bar of a track ask for one update of that bar.
    void measureChanged(int track, int bar) override { changed.insert({track, bar}); }

    // The canvas brought up to date and painted, as after an undo-stack notification.
    void follow()
    {
        // A replaced score takes precedence over the collected bars, as the view then receives the
        // whole score. Both records are emptied afterwards so that the next step starts from
        // nothing.
        if (replaced)
            view->setScore(score.get());
        else
            view->measuresChanged(changed);
        replaced = false;
        changed.clear();
        // repaint() paints before it returns, whereas update() would only queue the painting, so
        // its cost falls inside the measured step.
        view->canvas()->repaint();
    }

    std::shared_ptr<tesk::Score> score;
    MemoryUndoStack stack;
    std::unique_ptr<PianoRollView> view;
    std::set<std::pair<int, int>> changed;
    bool replaced = false;

private:
    ScorePage page_;
};

// The benchmarks share this one host, so the score is built once, at the first call. Each pass
// must therefore undo what it committed, or the next pass and the next benchmark would start from
// a different score. The host is never deleted, so its widgets are not torn down at exit.
BenchHost& host()
{
    tesk::testing::windowApplication();
    static BenchHost* made = new BenchHost;
    return *made;
}

// The first note of every beat of track 0 from bar 400 on, 500 notes, each moved one quarter later.
QList<PianoRollEdit> dragEdits(const tesk::Score& score)
{
    QList<PianoRollEdit> edits;
    // Eight edits a bar fill bars 400 to 461 with 496 edits, and the last four come from bar 462;
    // the inner condition stops in the middle of that bar.
    for (int bar = 400; edits.size() < 500; ++bar)
        for (int beat = 0; beat < 8 && edits.size() < 500; ++beat) {
            const tesk::Measure& measure = score.tracks[0].measures[static_cast<std::size_t>(bar)];
            const tesk::Beat& compiled = measure.beats[static_cast<std::size_t>(beat)];
            const tesk::Note& note = compiled.notes.front();
            PianoRollEdit edit;
            edit.kind = PianoRollEdit::Move;
            edit.sourceMeasure = bar;
            edit.sourceBeat = beat;
            edit.sourceNote = 0;
            edit.sourceTick = compiled.start;
            // String numbers start at 1 and the tuning's indices at 0. The pitch is the open
            // string's plus the fret.
            edit.sourcePitch = score.tracks[0].tuning[static_cast<std::size_t>(note.string - 1)] + note.fret;
            edit.targetTick = compiled.start + 960;
            // In a bar of 3,840 ticks, beat 5 starts at 2,400 and lands at 3,360, still in its
            // bar; beat 6 starts at 2,880 and lands on 3,840, which is already the next bar's
            // first tick.
            edit.targetMeasure = edit.targetTick >= measure.start + measure.length ? bar + 1 : bar;
            edit.targetPitch = edit.sourcePitch;
            edit.insertionLength = 480;
            edit.length = 480;
            edits.push_back(edit);
        }
    return edits;
}

void dragFiveHundredNotes(benchmark::State& state)
{
    BenchHost& h = host();
    // The edits hold plain numbers and no pointers into the score, so one list serves every pass
    // as long as the undo brings the same notes back.
    const QList<PianoRollEdit> edits = dragEdits(*h.score);
    for (auto _ : state) {
        const int before = h.stack.index;
        tesk::pianoRoll::applyPianoRollEdits(h, edits);
        state.PauseTiming();
        // An unchanged undo index means that the drag made no step. Undoing then would take back
        // something else, so the benchmark ends with an error instead.
        if (h.stack.index == before) {
            state.SkipWithError(("the drag committed nothing; beeps " + std::to_string(tesk::beepCount())).c_str());
            break;
        }
        h.stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(dragFiveHundredNotes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reverse of the drag benchmark: the drag is made with the clock stopped and only its undo is
// timed, including the repaint in follow().
void undoTheDrag(benchmark::State& state)
{
    BenchHost& h = host();
    const QList<PianoRollEdit> edits = dragEdits(*h.score);
    for (auto _ : state) {
        state.PauseTiming();
        tesk::pianoRoll::applyPianoRollEdits(h, edits);
        state.ResumeTiming();
        h.stack.undo();
    }
}
BENCHMARK(undoTheDrag)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void digitKeyInsertInBar500(benchmark::State& state)
{
    BenchHost& h = host();
    const tesk::Measure& bar = h.score->tracks[0].measures[500];
    PianoRollCanvas* canvas = h.view->canvas();
    // The canvas only asks for an edit; this callback commits it and then selects the placed note,
    // if there is one. The captured canvas and host outlive the benchmark because host() keeps
    // them.
    canvas->editRequested = [&h, canvas](const PianoRollEdit& edit) {
        const auto placed = tesk::pianoRoll::applyPianoRollEdit(h, edit);
        if (placed)
            canvas->selectNoteAt(placed->tick, placed->pitch, placed->string);
    };
    for (auto _ : state) {
        state.PauseTiming();
        canvas->setCursorPosition(500, bar.start + 240, false, 0);
        canvas->placeCursor(bar.start + 240, 57);
        const int before = h.stack.index;
        state.ResumeTiming();
        canvas->insertNoteAtCursor();
        // The callback selects the new note after the commit has already notified the view, so
        // this repaint brings the selection into the measured time.
        canvas->repaint();
        state.PauseTiming();
        if (h.stack.index == before) {
            state.SkipWithError(("the insert committed nothing; beeps " + std::to_string(tesk::beepCount()) + ", cursor "
                                 + std::to_string(canvas->cursorTick()) + " pitch " + std::to_string(canvas->cursorPitch()))
                                    .c_str());
            break;
        }
        h.stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(digitKeyInsertInBar500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
