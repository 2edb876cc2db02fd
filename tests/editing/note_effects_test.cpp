/*
 * Runs effect, accent and fingering commands on a one-bar score and compares the resulting beats
 * with what each case expects. A case passes through effectsScore, which builds a fresh bar and
 * lets the case alter it, then place, which sets the selection or cursor, then runEffect, which
 * picks the command from the id. The order matters, because the snapshot used for the undo and
 * no-change checks has to be taken after placing and before the command. Separate tests cover
 * refusal during playback and the reading of malformed beats and notes.
 */
#include "editing/effects/effect_targets.h"
#include "editing/effects/note_effects.h"

#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Bar 0 of 4/4: beat 0 two normal notes (string 1 fret 5, string 2 fret 5 with palm mute); beat 1 a tie note
// on string 1 and a normal note on string 3; beat 2 a dead note on string 2 and a normal note on string 3;
// beat 3 a rest.
Json effectsScore(const std::function<void(Json& bar)>& change = {})
{
    // With 960 ticks to a quarter, the four beats begin 0, 960, 1920 and 2880 ticks into the bar;
    // the ranges in place and in the damaged-beats test count on this.
    const Json q = duration(4);
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(q, {note(1, 5), with(note(2, 5), [](Json& n) { n["effect"]["palmMute"] = true; })}))
        .beat(beat(q, {tieNoteOn(1, 5), note(3, 2)}))
        .beat(beat(q, {deadNoteOn(2), note(3, 4)}))
        .beat(rest(q));
    // Calling an empty std::function throws, so a score without changes skips this. The callback
    // gets the beats array of voice 0 by reference, after all four beats exist, so it can index
    // any of them.
    if (change)
        change(builder.lastMeasure()["voices"][0]["beats"]);
    return builder.document();
}

// Returns a reference into the beats, so a prepare callback can assign through it and alter the
// score being built.
Json& noteIn(Json& beats, int beat, int index)
{
    return beats[static_cast<std::size_t>(beat)]["notes"][static_cast<std::size_t>(index)];
}

// The digits are indexes: beats count from 0, strings from 1. Cursor3 is on the rest, CursorAfter
// is one past the last beat, and Cursor0String6 is a string on which beat 0 has no note.
enum class Place { Range012, Beat0, Cursor0String1, Cursor1String1, Cursor2String2, Cursor3, CursorAfter, Cursor0String6 };

// The last argument of select is the start of the last beat taken, so 1920 takes in beats 0 to 2
// and leaves out the rest at 2880, while 0 takes beat 0 alone.
void place(EffectDesk& desk, Place where)
{
    switch (where) {
    case Place::Range012: desk.select(0, 0, 0, 1920); break;
    case Place::Beat0: desk.select(0, 0, 0, 0); break;
    case Place::Cursor0String1: desk.cursorTo(0, 0, 1); break;
    case Place::Cursor1String1: desk.cursorTo(0, 1, 1); break;
    case Place::Cursor2String2: desk.cursorTo(0, 2, 2); break;
    case Place::Cursor3: desk.cursorTo(0, 3, 1); break;
    case Place::CursorAfter: desk.cursorTo(0, 4, 1); break;
    case Place::Cursor0String6: desk.cursorTo(0, 0, 6); break;
    }
}

// Picks the command function by id. Whatever the first two branches don't name goes to
// noteEffectCommand, including beat effects such as BeatEffect_FadeIn and the pick strokes, so a
// new id handled by one of the other two functions must be added to its branch.
void runEffect(tesk::editing::EditHost& host, const QString& id)
{
    if (id.startsWith(QLatin1String("Fingering_")) || id == QLatin1String("BeatEffect_Tapping")
        || id == QLatin1String("BeatEffect_Slap") || id == QLatin1String("BeatEffect_Pop"))
        tesk::editing::notationMarkCommand(host, id);
    else if (id == QLatin1String("NoteEffect_LetRing") || id == QLatin1String("NoteEffect_Accent")
             || id == QLatin1String("NoteEffect_HeavyAccent"))
        tesk::editing::articulationCommand(host, id);
    else
        tesk::editing::noteEffectCommand(host, id);
}

