// Harmonics under the pitch tools: a transposed, modally shifted or retuned harmonic sounds where playback hears
// it, an interval away, a natural harmonic moving to a node that gives its new pitch and named to the user where
// no string has one.
#include "tools/note_sound.h"

#include "model/measure.h"
#include "model/note_pitch.h"
#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tools/modal_shift.h"
#include "tools/pitch_scope.h"
#include "tools/retune.h"

#include <gtest/gtest.h>

using namespace tesk;
using tesk::editing::NeckReach;
using tesk::editing::PitchScope;
using tesk::editing::RefingerOutcome;
using tesk::editing::refingerTouchedTracks;

namespace {

namespace shapes = tesk::testing;

const Json natural = {{"$type", "NaturalHarmonic"}, {"type", 1}};
const Json pinch = {{"$type", "PinchHarmonic"}, {"type", 4}};

Json tapped(int fret)
{
    return {{"$type", "TappedHarmonic"}, {"type", 3}, {"fret", fret}};
}

// An artificial harmonic on a pitch class spelled by its natural and accidental, `octave` octaves up.
Json artificial(int just, int accidental, int octave)
{
    return {{"$type", "ArtificialHarmonic"},
            {"type", 2},
            {"pitch",
             {{"$type", "PitchClass"},
              {"just", just},
              {"accidental", accidental},
              {"value", just + accidental},
              {"intonation", accidental < 0 ? "flat" : "sharp"}}},
            {"octave", {{"$enum", "Octave"}, {"value", octave}}}};
}

Json harmonicNote(int string, int fret, const Json& harmonic, int type = 1)
{
    Json note = shapes::note(string, fret);
    note["effect"]["harmonic"] = harmonic;
    note["type"]["value"] = type;
    return note;
}

// The song of a 24-fret guitar in standard tuning (string 1 first: 64 59 55 50 45 40), one quarter beat for each
// list of notes, all in one bar.
Json guitarSong(const std::vector<std::vector<Json>>& beats)
{
    shapes::ScoreBuilder builder;
    builder.bar();
    for (const std::vector<Json>& notes : beats) {
        Json beat = shapes::beat(shapes::duration(4));
        beat["notes"] = notes;
        builder.beat(beat);
    }
    Json document = builder.document();
    Json& track = document["song"]["tracks"][0];
    track["fretCount"] = 24;
    int open = 0;
    for (Json& string : track["strings"])
        string["value"] = std::array{64, 59, 55, 50, 45, 40}[std::size_t(open++)];
    return document["song"];
}

const Json& noteOf(const Json& song, int beat, int index = 0)
{
    return song["tracks"][0]["measures"][0]["voices"][0]["beats"][std::size_t(beat)]["notes"][std::size_t(index)];
}

// What playback sounds for a note of the song's guitar.
long long playedPitch(const Json& song, const Json& note)
{
    const Json& guitar = song["tracks"][0];
    Track board;
    for (const Json& string : guitar["strings"])
        board.tuning.push_back(string["value"].get<int>());
    board.stringCount = int(board.tuning.size());
    board.offset = guitar.value("offset", 0);
    Note played;
    played.string = note["string"].get<int>();
    played.fret = note["value"].get<int>();
    compileNoteHarmonic(note["effect"]["harmonic"], played);
    return notePitch(board, played);
}

Json transposed(const Json& song, int semitones)
{
    PitchScope wholeTrack;
    wholeTrack.firstBar = 0;
    wholeTrack.lastBar = 0;
    Json moved = song;
    editing::walkPitchScope(moved, wholeTrack, [semitones](Json& note, const Json& track) {
        editing::transposeNote(note, track, semitones);
    });
    return moved;
}

}

