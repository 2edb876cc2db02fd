// Notes that sound together placed as one when Transpose moves them: a held note leaves room for the notes struck
// while it sounds, only notes that no placement holds are shifted by octaves or named to the user, slides and
// hammer-ons keep their two notes on one string, and strings follow the pitches beyond the neck too.
#include "tools/sounding_together.h"

#include "tests/tools/guitar_song.h"
#include "tools/pitch_scope.h"

#include <gtest/gtest.h>

#include <set>

using namespace tesk;
using tesk::editing::NeckReach;
using tesk::editing::RefingerOutcome;
using tesk::editing::refingerTouchedTracks;
using tesk::testing::TabBeat;
using tesk::testing::guitarSong;
using tesk::testing::quarter;
using tesk::testing::standardTuning;
using tesk::testing::transposedWholeTrack;
using tesk::testing::voicePlaces;
namespace shapes = tesk::testing;

namespace {

// The answers of the question, as the placement they stand for.
struct Answer {
    const char* name;
    bool deleteUnplayable;
    bool octaveShift;
    NeckReach reach;
};

const Answer octaveShift{"Octave Shift", false, true, NeckReach::WithinNeck};
const Answer deleteNotes{"Delete", true, false, NeckReach::WithinNeck};
const Answer keepBeyondNeck{"Keep Beyond the Neck", false, false, NeckReach::BeyondNeckKept};

Json placedAs(const Json& song, const Json& moved, const Answer& answer)
{
    Json placed = moved;
    EXPECT_EQ(refingerTouchedTracks(song, placed, {0}, answer.deleteUnplayable, answer.octaveShift, answer.reach),
              RefingerOutcome::Placed)
        << answer.name;
    return placed;
}

// What a place sounds on a standard-tuned guitar.
int sounds(const std::pair<int, int>& place)
{
    return standardTuning[std::size_t(place.first - 1)] + place.second;
}

Json eighth(std::initializer_list<Json> notes)
{
    return shapes::beat(shapes::duration(8), notes);
}

Json withEffect(Json note, const char* key, const Json& value)
{
    note["effect"][key] = value;
    return note;
}

}

TEST(SoundingTogether, AHeldNoteLeavesRoomForTheNotesStruckWhileItSounds)
{
    // Bar 1: voice 1 holds C3 (string 6, fret 8) for a half note while voice 2 strikes A#2 on string 5 at fret 1 on
    // beat 2. Down a minor third: A2 and G2. G2 has only string 6 (fret 3); A2 can leave it for the open string 5.
    // Bar 2: the open low E, which becomes C#2 and fits no string at all.
    shapes::ScoreBuilder held;
    held.bar()
        .beat(shapes::beat(shapes::duration(2), {shapes::note(6, 8)}))
        .beat(shapes::rest(shapes::duration(2)))
        .voice(1)
        .beat(shapes::rest(shapes::duration(4)))
        .beat(quarter({shapes::note(5, 1)}))
        .beat(shapes::rest(shapes::duration(2)))
        .bar()
        .beat(shapes::beat(shapes::duration(1), {shapes::note(6, 0)}));
    const Json song = guitarSong(held, standardTuning);
    const Json lowered = transposedWholeTrack(song, -3);

    // The question names bar 2 alone: bar 1's notes fit together.
    Json strict = lowered;
    EXPECT_EQ(refingerTouchedTracks(song, strict, {0}, false, false, NeckReach::WithinNeck),
              RefingerOutcome::Unplayable);
    const auto unplaced = editing::unplacedBars(song, lowered, {0}, NeckReach::WithinNeck);
    ASSERT_TRUE(unplaced.has_value());
    ASSERT_EQ(unplaced->size(), 1u);
    EXPECT_EQ((*unplaced)[0].bars, std::set<int>{1});

    for (const Answer& answer : {octaveShift, deleteNotes}) {
        SCOPED_TRACE(answer.name);
        const Json placed = placedAs(song, lowered, answer);
        const std::vector<TabBeat> low = voicePlaces(placed, 0);
        const std::vector<TabBeat> high = voicePlaces(placed, 1);
        EXPECT_EQ(low[0], (TabBeat{{5, 0}}));
        EXPECT_EQ(high[1], (TabBeat{{6, 3}}));
        // The low E becomes C#3 with Octave Shift, and is deleted with Delete.
        if (answer.octaveShift) {
            ASSERT_EQ(low[2].size(), 1u);
            EXPECT_EQ(sounds(low[2][0]), 49);
        } else {
            EXPECT_TRUE(low[2].empty());
        }
    }
}

