/*
 * Checks how notes move to another string or by a semitone, both for a selected range of beats and
 * for the single note under the cursor. Tables of small scores each feed one command through an
 * EffectDesk, then compare the beat's string and fret pairs, the serialized bytes, the undo steps
 * and the cursor with what is expected. An empty expectation stands for a refusal, which must
 * leave the document untouched. The expected frets rest on the tuning that the first test pins
 * down.
 */
#include "editing/effects/note_position.h"

#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using Places = std::vector<std::pair<int, int>>;  // (string, fret) of the notes of a beat, in order

// Keeps the order of the notes in the document, so comparing two results also checks that a
// command leaves the notes sorted by string.
Places places(const Json& beatJson)
{
    Places result;
    for (const Json& n : beatJson["notes"])
        result.emplace_back(n["string"].get<int>(), n["value"].get<int>());
    return result;
}

// One bar: the beat under test, then a rest of three quarters; voice 2 may hold a note at the same start.
Json positionScore(std::initializer_list<Json> notes, std::initializer_list<Json> otherVoice = {}, int fretCount = 24,
                   int capo = 0)
{
    ScoreBuilder builder;
    // A quarter and a dotted half fill a bar of 4/4, so the beat under test is beat 0 of the bar.
    builder.bar().beat(beat(duration(4), notes)).beat(rest(duration(2, true)));
    // Without other notes voice 2 is left alone, so it cannot block any string.
    if (otherVoice.size() != 0)
        builder.voice(1).beat(beat(duration(1), otherVoice));
    builder.song()["tracks"][0]["fretCount"] = fretCount;
    builder.song()["tracks"][0]["offset"] = capo;
    return builder.document();
}

TEST(NotePosition, StandardTuningFixture)
{
    const EffectDesk desk(positionScore({note(1, 0)}));
    // Open string pitches, string 1 first. String 3 at fret 5 is 55 + 5 = 60, which string 2 gives
    // at fret 1 (59 + 1) and string 4 at fret 10 (50 + 10).
    EXPECT_EQ(desk.host.score->tracks[0].tuning, (std::vector<int>{64, 59, 55, 50, 45, 40}));
}

TEST(NotePosition, RangesMoveEveryNormalNoteOrNone)
{
    struct Case {
        const char* name;
        Json document;
        const char* id;
        Places expected;  // of the beat afterwards; empty: nothing may change
    };
    // One note that cannot move refuses the whole range: string 3 fret 5 could go up, but not
    // beside a note on string 1. Frets count from the nut even with a capo, which only raises an
    // open string: with capo 2, string 3 fret 0 sounds 55 + 2 = 57, so string 4 takes fret 57 - 50
    // = 7, while string 2 would need fret -2.
    const Case cases[] = {
        {"up a string keeps pitch 60", positionScore({note(3, 5)}), "Note_MoveUp", {{2, 1}}},
        {"down a string keeps pitch 60", positionScore({note(3, 5)}), "Note_MoveDown", {{4, 10}}},
        {"up would need fret -2", positionScore({note(3, 2)}), "Note_MoveUp", {}},
        {"nothing is above string 1", positionScore({note(1, 5), note(3, 5)}), "Note_MoveUp", {}},
        {"fret 0 cannot go down", positionScore({note(2, 0), note(3, 5)}), "Note_TransposeDownSemitone", {}},
        {"beyond the last fret", positionScore({note(3, 24)}), "Note_TransposeUpSemitone", {}},
        {"a chord moves down together", positionScore({note(2, 5), note(3, 5)}), "Note_MoveDown", {{3, 9}, {4, 10}}},
        {"the other voice holds the new string", positionScore({note(2, 5), note(3, 5)}, {note(4, 0)}),
         "Note_MoveDown", {}},
        {"a tie note keeps its string and blocks it", positionScore({tieNoteOn(2, 5), note(3, 7)}), "Note_MoveUp", {}},
        {"a tie note is not transposed", positionScore({tieNoteOn(2, 5), note(3, 7)}), "Note_TransposeUpSemitone",
         {{2, 5}, {3, 8}}},
        {"notes end ordered by string", positionScore({note(2, 10), note(1, 5)}), "Note_MoveDown", {{2, 10}, {3, 14}}},
        {"the capo stops frets below it", positionScore({note(3, 0)}, {}, 24, 2), "Note_MoveDown", {{4, 7}}},
        {"the capo lifts the pitch out of reach of a higher string", positionScore({note(3, 0)}, {}, 24, 2),
         "Note_MoveUp", {}},
    };
    for (const Case& c : cases) {
        EffectDesk desk(c.document);
        desk.cursorTo(0, 0, 1);
        // Selecting just this beat makes the command take its range form. The cursor stands on
        // string 1, where most cases have no note, so a result cannot come from the cursor's note.
        desk.select(0, 0, 0, 0);
        const std::string before = desk.bytes();
        tesk::editing::notePositionCommand(desk.host, QLatin1String(c.id));
        if (c.expected.empty()) {
            EXPECT_EQ(desk.bytes(), before) << c.name;
            EXPECT_EQ(desk.steps(), 0U) << c.name;
            continue;
        }
        EXPECT_EQ(places(desk.beatAt(0, 0)), c.expected) << c.name;
        desk.expectOneUndoStep(before, c.name);
        EXPECT_EQ(desk.host.page().cursorString, 1) << c.name << ": the range form leaves the cursor";
    }
}

