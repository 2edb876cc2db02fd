/*
 * Checks which editing commands the window offers for a given cursor, selection and window state.
 * A CursorFacts and a score go through gatherContext, which boils them down to an ActionContext;
 * that context and a WindowFacts then go either to commandAvailable, tried here on the rules of
 * single commands, or to editingControlState, tried while playing, saving and loading and also
 * asked whether the control is to be unchecked. Contexts are gathered once and reused while the
 * window facts vary, so a changed answer can be pinned on one of the two inputs. Times are in
 * ticks, 960 to a quarter, and the first bar starts at 960.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "window/commands/action_availability.h"

namespace {

using namespace tesk::testing;
namespace av = tesk::availability;

// Bar 0: a quarter with a normal note on string 1 and a tied note on string 2, an empty beat, then a rest;
// voice 2 holds one played beat. Bar 1: four quarters on string 3. Track 2 is a percussion track.
tesk::Score smallScore()
{
    ScoreBuilder builder;
    builder.track(6).onTrack(0);
    // The tie is made by editing the note's JSON before it goes into the beat. The 2 written here
    // is the value the tests expect back as noteType.
    tesk::Json tied = note(2, 5);
    tied["type"]["value"] = 2;
    // The three beats fill only two quarters, because the empty beat takes no time. The selection
    // test depends on that: the empty beat and the rest share one start tick.
    builder.bar().beat(beat(duration(4), {note(1, 3), tied})).beat(emptyBeat()).beat(rest(duration(4)));
    builder.voice(1).beat(beat(duration(2), {note(4, 0)}));
    builder.bar().beats(4, beat(duration(4), {note(3, 2)}));
    // Index 1 is the second track, which the tests address as track 1; track 2 is therefore the
    // first index the score does not have.
    builder.song()["tracks"][1]["isPercussionTrack"] = true;
    // The score is built from the finished document, so edits to the JSON have to come before this
    // line.
    return tesk::Score(builder.document());
}

// Bar, beat, voice and track count from 0, but strings from 1. Fields not set here keep their
// defaults, so a cursor from this helper has no selection and is outside notation entry until a
// test says otherwise.
av::CursorFacts at(int bar, int beat, int string, int voice = 0, int track = 0)
{
    av::CursorFacts cursor;
    cursor.track = track;
    cursor.bar = bar;
    cursor.voice = voice;
    cursor.beat = beat;
    cursor.string = string;
    return cursor;
}

// In the table noteType is 0 for no note, 1 for a normal and 2 for a tied one; beatStatus is 0 for
// empty, 1 for played and 2 for a rest. A position past the last beat is still a valid cursor with
// nothing under it, whereas a bar or track outside the score makes the cursor invalid.
TEST(ActionAvailability, ContextFactsAtTheCursor)
{
    const tesk::Score score = smallScore();
    struct Case {
        const char* name;
        av::CursorFacts cursor;
        int noteType;
        bool beatHasNotes;
        int beatStatus;
        bool cursorValid;
    };
    // Both notation cursors name string 1, which holds a note. In notation entry the string alone
    // does not select it: noteType stays 0 until onNote is set, though the beat reports notes
    // either way.
    av::CursorFacts notationOffNote = at(0, 0, 1);
    notationOffNote.notationEntry = true;
    av::CursorFacts notationOnNote = notationOffNote;
    notationOnNote.onNote = true;
    const Case cases[] = {
        {"normal note on the cursor string", at(0, 0, 1), 1, true, 1, true},
        {"tied note on the cursor string", at(0, 0, 2), 2, true, 1, true},
        {"a string without a note", at(0, 0, 5), 0, true, 1, true},
        {"an empty beat", at(0, 1, 1), 0, false, 0, true},
        {"a rest", at(0, 2, 1), 0, false, 2, true},
        {"past the last beat", at(0, 3, 1), 0, false, 0, true},
        {"the second voice", at(0, 0, 4, 1), 1, true, 1, true},
        {"notation entry off a note", notationOffNote, 0, true, 1, true},
        {"notation entry on a note", notationOnNote, 1, true, 1, true},
        {"a bar the score does not have", at(2, 0, 1), 0, false, 0, false},
        {"a track the score does not have", at(0, 0, 1, 0, 2), 0, false, 0, false},
    };
    for (const Case& c : cases) {
        const av::ActionContext context = av::gatherContext(&score, c.cursor, 0);
        EXPECT_EQ(context.noteType, c.noteType) << c.name;
        EXPECT_EQ(context.beatHasNotes, c.beatHasNotes) << c.name;
        EXPECT_EQ(context.beatStatus, c.beatStatus) << c.name;
        EXPECT_EQ(context.cursorValid, c.cursorValid) << c.name;
        // The three flags must agree with noteType: a tied note counts as pitched but not as
        // normal, so a rule can accept one and refuse the other.
        EXPECT_EQ(context.normalNote, c.noteType == 1) << c.name;
        EXPECT_EQ(context.tiedNote, c.noteType == 2) << c.name;
        EXPECT_EQ(context.pitchedNote, c.noteType == 1 || c.noteType == 2) << c.name;
    }
    // Without a score the context is still returned, only with an invalid cursor, so callers can
    // ask before a document is open.
    EXPECT_FALSE(av::gatherContext(nullptr, at(0, 0, 1), 0).cursorValid);
    EXPECT_TRUE(av::gatherContext(&score, at(0, 0, 1, 0, 1), 0).percussionTrack);
    EXPECT_FALSE(av::gatherContext(&score, at(0, 0, 1, 0, 1), 0).pitchedNote);
}

TEST(ActionAvailability, SelectionCountsBeatsOfTheCursorVoiceAndNotesOfTheSelection)
{
    // Selections are given as bar and tick. Bar 0 counts its full 3840 ticks although its beats
    // fill only half of them, so bar 1 starts at 960 + 3840 = 4800 and its second quarter at 5760.
    const tesk::Score score = smallScore();
    const int bar0 = 960;
    av::CursorFacts cursor = at(0, 0, 1);
    cursor.selectionActive = true;
    // The empty beat takes no time, so it and the rest both start one quarter into bar 0.
    const int second = bar0 + 960;
    // From there to the second beat of bar 1, given end first.
    cursor.anchor = {1, bar0 + 3840 + 960};
    // The range runs from 1920 to 5760 with both end beats included: the empty beat and the rest
    // at 1920, then the quarters at 4800 and 5760, which makes 4. Giving the later end as the
    // anchor must not change the count.
    cursor.end = {0, second};
    av::ActionContext context = av::gatherContext(&score, cursor, 0);
    EXPECT_TRUE(context.rangeSelection);
    EXPECT_FALSE(context.noRangeSelection);
    EXPECT_EQ(context.selectedBeats, 4) << "the empty beat, the rest and two quarters of bar 1";
    EXPECT_TRUE(context.selectionHasNotes);

    cursor.anchor = {0, second};
    cursor.end = {0, second};
    context = av::gatherContext(&score, cursor, 0);
    EXPECT_EQ(context.selectedBeats, 2) << "the empty beat and the rest";
    // No notes are expected although the second voice's half, from 960 to 2880, still sounds at
    // 1920: a note belongs to the selection by its start, not by its duration.
    EXPECT_FALSE(context.selectionHasNotes);

    // Anchor and end stay at 1920, yet the half starting at 960 now counts, because a whole-bar
    // selection takes in bar 0 from its beginning.
    cursor.wholeBarSelection = true;
    cursor.voice = 1;
    context = av::gatherContext(&score, cursor, 0);
    EXPECT_EQ(context.selectedBeats, 1) << "whole bars count only the cursor voice's beats";
    EXPECT_TRUE(context.selectionHasNotes) << "but notes of every voice";
}

struct StateRow {
    const char* name;
    bool score;
    bool loading;
    bool saving;
    bool playingFlag;
    // A negative tick means that no playhead is shown. A tick of 0 or more counts as playback even
    // when playingFlag is false, as the "playhead shown" row checks.
    std::int64_t playbackTick;
};

struct Expectation {
    const char* id;
    bool enabled;
    // Kept apart from enabled because the two do not move together: Note_Tie is disabled in both
    // the saving and the playing row but unchecked only in the latter, while Dynamic_FF is
    // unchecked in both.
    bool uncheck;
};

TEST(ActionAvailability, RulesOverNoScorePlayingAndSaving)
{
    const tesk::Score score = smallScore();
    // This one context serves every row that has a score, so the differences between those rows
    // come from the window facts alone.
    const av::ActionContext onNote = av::gatherContext(&score, at(0, 0, 1), 0);
    const av::ActionContext noScore = av::gatherContext(nullptr, at(0, 0, 1), 0);
    struct Row {
        StateRow state;
        std::vector<Expectation> expected;
    };
    // Playing does not shut everything: Tempo_StartingTempo stays enabled during playback and is
    // disabled only without a score or while saving or loading. Edit_Undo is off even when idle,
    // because these facts record no undo step.
    const std::vector<Row> rows = {
        {{"idle", true, false, false, false, -1},
         {{"Note_Tie", true, false}, {"Tempo_StartingTempo", true, false}, {"Dynamic_FF", true, false},
          {"Dynamic_ApplyToChord", true, false}, {"Voice_GrayInactive", true, false}, {"Bar_Delete", true, false},
          {"Edit_Undo", false, false}}},
        {{"no score", false, false, false, false, -1},
         {{"Note_Tie", false, false}, {"Tempo_StartingTempo", false, false}, {"Dynamic_FF", false, true},
          {"Dynamic_ApplyToChord", false, false}, {"Voice_GrayInactive", false, false}, {"Bar_Delete", false, false}}},
        {{"playing", true, false, false, true, -1},
         {{"Note_Tie", false, true}, {"Tempo_StartingTempo", true, false}, {"Dynamic_FF", false, true},
          {"Dynamic_ApplyToChord", false, false}, {"Voice_GrayInactive", false, false}, {"Bar_Delete", false, true}}},
        {{"playhead shown", true, false, false, false, 960},
         {{"Note_Tie", false, true}, {"Tempo_StartingTempo", true, false}, {"Voice_GrayInactive", false, false}}},
        {{"saving", true, false, true, false, -1},
         {{"Note_Tie", false, false}, {"Tempo_StartingTempo", false, false}, {"Dynamic_FF", false, true},
          {"Dynamic_ApplyToChord", false, false}, {"Bar_Delete", false, false}}},
        {{"loading", true, true, false, false, -1},
         {{"Note_Tie", false, false}, {"Tempo_StartingTempo", false, false}, {"Dynamic_FF", false, true}}},
    };
    for (const Row& row : rows) {
        av::WindowFacts facts;
        facts.scorePresent = row.state.score;
        facts.loading = row.state.loading;
        facts.saving = row.state.saving;
        facts.playingFlag = row.state.playingFlag;
        facts.playbackTick = row.state.playbackTick;
        // The counts stay at 2 in the row without a score too, so what is disabled there is not
        // disabled by a count of zero.
        facts.trackCount = 2;
        facts.barCount = 2;
        const av::ActionContext& context = row.state.score ? onNote : noScore;
        for (const Expectation& e : row.expected) {
            const QString id = QString::fromLatin1(e.id);
            // A fatal check: an id outside the editing set ends the test here, before its state is
            // compared.
            ASSERT_TRUE(av::editingControl(id)) << e.id;
            const av::ControlState state = av::editingControlState(id, context, facts);
            EXPECT_EQ(state.enabled, e.enabled) << row.state.name << ": " << e.id;
            EXPECT_EQ(state.uncheck, e.uncheck) << row.state.name << ": " << e.id;
        }
    }
}

TEST(ActionAvailability, EditingControlsAreThePrefixesAndTheFixedSet)
{
    for (const char* id : {"NoteEffect_Vibrato", "Note_Tie", "Fingering_L1", "WahWah_Open", "BeatEffect_Tap",
                           "Rhythm_Quarter", "Dynamic_PP", "Beat_Insert", "BarNotation_Clef", "Bar_Delete",
                           "Tools_CompleteBarsWithRests", "Edit_Paste", "Marker_Insert", "Tempo_StartingTempo"})
        EXPECT_TRUE(av::editingControl(QString::fromLatin1(id))) << id;
    // Bar_Next, Marker_Next and Edit_Find share their prefix with Bar_Delete, Marker_Insert and
    // Edit_Paste above, so for these families the prefix does not decide; the id has to be named.
    for (const char* id : {"File_Open", "View_Multitrack", "Transport_Play", "Bar_Next", "Track_Next",
                           "Marker_Next", "Navigate_BarEnd", "Edit_Find"})
        EXPECT_FALSE(av::editingControl(QString::fromLatin1(id))) << id;
}

TEST(ActionAvailability, CommandRules)
{
    const tesk::Score score = smallScore();
    av::CursorFacts selected = at(0, 0, 1);
    selected.selectionActive = true;
    // Covers five beats of the first voice, 960 to 5760, among them a normal note, a tied note, an
    // empty beat and a rest.
    selected.anchor = {0, 960};
    selected.end = {1, 960 + 3840 + 960};
    const av::ActionContext normal = av::gatherContext(&score, at(0, 0, 1), 0);
    const av::ActionContext tied = av::gatherContext(&score, at(0, 0, 2), 0);
    const av::ActionContext empty = av::gatherContext(&score, at(0, 1, 1), 0);
    const av::ActionContext drum = av::gatherContext(&score, at(0, 0, 1, 0, 1), 0);
    const av::ActionContext range = av::gatherContext(&score, selected, 0);
    // The second quarter of bar 1 (ticks 5760-6720) selected alone with the cursor on it, as "Go to location"
    // leaves a refused save's beat, and the same selection with the cursor on the bar's first beat.
    av::CursorFacts oneBeat = at(1, 1, 3);
    oneBeat.selectionActive = true;
    oneBeat.anchor = oneBeat.end = {1, 5760};
    // Only the cursor moves, to the quarter at 4800; the selected beat stays at 5760.
    // Beat_MixTable must accept a one-beat selection under the cursor and refuse the same
    // selection beside it.
    av::CursorFacts beside = oneBeat;
    beside.beat = 0;
    const av::ActionContext cursorBeat = av::gatherContext(&score, oneBeat, 0);
    const av::ActionContext otherBeat = av::gatherContext(&score, beside, 0);
    av::WindowFacts facts;
    facts.scorePresent = true;
    facts.trackCount = 2;
    facts.barCount = 2;
    // One step done out of one recorded: there is something to undo and nothing to redo.
    facts.undoIndex = 1;
    facts.undoCount = 1;
    // The variants are copies, so they have to be taken after the shared fields are filled in;
    // each then differs from facts in a single field.
    av::WindowFacts pianoRoll = facts;
    pianoRoll.layout = QStringLiteral("PianoRoll");
    av::WindowFacts secondVoice = facts;
    secondVoice.cursorVoice = 1;
    av::WindowFacts lastTrack = facts;
    // With two tracks, index 1 is the last, so Track_MoveDown turns false and Track_MoveUp is
    // allowed. The context used with it still belongs to track 0, which shows that these rules
    // read the track from the window facts.
    lastTrack.cursorTrack = 1;
    struct Case {
        const char* id;
        const av::ActionContext* context;
        const av::WindowFacts* facts;
        bool expected;
    };
    // Neighbouring rows pair one command with two situations to mark its limit: NoteEffect_LetRing
    // takes a normal note but not a tied one, and NoteEffect_PalmMute takes the tied note but not
    // the percussion track.
    const Case cases[] = {
        {"NoteEffect_LetRing", &normal, &facts, true},
        {"NoteEffect_LetRing", &tied, &facts, false},
        {"NoteEffect_PalmMute", &tied, &facts, true},
        {"NoteEffect_PalmMute", &drum, &facts, false},
        {"NoteEffect_DeadNote", &empty, &facts, true},
        {"NoteEffect_Harmonic_Natural", &range, &facts, false},
        {"NoteEffect_Staccato", &range, &facts, true},
        {"NoteEffect_Bend", &tied, &facts, true},
        {"NoteEffect_GraceNote", &tied, &facts, false},
        {"BeatEffect_Tap", &normal, &facts, true},
        {"BeatEffect_Tap", &drum, &facts, false},
        {"Dynamic_FF", &tied, &facts, false},
        {"Dynamic_ApplyToChord", &empty, &facts, true},
        {"Note_Tie", &range, &facts, false},
        {"Beat_Text", &normal, &secondVoice, false},
        {"Beat_Insert", &empty, &facts, false},
        {"Beat_Delete", &range, &facts, true},
        {"Note_ForceLink", &range, &facts, true},
        {"Note_BreakSecondaryBeam", &range, &facts, false},
        {"Note_8va", &empty, &facts, false},
        {"Note_MoveUp", &normal, &facts, false},
        {"Fingering_L1", &normal, &facts, true},
        {"Edit_Undo", &normal, &facts, true},
        {"Edit_Redo", &normal, &facts, false},
        {"Edit_Paste", &normal, &facts, false},
        {"Track_MoveDown", &normal, &facts, true},
        {"Track_MoveDown", &normal, &lastTrack, false},
        {"Track_MoveUp", &normal, &lastTrack, true},
        {"Rhythm_Quarter", &empty, &facts, true},
        {"Beat_MixTable", &normal, &pianoRoll, false},
        {"Beat_MixTable", &range, &facts, false},
        {"Beat_MixTable", &cursorBeat, &facts, true},
        {"Beat_Text", &cursorBeat, &facts, true},
        {"Beat_MixTable", &otherBeat, &facts, false},
        {"Beat_Insert", &cursorBeat, &facts, false},
        {"NoteEffect_Vibrato", &normal, &pianoRoll, false},
        {"Note_MoveUp", &normal, &pianoRoll, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(av::commandAvailable(*c.context, *c.facts, QString::fromLatin1(c.id)), c.expected) << c.id;

    // The table holds pointers to facts and expects Edit_Paste and Note_MoveUp to be refused, so
    // the clipboard and the cursor rule may be set only after the loop.
    facts.clipboardKind = QStringLiteral("bars");
    EXPECT_TRUE(av::commandAvailable(normal, facts, QStringLiteral("Edit_Paste")));
    // The callback is asked by command id. It accepts Note_MoveUp alone, so Note_MoveDown must
    // stay unavailable.
    facts.cursorRule = [](const QString& id) { return id == QLatin1String("Note_MoveUp"); };
    EXPECT_TRUE(av::commandAvailable(normal, facts, QStringLiteral("Note_MoveUp")));
    EXPECT_FALSE(av::commandAvailable(normal, facts, QStringLiteral("Note_MoveDown")));
}


TEST(ActionAvailability, PasteFollowsTheClipboardKindAndTheLayout)
{
    // No score is gathered: a valid cursor is all the context supplies, which leaves the clipboard
    // kind, the layout and the canvas to decide.
    av::ActionContext context;
    context.cursorValid = true;
    struct Case {
        const char* name;
        const char* kind;  // of the packet with a payload; empty: none
        const char* layout;
        bool canvas;
        bool expected;
    } const cases[] = {
        {"notes on the page", "notes", "Page", false, true},
        {"bars on the page", "bars", "Vertical", false, true},
        {"piano notes on the page", "piano", "Page", false, false},
        {"an empty clipboard", "", "Page", false, false},
        {"piano notes in the piano roll", "piano", "PianoRoll", true, true},
        {"piano notes without a canvas", "piano", "PianoRoll", false, false},
        {"bars in the piano roll", "bars", "PianoRoll", true, false},
    };
    for (const Case& c : cases) {
        av::WindowFacts facts;
        facts.scorePresent = true;
        facts.clipboardKind = QLatin1String(c.kind);
        facts.layout = QLatin1String(c.layout);
        // Piano notes need both the piano roll layout and its canvas, and bars are refused there
        // even with a canvas.
        facts.pianoRollCanvas = c.canvas;
        EXPECT_EQ(av::editingControlState(QStringLiteral("Edit_Paste"), context, facts).enabled, c.expected) << c.name;
        // Tick 0 is the lowest playhead position and must already block pasting. Nothing else
        // changes between the two checks, so where the first allowed it, the playhead alone is the
        // reason.
        facts.playbackTick = 0;
        EXPECT_FALSE(av::editingControlState(QStringLiteral("Edit_Paste"), context, facts).enabled)
            << c.name << ": with a playhead";
    }
}

}