TEST(NoteSound, TransposedHarmonicsSoundTheIntervalAwayWherePlaybackHearsThem)
{
    struct Case {
        const char* name;
        Json note;
        int semitones;
        int string;  // where it is placed
        int fret;
        Json harmonic;
        long long sound;  // worked out by hand
    };
    const Case cases[] = {
        // G string fret 2: the node of the eighth partial, three octaves above G3, G6 (91). G#6 (92) is no harmonic
        // of the G string; string 1's fifth partial (E4 + 28) gives it at fret 4.
        {"natural harmonic to another string's node", harmonicNote(3, 2, natural), 1, 1, 4, natural, 92},
        // The low E's octave at fret 12 (E3, 52) up a fifth is B3 (59): its own twelfth, at fret 7.
        {"natural harmonic to another node of its string", harmonicNote(6, 12, natural), 7, 6, 7, natural, 59},
        // E5 (76) down an octave is E4 (64): the twelfth of the A string at fret 7, the nearest string that has it
        // (the low E's double octave at fret 5 lies one string further).
        {"natural harmonic down an octave", harmonicNote(1, 12, natural), -12, 5, 7, natural, 64},
        // A3 fretted at G string fret 2 touched for A an octave up: A4 (69). Up a semitone: A#3 fretted, A#4.
        {"artificial harmonic up", harmonicNote(3, 2, artificial(9, 0, 1)), 1, 3, 3, artificial(9, 1, 1), 70},
        // Down a semitone the A becomes A flat: G#3 fretted at fret 1, A flat 4 (68).
        {"artificial harmonic down", harmonicNote(3, 2, artificial(9, 0, 1)), -1, 3, 1, artificial(9, -1, 1), 68},
        {"artificial harmonic up an octave", harmonicNote(3, 2, artificial(9, 0, 1)), 12, 3, 14, artificial(9, 0, 1),
         81},
        // Tapped twelve frets above the fretted A3: its octave, A4. Up a fourth both frets move: 7 and 19, D5 (74).
        {"tapped harmonic", harmonicNote(3, 2, tapped(14)), 5, 3, 7, tapped(19), 74},
        {"pinch harmonic", harmonicNote(3, 2, pinch), 5, 3, 7, pinch, 74},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Json song = guitarSong({{test.note}});
        Json moved = transposed(song, test.semitones);
        ASSERT_EQ(refingerTouchedTracks(song, moved, {0}, false, false, NeckReach::WithinNeck),
                  RefingerOutcome::Placed);
        const Json& placed = noteOf(moved, 0);
        EXPECT_EQ(placed["string"], test.string);
        EXPECT_EQ(placed["value"], test.fret);
        EXPECT_EQ(placed["effect"]["harmonic"], test.harmonic);
        EXPECT_FALSE(placed.contains("$harmonicSound"));
        EXPECT_EQ(playedPitch(moved, placed), test.sound);
    }
}

TEST(NoteSound, ANaturalHarmonicNoStringHasANodeForIsNamedAndTheAnswersActOnIt)
{
    // The low E's octave (E3) up a semitone is F3: no string of standard tuning has a node that sounds an F in any
    // octave (an F would need an open F, A#, C# or F). A tie held from the harmonic, without one of its own, goes
    // on sounding it: up a semitone from the G string's G6 both land at string 1 fret 4.
    Json tie = shapes::note(3, 2);
    tie["type"]["value"] = 2;
    const Json tiedSong = guitarSong({{harmonicNote(6, 12, natural)}, {harmonicNote(3, 2, natural)}, {tie}});
    const Json moved = transposed(tiedSong, 1);

    Json strict = moved;
    EXPECT_EQ(refingerTouchedTracks(tiedSong, strict, {0}, false, false, NeckReach::WithinNeck),
              RefingerOutcome::Unplayable);
    const auto unplaced = editing::unplacedBars(tiedSong, moved, {0}, NeckReach::WithinNeck);
    ASSERT_TRUE(unplaced.has_value());
    ASSERT_EQ(unplaced->size(), 1u);
    EXPECT_EQ(unplaced->front().bars, std::set<int>{0});

    for (const bool octaveShift : {false, true}) {
        SCOPED_TRACE(octaveShift ? "octave shift" : "delete");
        Json answered = moved;
        std::vector<editing::TrackLosses> losses;
        refingerTouchedTracks(tiedSong, answered, {0}, !octaveShift, octaveShift, NeckReach::WithinNeck, {}, &losses);
        ASSERT_EQ(losses.size(), 1u);
        EXPECT_EQ(losses[0].losses.harmonics, std::set<int>{0});
        const Json& beats = answered["tracks"][0]["measures"][0]["voices"][0]["beats"];
        EXPECT_TRUE(beats[0]["notes"].empty()) << "F3 has no node even an octave away";
        for (const int beat : {1, 2}) {
            EXPECT_EQ(beats[beat]["notes"][0]["string"], 1);
            EXPECT_EQ(beats[beat]["notes"][0]["value"], 4);
        }
        EXPECT_EQ(playedPitch(answered, beats[1]["notes"][0]), 92);
    }
}

