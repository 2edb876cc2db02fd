// After an edit of one bar the canvas collects only that bar again (widened over ties) and must end exactly where a
// full collection ends: the same note bars, note starts, chunks and selection, over every bar of real tracks.
// Selected notes keep their selection across an edit that shifts their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/pianoroll/piano_roll_fixture.h"

namespace {

using namespace tesk::testing;

using EventRow = std::tuple<int, int, int>;

std::vector<EventRow> sortedEvents(const PianoRollCanvas& canvas)
{
    std::vector<EventRow> rows;
    for (const PianoRollCanvas::NoteEvent& event : canvas.events())
        rows.emplace_back(event.tick, event.pitch, event.track);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::tuple<double, int, int, int>> sortedIndex(const PianoRollCanvas& canvas)
{
    std::vector<std::tuple<double, int, int, int>> rows;
    for (const auto& [x, index] : canvas.xIndex()) {
        const PianoRollCanvas::NoteEvent& event = canvas.events()[index];
        rows.emplace_back(x, event.tick, event.pitch, event.track);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void expectSameCaches(const PianoRollCanvas& refreshed, const PianoRollCanvas& rebuilt)
{
    ASSERT_EQ(refreshed.items().size(), rebuilt.items().size());
    for (qsizetype i = 0; i < rebuilt.items().size(); ++i) {
        const PianoRollCanvas::NoteItem& a = refreshed.items()[i];
        const PianoRollCanvas::NoteItem& b = rebuilt.items()[i];
        ASSERT_EQ(std::tie(a.measure, a.beat, a.note, a.pitch, a.tick, a.length, a.string),
                  std::tie(b.measure, b.beat, b.note, b.pitch, b.tick, b.length, b.string))
            << "note bar " << i;
        ASSERT_EQ(a.rect, b.rect) << "note bar " << i;
        ASSERT_EQ(a.effects, b.effects) << "note bar " << i;
    }
    EXPECT_EQ(sortedEvents(refreshed), sortedEvents(rebuilt));
    EXPECT_EQ(sortedIndex(refreshed), sortedIndex(rebuilt));
    EXPECT_EQ(refreshed.chunks(), rebuilt.chunks());
    EXPECT_EQ(refreshed.ghosts().size(), rebuilt.ghosts().size());
    EXPECT_EQ(refreshed.ghostChunks(), rebuilt.ghostChunks());
    EXPECT_EQ(refreshed.selection, rebuilt.selection);
}

// One edit of a bar in place, as a one-bar commit leaves it: every third bar loses its last note, every third
// moves a note a fret up, every third turns its first note into a tie.
bool editBar(tesk::Measure& bar, int voice, int kind)
{
    std::vector<tesk::Beat*> beats;
    for (tesk::Beat& beat : bar.beats)
        if (beat.voice == voice && beat.status != 0 && !beat.notes.empty())
            beats.push_back(&beat);
    if (beats.empty())
        return false;
    switch (kind) {
    case 0:
        beats.back()->notes.pop_back();
        return true;
    case 1:
        beats.front()->notes.front().fret += 1;
        return true;
    default:
        beats.front()->notes.front().type = 2;
        return true;
    }
}

struct CorpusTrack {
    const char* file;
    int track;
    int voice;
};

TEST(CanvasRefresh, OneBarRefreshMatchesAFullCollectionOverEveryBarOfRealTracks)
{
    const CorpusTrack tracks[] = {
        {"gp5/Tie.gp5", 0, 0},
        {"gp5/full-song.gp5", 0, 0},
        {"gp5/canon.gp5", 0, 0},
        {"gp/tied-notes.gp", 0, 0},
        {"gp/multi-voice.gp", 0, 1},
    };
    for (const CorpusTrack& corpus : tracks) {
        SCOPED_TRACE(corpus.file);
        const auto live = corpusScore(QString::fromLatin1(corpus.file));
        ASSERT_GT(live->barCount, 0);
        PianoRollCanvas refreshed;
        PianoRollCanvas rebuilt;
        for (PianoRollCanvas* canvas : {&refreshed, &rebuilt}) {
            canvas->setScore(live.get());
            canvas->setViewState(corpus.track, corpus.voice, 240, 0, 1.0, 1.0);
            canvas->setMultitrack(true, {});
        }
        int edited = 0;
        for (int bar = 0; bar < live->barCount; ++bar) {
            SCOPED_TRACE("bar " + std::to_string(bar));
            tesk::Measure& measure = live->tracks[static_cast<std::size_t>(corpus.track)].measures[static_cast<std::size_t>(bar)];
            const tesk::Measure saved = measure;
            refreshed.selectAll();
            rebuilt.selectAll();
            if (!editBar(measure, corpus.voice, bar % 3))
                continue;
            ++edited;
            refreshed.refreshMeasures(bar, bar);
            rebuilt.rebuild();
            expectSameCaches(refreshed, rebuilt);
            // The undo of the edit, refreshed the same way.
            measure = saved;
            refreshed.refreshMeasures(bar, bar);
            rebuilt.rebuild();
            expectSameCaches(refreshed, rebuilt);
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_GT(edited, 0);
    }
}

TEST(CanvasRefresh, EditingTheBarATieRunsIntoCollectsFromTheBarItComesFrom)
{
    ScoreBuilder builder;
    for (int bar = 0; bar < 12; ++bar)
        builder.bar().beat(beat(duration(2), {note(2, 3)})).beat(beat(duration(2), {bar == 9 ? note(3, 5) : note(1, 0)}));
    Json document = builder.document();
    // Bar 10 begins with the continuation of bar 9's last note.
    document["song"]["tracks"][0]["measures"][10]["voices"][0]["beats"][0]["notes"][0] = tiedNote(3, 5);
    tesk::Score live(std::move(document));
    PianoRollCanvas refreshed;
    PianoRollCanvas rebuilt;
    for (PianoRollCanvas* canvas : {&refreshed, &rebuilt})
        canvas->setScore(&live);
    ASSERT_EQ(refreshed.items()[19].length, 3840);
    // The continuation sounds shorter: the note bar that started in bar 9 shrinks with it.
    live.tracks[0].measures[10].beats[0].notes[0].durationPercent = 0.5;
    refreshed.refreshMeasures(10, 10);
    rebuilt.rebuild();
    expectSameCaches(refreshed, rebuilt);
    EXPECT_EQ(refreshed.items()[19].length, 1920 + 960);
}

TEST(CanvasRefresh, SelectedNotesStaySelectedWhenAnEditShiftsTheirPlaceInTheBeat)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(2), {note(1, 0), note(3, 2)})).beat(beat(duration(2), {note(2, 0)}));
    const Json before = builder.document();
    tesk::Score live{Json(before)};
    PianoRollCanvas canvas;
    canvas.setScore(&live);
    ASSERT_EQ(canvas.items().size(), 3);
    // The note on string 3 (A3) is selected: key beat 0, note 1.
    canvas.selection = {PianoRollCanvas::keyOf(canvas.items()[1])};

    // An undo removes the first note of the beat: the A3 is now note 0 of its beat.
    live.tracks[0].measures[0].beats[0].notes.erase(live.tracks[0].measures[0].beats[0].notes.begin());
    canvas.refreshMeasures(0, 0);
    ASSERT_EQ(canvas.selectedNotes().size(), 1);
    EXPECT_EQ(canvas.selectedNotes()[0]->pitch, 57);
    EXPECT_EQ(canvas.selectedNotes()[0]->note, 0);

    // A note moved to another string keeps its key, and its selection, in a bar of the same shape.
    live.tracks[0].measures[0].beats[0].notes[0].string = 4;
    live.tracks[0].measures[0].beats[0].notes[0].fret = 7;
    canvas.refreshMeasures(0, 0);
    ASSERT_EQ(canvas.selectedNotes().size(), 1);
    EXPECT_EQ(canvas.selectedNotes()[0]->string, 4);

    // A whole new score where the selected note is gone drops it rather than selecting another.
    tesk::Score other{Json(before)};
    other.tracks[0].measures[0].beats[0].notes.pop_back();
    other.tracks[0].measures[0].beats[0].notes.push_back(other.tracks[0].measures[0].beats[0].notes.front());
    other.tracks[0].measures[0].beats[0].notes.back().string = 6;
    canvas.setScore(&other);
    EXPECT_TRUE(canvas.selection.isEmpty());
}

TEST(CanvasRefresh, ATranspositionChangeKeepsTheSelectionAndAVoiceChangeClearsIt)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(1, 0), note(2, 0)})).voice(1).beat(beat(duration(1), {note(6, 0)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    canvas.selectAll();
    canvas.setViewState(0, 0, 240, 2, 1.0, 1.0);
    EXPECT_EQ(canvas.selection.size(), 2);
    EXPECT_EQ(canvas.items()[0].pitch, 66);
    // A zoom change below 1e-5 is no change at all: nothing is collected again.
    const QRectF before = canvas.items()[0].rect;
    canvas.setViewState(0, 0, 240, 2, 1.000001, 1.0);
    EXPECT_EQ(canvas.horizontalZoom(), 1.0);
    EXPECT_EQ(canvas.items()[0].rect, before);
    canvas.setViewState(0, 1, 240, 2, 1.0, 1.0);
    EXPECT_TRUE(canvas.selection.isEmpty());
}

TEST(CanvasRefresh, PendingKeysSelectTheEditedNotesWhereTheyLandedUnlessTheScoreIsAnother)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(2), {note(1, 0)})).beat(beat(duration(2), {note(2, 1)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    canvas.pendingSelection = {60ULL << 32 | 2880};
    canvas.refreshMeasures(0, 0);
    ASSERT_EQ(canvas.selectedNotes().size(), 1);
    EXPECT_EQ(canvas.selectedNotes()[0]->tick, 2880);
    EXPECT_EQ(canvas.cursorTick(), 2880);
    EXPECT_EQ(canvas.cursorPitch(), 60);
    EXPECT_TRUE(canvas.pendingSelection.isEmpty());

    const auto another = scoreFrom(builder.document());
    canvas.selection.clear();
    canvas.pendingSelection = {64ULL << 32 | 960};
    canvas.setScore(another.get());
    EXPECT_TRUE(canvas.selection.isEmpty());
    canvas.pendingSelection = {64ULL << 32 | 960};
    canvas.pasteRunning = true;
    canvas.setScore(score.get());
    EXPECT_EQ(canvas.selection.size(), 1);
    EXPECT_FALSE(canvas.pasteRunning);
}

}