// One row of the table. The rows are filled by position, so the order of the fields is part of how
// every row reads.
struct EffectCase {
    const char* name;
    std::function<void(Json& beats)> prepare;  // of bar 0's voice 0 before the score is built; may be empty
    Place where;
    const char* id;
    // What the document's bar 0 beats must hold afterwards; empty when nothing may change.
    std::function<void(const Json& beats)> expect;
};

// Read-only counterpart of noteIn for the expect callbacks, going straight to the effect object of
// the note.
const Json& effectOfNote(const Json& beats, int beat, int index)
{
    return beats[static_cast<std::size_t>(beat)]["notes"][static_cast<std::size_t>(index)]["effect"];
}

// Touches only notes of type 1, the normal ones. The tie and dead notes keep their old flag, so a
// range prepared this way also shows that they don't count when a toggle decides whether its
// targets are uniform.
void setAll(Json& beats, const char* flag, bool on)
{
    for (Json& b : beats)
        for (Json& n : b["notes"])
            if (n["type"]["value"] == 1)
                n["effect"][flag] = on;
}

TEST(NoteEffects, TogglesFollowTheirTargetsAndUndoExactly)
{
    // The callbacks that use these two capture them by reference, which holds because the
    // callbacks run inside this test.
    const Json artificial = {{"$type", "ArtificialHarmonic"}, {"type", 2}};
    const Json natural = {{"$type", "NaturalHarmonic"}, {"type", 1}};
    const EffectCase cases[] = {
        {"palm mute over a mixed range sets it on every normal note", {}, Place::Range012, "NoteEffect_PalmMute",
         [](const Json& beats) {
             // Of the four normal notes in the range only the second of beat 0 starts muted. The
             // toggle is decided for the range as a whole: one unmuted target is enough to set
             // them all, so the muted note stays muted instead of flipping.
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["palmMute"]);
             EXPECT_TRUE(effectOfNote(beats, 0, 1)["palmMute"]);
             EXPECT_FALSE(effectOfNote(beats, 1, 0)["palmMute"]) << "a tie note in a range is skipped";
             EXPECT_TRUE(effectOfNote(beats, 1, 1)["palmMute"]);
             EXPECT_FALSE(effectOfNote(beats, 2, 0)["palmMute"]) << "a dead note is skipped";
             EXPECT_TRUE(effectOfNote(beats, 2, 1)["palmMute"]);
         }},
        {"palm mute over a uniform range clears it", [](Json& beats) { setAll(beats, "palmMute", true); },
         Place::Range012, "NoteEffect_PalmMute",
         [](const Json& beats) {
             for (const Json& b : beats)
                 for (const Json& n : b["notes"])
                     EXPECT_FALSE(n["effect"]["palmMute"]);
         }},
        {"staccato shortens the cursor note", {}, Place::Cursor0String1, "NoteEffect_Staccato",
         [](const Json& beats) {
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["staccato"]);
             // Staccato is stored twice, as a flag and as half the sounding length, and the
             // command has to write both.
             EXPECT_EQ(beats[0]["notes"][0]["durationPercent"], 0.5);
             EXPECT_FALSE(effectOfNote(beats, 0, 1)["staccato"]) << "another string";
         }},
        {"staccato again restores the full length",
         [](Json& beats) {
             // Flag and length are prepared together, as the command itself leaves them; otherwise
             // a restored length of 1.0 would prove nothing.
             noteIn(beats, 0, 0)["effect"]["staccato"] = true;
             noteIn(beats, 0, 0)["durationPercent"] = 0.5;
         },
         Place::Cursor0String1, "NoteEffect_Staccato",
         [](const Json& beats) {
             EXPECT_FALSE(effectOfNote(beats, 0, 0)["staccato"]);
             EXPECT_EQ(beats[0]["notes"][0]["durationPercent"], 1.0);
         }},
        {"a natural harmonic replaces an artificial one on every note",
         [&](Json& beats) { noteIn(beats, 0, 0)["effect"]["harmonic"] = artificial; }, Place::Beat0,
         "NoteEffect_Harmonic_Natural",
         [&](const Json& beats) {
             // Only the first note carried a harmonic. A different harmonic and a missing one both
             // count as not natural, so the command sets both notes rather than clearing.
             EXPECT_EQ(effectOfNote(beats, 0, 0)["harmonic"], natural);
             EXPECT_EQ(effectOfNote(beats, 0, 1)["harmonic"], natural);
         }},
        {"natural harmonics everywhere are removed",
         [&](Json& beats) { noteIn(beats, 0, 0)["effect"]["harmonic"] = noteIn(beats, 0, 1)["effect"]["harmonic"] = natural; },
         Place::Beat0, "NoteEffect_Harmonic_Natural",
         [](const Json& beats) {
             // No harmonic is stored as null.
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["harmonic"].is_null());
             EXPECT_TRUE(effectOfNote(beats, 0, 1)["harmonic"].is_null());
         }},
        {"up strokes replace down strokes",
         [](Json& beats) {
             // Pick strokes are 0 for none, 1 for up and 2 for down. The rest gets one as well, so
             // that its unchanged value shows where the range ends.
             for (Json& b : beats)
                 b["effect"]["pickStroke"]["value"] = 2;
         },
         Place::Range012, "BeatEffect_PickStroke_Up",
         [](const Json& beats) {
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(beats[static_cast<std::size_t>(i)]["effect"]["pickStroke"]["value"], 1) << i;
             EXPECT_EQ(beats[3]["effect"]["pickStroke"]["value"], 2) << "outside the range";
         }},
        {"up strokes everywhere are cleared",
         [](Json& beats) {
             for (Json& b : beats)
                 b["effect"]["pickStroke"]["value"] = 1;
         },
         Place::Range012, "BeatEffect_PickStroke_Up",
         [](const Json& beats) {
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(beats[static_cast<std::size_t>(i)]["effect"]["pickStroke"]["value"], 0) << i;
         }},
        {"a beat effect on a rest writes nothing", {}, Place::Cursor3, "BeatEffect_FadeIn", {}},
        {"the cursor's tie note takes palm mute", {}, Place::Cursor1String1, "NoteEffect_PalmMute",
         [](const Json& beats) { EXPECT_TRUE(effectOfNote(beats, 1, 0)["palmMute"]); }},
        {"a dead note under the cursor takes no palm mute", {}, Place::Cursor2String2, "NoteEffect_PalmMute", {}},
        {"after the last beat nothing changes", {}, Place::CursorAfter, "NoteEffect_Vibrato", {}},
        {"accent on velocity 95 gives 111", {}, Place::Cursor0String1, "NoteEffect_Accent",
         [](const Json& beats) {
             // An accent adds 16 to the velocity: 95 + 16 = 111. Quieter notes are first raised to
             // 15, which is why the row starting at 10 ends at 31.
             EXPECT_EQ(beats[0]["notes"][0]["velocity"], 111);
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["accentuatedNote"]);
         }},
        {"accent again gives 95 back",
         [](Json& beats) {
             // The velocity must match the flag here, because removing the accent takes its 16
             // back off: 111 - 16 = 95.
             noteIn(beats, 0, 0)["velocity"] = 111;
             noteIn(beats, 0, 0)["effect"]["accentuatedNote"] = true;
         },
         Place::Cursor0String1, "NoteEffect_Accent",
         [](const Json& beats) {
             EXPECT_EQ(beats[0]["notes"][0]["velocity"], 95);
             EXPECT_FALSE(effectOfNote(beats, 0, 0)["accentuatedNote"]);
         }},
        {"accent on velocity 10 starts from 15", [](Json& beats) { noteIn(beats, 0, 0)["velocity"] = 10; },
         Place::Cursor0String1, "NoteEffect_Accent",
         [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0]["velocity"], 31); }},
        {"heavy accent on 120 stops at 127", [](Json& beats) { noteIn(beats, 0, 0)["velocity"] = 120; },
         Place::Cursor0String1, "NoteEffect_HeavyAccent",
         [](const Json& beats) {
             // Velocity is capped at 127, the highest MIDI value.
             EXPECT_EQ(beats[0]["notes"][0]["velocity"], 127);
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["heavyAccentuatedNote"]);
         }},
        {"accent to heavy accent takes the accent off first",
         [](Json& beats) {
             noteIn(beats, 0, 0)["velocity"] = 111;
             noteIn(beats, 0, 0)["effect"]["accentuatedNote"] = true;
         },
         Place::Cursor0String1, "NoteEffect_HeavyAccent",
         [](const Json& beats) {
             EXPECT_EQ(beats[0]["notes"][0]["velocity"], 127);
             // The two accents exclude each other, so the old flag goes as the new one comes.
             EXPECT_FALSE(effectOfNote(beats, 0, 0)["accentuatedNote"]);
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["heavyAccentuatedNote"]);
         }},
        {"an accent clears a ghost note", [](Json& beats) { noteIn(beats, 0, 0)["effect"]["ghostNote"] = true; },
         Place::Cursor0String1, "NoteEffect_Accent",
         [](const Json& beats) { EXPECT_FALSE(effectOfNote(beats, 0, 0)["ghostNote"]); }},
        {"clearing an accent leaves a ghost note",
         [](Json& beats) {
             // Setting an accent removes the ghost flag, but taking one off must not touch it.
             // Both flags are preset so that the command takes the clearing path.
             noteIn(beats, 0, 0)["effect"]["ghostNote"] = true;
             noteIn(beats, 0, 0)["effect"]["accentuatedNote"] = true;
         },
         Place::Cursor0String1, "NoteEffect_Accent",
         [](const Json& beats) { EXPECT_TRUE(effectOfNote(beats, 0, 0)["ghostNote"]); }},
        {"a dead note takes an accent", {}, Place::Cursor2String2, "NoteEffect_Accent",
         [](const Json& beats) { EXPECT_TRUE(effectOfNote(beats, 2, 0)["accentuatedNote"]); }},
        {"a dead note does not ring on", {}, Place::Cursor2String2, "NoteEffect_LetRing", {}},
        {"let ring on a staccato note restores its length but keeps staccato",
         [](Json& beats) {
             noteIn(beats, 0, 0)["effect"]["staccato"] = true;
             noteIn(beats, 0, 0)["durationPercent"] = 0.5;
         },
         Place::Cursor0String1, "NoteEffect_LetRing",
         [](const Json& beats) {
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["letRing"]);
             // Let ring resets the length without clearing the staccato flag, so the flag alone
             // doesn't tell how long a note sounds.
             EXPECT_TRUE(effectOfNote(beats, 0, 0)["staccato"]);
             EXPECT_EQ(beats[0]["notes"][0]["durationPercent"], 1.0);
         }},
        {"a left-hand finger is set", {}, Place::Cursor0String1, "Fingering_Left2",
         [](const Json& beats) { EXPECT_EQ(effectOfNote(beats, 0, 0)["leftHandFinger"]["value"], 2); }},
        {"the same finger again is cleared",
         [](Json& beats) { noteIn(beats, 0, 0)["effect"]["leftHandFinger"]["value"] = 2; }, Place::Cursor0String1,
         "Fingering_Left2", [](const Json& beats) { EXPECT_EQ(effectOfNote(beats, 0, 0)["leftHandFinger"]["value"], -1); }},
        {"another finger replaces it",
         [](Json& beats) { noteIn(beats, 0, 0)["effect"]["leftHandFinger"]["value"] = 2; }, Place::Cursor0String1,
         "Fingering_Left3", [](const Json& beats) { EXPECT_EQ(effectOfNote(beats, 0, 0)["leftHandFinger"]["value"], 3); }},
        {"a right-hand finger leaves the left hand alone", {}, Place::Cursor0String1, "Fingering_Right0",
         [](const Json& beats) {
             // Finger 0 is a real finger; no finger is -1. A test for zero would mistake one for
             // the other.
             EXPECT_EQ(effectOfNote(beats, 0, 0)["rightHandFinger"]["value"], 0);
             EXPECT_EQ(effectOfNote(beats, 0, 0)["leftHandFinger"]["value"], -1);
         }},
        {"a finger without a note on the cursor string", {}, Place::Cursor0String6, "Fingering_Left1", {}},
        {"slap on a rest beat", {}, Place::Cursor3, "BeatEffect_Slap",
         [](const Json& beats) { EXPECT_EQ(beats[3]["effect"]["slapEffect"]["value"], 2); }},
        {"slap again clears it", [](Json& beats) { beats[3]["effect"]["slapEffect"]["value"] = 2; }, Place::Cursor3,
         "BeatEffect_Slap", [](const Json& beats) { EXPECT_EQ(beats[3]["effect"]["slapEffect"]["value"], 0); }},
    };
    for (const EffectCase& c : cases) {
        // Each row gets its own desk, so no edit or undo step carries over to the next.
        EffectDesk desk(effectsScore(c.prepare));
        place(desk, c.where);
        const std::string before = desk.bytes();
        runEffect(desk.host, QLatin1String(c.id));
        // An empty expect demands identical bytes and no undo step, since a command that changes
        // nothing must not leave an entry to undo. The continue also keeps the empty function from
        // being called.
        if (!c.expect) {
            EXPECT_EQ(desk.bytes(), before) << c.name;
            EXPECT_EQ(desk.steps(), 0U) << c.name;
            continue;
        }
        // The expectations need the edited document, so they run before the undo check.
        c.expect(desk.document()["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"]);
        desk.expectOneUndoStep(before, c.name);
    }
}