TEST(NoteSound, ModalShiftMovesAHarmonicByWhatItSounds)
{
    // C#5 fretted at string 2 fret 2, touched for A an octave up: it sounds A5 (81), a degree of C major though its
    // fretted note is not. C major to C minor lowers the A to A flat: the fretted note goes down with it, to C5
    // at fret 1, and the harmonic is spelled A flat, A flat 5 (80).
    const Json song = guitarSong({{harmonicNote(2, 2, artificial(9, 0, 1))}});
    PitchScope wholeTrack;
    wholeTrack.firstBar = 0;
    wholeTrack.lastBar = 0;
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    const editing::MatchCount count = editing::countMatchingNotes(song, wholeTrack, {}, 0, &major);
    EXPECT_EQ(count.matching, 1);
    EXPECT_EQ(count.total, 1);

    Json shifted = song;
    editing::shiftScope(shifted, wholeTrack, {}, 0, major, minor);
    const Json& note = noteOf(shifted, 0);
    EXPECT_EQ(note["value"], 1);
    EXPECT_EQ(note["effect"]["harmonic"], artificial(9, -1, 1));
    EXPECT_EQ(playedPitch(shifted, note), 80);
}

TEST(NoteSound, RetunedHarmonicsKeepTheirSoundOrAreNamed)
{
    // A half step down, the tapped A4 (G string fret 2, tapped at 14) is fretted at 3 and tapped at 15 of the
    // F# string.
    const Json song = guitarSong({{harmonicNote(3, 2, tapped(14))}});
    const Json oldTrack = song["tracks"][0];
    Json lowered = oldTrack;
    for (Json& string : lowered["strings"])
        string["value"] = string["value"].get<int>() - 1;
    ASSERT_TRUE(editing::retuneOnNeck(oldTrack, lowered, false, false));
    Json loweredSong = song;
    loweredSong["tracks"][0] = lowered;
    EXPECT_EQ(noteOf(loweredSong, 0)["value"], 3);
    EXPECT_EQ(noteOf(loweredSong, 0)["effect"]["harmonic"], tapped(15));
    EXPECT_EQ(playedPitch(loweredSong, noteOf(loweredSong, 0)), 69);

    // Drop D: the low E's octave (E3) has no node left on any string; the retuning names its bar.
    const Json octave = guitarSong({{harmonicNote(6, 12, natural)}});
    const Json before = octave["tracks"][0];
    Json dropD = before;
    dropD["strings"][5]["value"] = 38;
    Json strict = dropD;
    EXPECT_FALSE(editing::retuneOnNeck(before, strict, false, false));
    const editing::PlacementLosses losses = editing::retuneLosses(before, dropD);
    EXPECT_EQ(losses.removed, std::set<int>{0});
    EXPECT_EQ(losses.harmonics, std::set<int>{0});
}