// Nothing is selected here, so the command acts on the cursor's note alone. Unlike a range, it
// passes over strings that are taken, in either voice, to the next free one.
TEST(NotePosition, TheCursorNoteMovesAndTheCursorFollows)
{
    struct Case {
        const char* name;
        Json document;
        int string;  // the cursor's
        const char* id;
        Places expected;  // empty: refused
        int cursorString;
    };
    // String 3 fret 9 is pitch 64: with string 2 taken it lands on string 1 at fret 0, and with
    // string 4 held by voice 2 it lands on string 5 at fret 64 - 45 = 19. The fret count of 99
    // lets the pitch decide: fret 63 on string 1 is already 127, while fret 62 is 126 and may rise
    // once, as a capo of 5 adds nothing to a fretted note.
    const Case cases[] = {
        {"over an occupied string to string 1", positionScore({note(2, 3), note(3, 9)}), 3, "Note_MoveUp",
         {{1, 0}, {2, 3}}, 1},
        {"down to the first free string", positionScore({note(3, 9)}, {note(4, 0)}), 3, "Note_MoveDown",
         {{5, 19}}, 5},
        {"a semitone up", positionScore({note(3, 9)}), 3, "Note_TransposeUpSemitone", {{3, 10}}, 3},
        {"fret 24 of 24 cannot go up", positionScore({note(3, 24)}), 3, "Note_TransposeUpSemitone", {}, 3},
        {"a lower fret count", positionScore({note(3, 19)}, {}, 19), 3, "Note_TransposeUpSemitone", {}, 3},
        {"pitch 127 is the top", positionScore({note(1, 63)}, {}, 99), 1, "Note_TransposeUpSemitone", {}, 1},
        {"the capo counts once", positionScore({note(1, 62)}, {}, 99, 5), 1, "Note_TransposeUpSemitone",
         {{1, 63}}, 1},
        {"a tie note does not move", positionScore({tieNoteOn(3, 9)}), 3, "Note_MoveUp", {}, 3},
    };
    for (const Case& c : cases) {
        EffectDesk desk(c.document);
        desk.cursorTo(0, 0, c.string);
        // Any value other than -1 would do; it shows whether the command dropped the digit or kept
        // it.
        desk.host.pendingDigit = 7;
        const std::string before = desk.bytes();
        // Asked before the command runs, as the command changes the score and the cursor that the
        // answer depends on.
        const auto target =
            tesk::editing::notePositionTarget(*desk.host.score, tesk::editing::positionCursor(desk.host), QLatin1String(c.id));
        tesk::editing::notePositionCommand(desk.host, QLatin1String(c.id));
        EXPECT_EQ(target.ok, !c.expected.empty()) << c.name;
        if (c.expected.empty()) {
            EXPECT_EQ(desk.bytes(), before) << c.name;
            EXPECT_EQ(desk.host.pendingDigit, 7) << c.name << ": a refusal keeps the pending digit";
            continue;
        }
        EXPECT_EQ(places(desk.beatAt(0, 0)), c.expected) << c.name;
        EXPECT_EQ(desk.host.page().cursorString, c.cursorString) << c.name;
        EXPECT_EQ(desk.host.pendingDigit, -1) << c.name << ": the pending digit is dropped";
        desk.expectOneUndoStep(before, c.name);
        desk.host.stack.undo();
        EXPECT_EQ(desk.host.page().cursorString, c.string) << c.name << ": undo puts the cursor back";
    }
}

TEST(NotePosition, NothingMovesOnDrumsOrWhilePlaying)
{
    // All four commands could move string 3 fret 5 on an ordinary stopped track, so a count of
    // zero steps comes from the drums or the playback.
    Json drums = positionScore({note(3, 5)});
    drums["song"]["tracks"][0]["isPercussionTrack"] = true;
    drums["song"]["tracks"][0]["channel"]["channel"] = 9;
    // Each pass sets one condition alone: drums while stopped, then an ordinary track while
    // playing.
    for (const bool percussion : {true, false}) {
        EffectDesk desk(percussion ? drums : positionScore({note(3, 5)}));
        desk.host.isPlaying = !percussion;
        for (const bool range : {false, true}) {
            desk.cursorTo(0, 0, 3);
            if (range)
                desk.select(0, 0, 0, 0);
            for (const char* id : {"Note_TransposeUpSemitone", "Note_TransposeDownSemitone", "Note_MoveUp", "Note_MoveDown"})
                tesk::editing::notePositionCommand(desk.host, QLatin1String(id));
        }
        // Counts over both forms of all four commands, eight calls on the same desk.
        EXPECT_EQ(desk.steps(), 0U) << (percussion ? "percussion" : "playing");
    }
}

}
