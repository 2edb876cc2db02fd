/*
 * Builds small scores in memory and checks the rules that decide what is possible at a cursor:
 * moving or transposing one note, finding another voice's note at the same place, and finding a
 * tuplet bracket. Each test takes a cursor from at() and changes only the fields its case needs.
 * The note moves are handed beat and string indexes but no tick, while the tuplet cases turn on
 * the tick, so a cursor's beat and tick have to be set with care.
 */
#include <gtest/gtest.h>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "editing/effects/note_position.h"
#include "window/navigation/cursor_rules.h"

namespace {

using namespace tesk::testing;
namespace av = tesk::availability;

// Track 0 keeps the blank score's six strings. Bar 0: a note on string 2 at fret 5 with string 1 free, then
// one on string 2 at fret 5 with string 1 taken, then fret 0 on string 6, then fret 24 on string 3.
// Voice 2 has a note on string 4 at the bar's start.
tesk::Score rulesScore()
{
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(8), {note(2, 5)}))
        .beat(beat(duration(8), {note(2, 5), note(1, 7)}))
        .beat(beat(duration(8), {note(6, 0)}))
        .beat(beat(duration(8), {note(3, 24)}));
    // This whole note lasts the bar but starts at tick 960, so only beat 0 of the first voice
    // shares its start.
    builder.voice(1).beat(beat(duration(1), {note(4, 2)}));
    return tesk::Score(builder.document());
}

av::RuleCursor at(int beat, int string)
{
    av::RuleCursor cursor;
    cursor.beat = beat;
    cursor.string = string;
    // Bar 0 starts at 960 and an eighth lasts 480, so beat 2 lands on 960 + 2 * 480 = 1920. With
    // rhythms other than plain eighths the caller must set the tick itself.
    cursor.tick = 960 + beat * 480;
    return cursor;
}

TEST(CursorRules, SingleNoteMovesAndTranspositions)
{
    const tesk::Score score = rulesScore();
    const auto& tuning = score.tracks.front().tuning;
    // Ends the test before a shorter list is indexed. With string 1 at pitch 64 and string 2 at
    // 59, fret 5 gives 59 + 5 - 64 = 0, the open string 1, so that move would be possible.
    ASSERT_EQ(tuning.size(), 6U);
    // The string below or above must hold the same pitch within the frets.
    const bool secondToFirst = tuning[1] + 5 - tuning[0] >= 0;
    struct Case {
        const char* name;
        av::RuleCursor cursor;
        const char* id;
        bool expected;
    };
    // Position (0, 2) allows both commands tried with these three cursors, so a refusal can come
    // only from the flag.
    av::RuleCursor busy = at(0, 2);
    busy.busy = true;
    av::RuleCursor selecting = at(0, 2);
    selecting.rangeSelection = true;
    av::RuleCursor offNote = at(0, 2);
    offNote.notationEntry = true;
    const Case cases[] = {
        {"up a semitone", at(0, 2), "Note_TransposeUpSemitone", true},
        {"down a semitone", at(0, 2), "Note_TransposeDownSemitone", true},
        {"below fret 0", at(2, 6), "Note_TransposeDownSemitone", false},
        {"beyond the last fret", at(3, 3), "Note_TransposeUpSemitone", false},
        {"towards string 1 when it is free", at(0, 2), "Note_MoveUp", secondToFirst},
        {"towards string 1 when it is taken", at(1, 2), "Note_MoveUp", false},
        {"away from string 1", at(0, 2), "Note_MoveDown", true},
        {"below the lowest string", at(2, 6), "Note_MoveDown", false},
        {"no note on the cursor string", at(0, 4), "Note_TransposeUpSemitone", false},
        {"while busy", busy, "Note_TransposeUpSemitone", false},
        {"with a range selection", selecting, "Note_MoveDown", false},
        {"in notation entry off a note", offNote, "Note_TransposeUpSemitone", false},
    };
    // The availability asks the command's own target search.
    const auto target = [&](const av::RuleCursor& rule, const char* id) {
        // A field left out here would keep its default, and the cases that set it would no longer
        // test it.
        tesk::editing::PositionCursor cursor;
        cursor.track = rule.track;
        cursor.bar = rule.bar;
        cursor.voice = rule.voice;
        cursor.beat = rule.beat;
        cursor.string = rule.string;
        cursor.rangeSelection = rule.rangeSelection;
        cursor.notationEntry = rule.notationEntry;
        cursor.onNote = rule.onNote;
        cursor.busy = rule.busy;
        return tesk::editing::notePositionTarget(score, cursor, QString::fromLatin1(id));
    };
    for (const Case& c : cases)
        EXPECT_EQ(target(c.cursor, c.id).ok, c.expected) << c.name;
    // Strings are numbered downwards, so a move down from string 2 lands on 3.
    EXPECT_EQ(target(at(0, 2), "Note_MoveDown").string, 3);
}

TEST(CursorRules, OtherVoiceAtTheCursorTick)
{
    const tesk::Score score = rulesScore();
    EXPECT_TRUE(av::otherVoiceHasNote(score, at(0, 4)));
    EXPECT_FALSE(av::otherVoiceHasNote(score, at(0, 2))) << "another string";
    EXPECT_FALSE(av::otherVoiceHasNote(score, at(1, 4))) << "another tick";
    av::RuleCursor fromSecond = at(0, 2);
    fromSecond.voice = 1;
    EXPECT_TRUE(av::otherVoiceHasNote(score, fromSecond));
    // The score was given one bar, so index 3 must answer false rather than read past the end.
    av::RuleCursor outside = at(0, 4);
    outside.bar = 3;
    EXPECT_FALSE(av::otherVoiceHasNote(score, outside));
}

TEST(CursorRules, TupletBracketAtTheCursorOrInTheSelection)
{
    ScoreBuilder builder;
    // A triplet eighth lasts 480 * 2 / 3 = 320 ticks, so the three start at 960, 1280 and 1600,
    // the quarter at 1920 and the half at 2880.
    builder.bar().beats(3, beat(duration(8, false, 3, 2), {note(1, 0)})).beat(beat(duration(4), {note(1, 0)}));
    builder.beat(beat(duration(2), {note(1, 0)}));
    const tesk::Score score(builder.document());
    av::RuleCursor inTriplet = at(1, 1);
    inTriplet.tick = 960 + 320;
    EXPECT_TRUE(av::tupletBracketAtCursor(score, inTriplet, {}));
    av::RuleCursor plain = at(0, 1);
    // The beat index stays 0, inside the triplet, so the expected false shows that the tick
    // decides.
    plain.tick = 960 + 960;
    EXPECT_FALSE(av::tupletBracketAtCursor(score, plain, {})) << "the quarter after the triplet";
    // With a range selection the predicate decides instead: ticks below 1920 take in the triplet,
    // those from 1920 on leave it out, though the cursor stays on the quarter.
    plain.rangeSelection = true;
    EXPECT_TRUE(av::tupletBracketAtCursor(score, plain, [](int, std::int64_t tick) { return tick < 1920; }));
    EXPECT_FALSE(av::tupletBracketAtCursor(score, plain, [](int, std::int64_t tick) { return tick >= 1920; }));
}

}