TEST(NoteEffects, NothingChangesWhilePlayingOrWithAPlayhead)
{
    // Each pass sets just one of the two conditions, so either must be enough by itself to block
    // the commands. The playhead is put at tick 0 because that is a valid position and must not be
    // read as no playhead.
    for (const bool playhead : {false, true}) {
        EffectDesk desk(effectsScore());
        desk.cursorTo(0, 0, 1);
        if (playhead)
            desk.host.page().playbackTick = 0;
        else
            desk.host.isPlaying = true;
        const std::string before = desk.bytes();
        // One id for each of the three command functions runEffect can choose, so each has to
        // refuse on its own.
        for (const char* id : {"NoteEffect_PalmMute", "NoteEffect_Accent", "Fingering_Left1"})
            runEffect(desk.host, QLatin1String(id));
        EXPECT_EQ(desk.bytes(), before) << (playhead ? "playhead" : "playing");
        EXPECT_EQ(desk.steps(), 0U);
    }
}

TEST(NoteEffects, DamagedBeatsAndNotesAreSkipped)
{
    EffectDesk desk(effectsScore());
    desk.select(0, 0, 0, 3840);
    // A working copy whose first beat lost its start and whose second beat's notes lost their type and effect.
    Json measures = Json::array({desk.document()["song"]["tracks"][0]["measures"][0]});
    // A reference, not a copy: the damage has to land in the array passed to selectedBeats, and
    // the address check below compares against it.
    Json& beats = measures[0]["voices"][0]["beats"];
    beats[0].erase("start");
    beats[1]["notes"][0].erase("type");
    beats[1]["notes"][1]["effect"] = "broken";
    const auto taken = tesk::editing::selectedBeats(desk.host.page(), measures, tesk::editing::VoiceScan::CursorOnly);
    // Four beats less the one without a start leaves three, the rest included. It is an ASSERT
    // because the next check reads the first element.
    ASSERT_EQ(taken.size(), 3U) << "the beat without a start is not taken";
    // The result points into the array passed in, so the caller can edit beats through it and must
    // keep that array alive and unresized meanwhile.
    EXPECT_EQ(taken[0].beat, &beats[1]);
    // A missing type reads as 0, which is none of the values for normal, tie or dead notes.
    EXPECT_EQ(tesk::editing::noteType(beats[1]["notes"][0]), 0);
    // The effect is present but is a string, not an object, so callers get a null pointer and must
    // check for it before reading flags.
    EXPECT_EQ(tesk::editing::effectOf(beats[1]["notes"][1]), nullptr);
}

}