TEST(SoundingTogether, ShiftsByOctavesOnlyWhatTheChordCannotHoldUnderOneHandWithoutDoublingAPitch)
{
    struct Case {
        const char* name;
        std::vector<int> tuning;
        std::initializer_list<Json> chord;
        int semitones;
        TabBeat places;
    };
    const std::vector<int> dropC{62, 57, 53, 48, 43, 36};
    const Case cases[] = {
        // G2-D3-G3 down a fifth: C2 fits no string and goes up two octaves, to C4 at fret 5 of string 3; G2 and C3
        // stay where they fit instead of making room for a C3 an octave up.
        {"one note two octaves", standardTuning, {shapes::note(6, 3), shapes::note(5, 5), shapes::note(4, 5)}, -7,
         {{3, 5}, {5, 3}, {6, 3}}},
        // The open A major chord on six strings down a fifth: D2 fits no string, and six notes need six strings.
        // Three octaves up it would lie at fret 10 of string 1 over frets 2 to 5; an octave for it and one for the
        // F#3 keep the chord under one hand (D3 on the open string 4 and F#4 at fret 2 of string 1).
        {"two notes share the octaves to stay under one hand", standardTuning,
         {shapes::note(1, 5), shapes::note(2, 5), shapes::note(3, 6), shapes::note(4, 7), shapes::note(5, 7),
          shapes::note(6, 5)},
         -7,
         {{1, 2}, {2, 3}, {3, 2}, {4, 0}, {5, 5}, {6, 5}}},
        // The open G major chord on six strings down a minor third: E2 and G#2 both want string 6. G#2 goes up two
        // octaves to fret 4 of string 1, the low E stays open: not E2 two octaves up onto the E4 the chord holds.
        {"no note shifted onto a pitch its chord holds", standardTuning,
         {shapes::note(1, 3), shapes::note(2, 0), shapes::note(3, 0), shapes::note(4, 0), shapes::note(5, 2),
          shapes::note(6, 3)},
         -3,
         {{1, 4}, {2, 5}, {3, 1}, {4, 2}, {5, 2}, {6, 0}}},
        // An open C power chord in drop C down a fifth: F1 fits no string, and F2 and C2 both want string 6. The
        // chord goes up an octave as a whole (F2 C3 F3 at fret 5) rather than C2 under two F3s.
        {"a power chord up an octave as a whole", dropC, {shapes::note(4, 0), shapes::note(5, 0), shapes::note(6, 0)},
         -7, {{4, 5}, {5, 5}, {6, 5}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        shapes::ScoreBuilder chord;
        chord.bar().beat(shapes::beat(shapes::duration(1), test.chord));
        const Json song = guitarSong(chord, test.tuning);
        const Json placed = placedAs(song, transposedWholeTrack(song, test.semitones), octaveShift);
        EXPECT_EQ(voicePlaces(placed, 0)[0], test.places);
    }
}

TEST(SoundingTogether, ASlideOrHammerOnKeepsItsTwoNotesOnOneString)
{
    // A legato or shift slide from G3 (string 4, fret 5) to A3, then hammered on to B3 and pulled off to A3, all on
    // string 4. Down a fifth C3 no longer fits string 4: the run moves to string 5 as a whole (frets 3, 5, 7, 5),
    // though D3 and E3 would fit string 4's open string and fret 2 on their own.
    for (const int slide : {1, 2}) {
        SCOPED_TRACE(slide);
        const Json slides = Json::array({Json{{"$enum", "SlideType"}, {"value", slide}}});
        shapes::ScoreBuilder run;
        run.bar()
            .beat(eighth({withEffect(shapes::note(4, 5), "slides", slides)}))
            .beat(eighth({withEffect(shapes::note(4, 7), "hammer", true)}))
            .beat(eighth({withEffect(shapes::note(4, 9), "hammer", true)}))
            .beat(eighth({shapes::note(4, 7)}));
        const Json song = guitarSong(run, standardTuning);
        const Json lowered = transposedWholeTrack(song, -7);
        Json placed = lowered;
        ASSERT_EQ(refingerTouchedTracks(song, placed, {0}, false, false, NeckReach::WithinNeck),
                  RefingerOutcome::Placed);
        EXPECT_EQ(voicePlaces(placed, 0),
                  (std::vector<TabBeat>{{{5, 3}}, {{5, 5}}, {{5, 7}}, {{5, 5}}}));
    }
}

TEST(SoundingTogether, StringsFollowThePitchesBeyondTheNeckToo)
{
    // F5-C5-F4 at frets 13, 13 and 10 of strings 1 to 3, an octave up and kept beyond the neck: F6 lies beyond it
    // everywhere, so C6 goes beyond it too rather than lie under F6 on string 1 (C6 at fret 20 of string 1, F6 at
    // fret 30 of string 2).
    shapes::ScoreBuilder chord;
    chord.bar().beat(
        shapes::beat(shapes::duration(1), {shapes::note(1, 13), shapes::note(2, 13), shapes::note(3, 10)}));
    const Json song = guitarSong(chord, standardTuning);
    const Json placed = placedAs(song, transposedWholeTrack(song, 12), keepBeyondNeck);
    EXPECT_EQ(voicePlaces(placed, 0)[0], (TabBeat{{1, 25}, {2, 25}, {3, 22}}));

    // An overfull bar's last beat, A3 on string 3, sounds with the next bar's chord C#4 A3 B2 F#2, the A3 on string
    // 3 again. Down an octave with Delete: B1 and F#1 go; A2 and C#3 are left, in the order of their pitches (A2
    // at fret 5 of string 6, C#3 at fret 4 of string 5), both A2s on string 6 as the score had them on one string.
    shapes::ScoreBuilder overfull;
    overfull.bar();
    for (int beat = 0; beat < 4; ++beat)
        overfull.beat(quarter({shapes::note(1, 0)}));
    overfull.beat(quarter({shapes::note(3, 2)}))
        .bar()
        .beat(quarter({shapes::note(2, 2), shapes::note(3, 2), shapes::note(5, 2), shapes::note(6, 2)}));
    const Json overfullSong = guitarSong(overfull, standardTuning);
    const Json deleted = placedAs(overfullSong, transposedWholeTrack(overfullSong, -12), deleteNotes);
    const std::vector<TabBeat> places = voicePlaces(deleted, 0);
    EXPECT_EQ(places[4], (TabBeat{{6, 5}}));
    EXPECT_EQ(places[5], (TabBeat{{5, 4}, {6, 5}}));
}
