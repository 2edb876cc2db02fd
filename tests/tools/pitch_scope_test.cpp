#include "tools/pitch_scope.h"

#include "common/melody_song.h"
#include "tests/tools/guitar_song.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace tesk;
using tesk::editing::NeckReach;
using tesk::editing::PitchScope;
using tesk::editing::RefingerOutcome;
using tesk::editing::refingerTouchedTracks;
using tesk::editing::transposeNote;
using tesk::editing::walkPitchScope;
using tesk::testing::TabBars;
using tesk::testing::TabBeat;
using tesk::testing::tabOf;
using tesk::testing::tabTrack;

namespace {

Json scopeNote(int string, int fret, int type = 1)
{
    return Json{{"string", string}, {"value", fret}, {"type", {{"$enum", "NoteType"}, {"value", type}}}};
}

// Four bars per track in standard tuning. Voice 1: a beat at the bar's start (string 2 fret 3) and one half a
// bar later (string 3 fret 2); voice 2: one beat at the start (string 5 fret 2).
Json scopeTrack(bool percussion = false)
{
    Json track = {{"strings", Json::array()}, {"measures", Json::array()}, {"isPercussionTrack", percussion}};
    for (int open : {64, 59, 55, 50, 45, 40})
        track["strings"].push_back({{"value", open}});
    for (int bar = 0; bar < 4; ++bar) {
        const int start = 960 + 3840 * bar;
        Json voice1 = {{"beats", Json::array({Json{{"start", start}, {"notes", Json::array({scopeNote(2, 3)})}},
                                              Json{{"start", start + 1920}, {"notes", Json::array({scopeNote(3, 2)})}}})}};
        Json voice2 = {{"beats", Json::array({Json{{"start", start}, {"notes", Json::array({scopeNote(5, 2)})}}})}};
        track["measures"].push_back({{"voices", Json::array({voice1, voice2})}});
    }
    return track;
}

Json scopeSong()
{
    return Json{{"tracks", Json::array({scopeTrack(), scopeTrack(), scopeTrack(true)})}};
}

int fretAt(const Json& song, int track, int bar, int voice, int beat)
{
    return song["tracks"][track]["measures"][bar]["voices"][voice]["beats"][beat]["notes"][0]["value"].get<int>();
}

// The notes the walk changes, as (track, bar, voice, beat), by raising each by one fret.
std::set<std::tuple<int, int, int, int>> changedBy(const PitchScope& scope, std::vector<int>* touched = nullptr)
{
    const Json song = scopeSong();
    Json walked = song;
    const std::vector<int> tracks =
        walkPitchScope(walked, scope, [](Json& note, const Json& track) { transposeNote(note, track, 1); });
    if (touched != nullptr)
        *touched = tracks;
    std::set<std::tuple<int, int, int, int>> changed;
    for (int t = 0; t < 3; ++t)
        for (int bar = 0; bar < 4; ++bar)
            for (int voice = 0; voice < 2; ++voice)
                for (int beat = 0; beat < (voice == 0 ? 2 : 1); ++beat)
                    if (fretAt(walked, t, bar, voice, beat) != fretAt(song, t, bar, voice, beat))
                        changed.insert({t, bar, voice, beat});
    return changed;
}

TEST(PitchScope, VisitsTheNotesOfItsScope)
{
    PitchScope selectionOneVoice;
    selectionOneVoice.kind = PitchScope::Kind::Selection;
    selectionOneVoice.firstBar = 1;
    selectionOneVoice.lastBar = 2;
    selectionOneVoice.firstTick = 4800 + 1000;  // after bar 2's first beat
    selectionOneVoice.lastTick = 8640 + 1000;   // bar 3's first beats only
    selectionOneVoice.voice = 0;
    PitchScope selectionAllTracks = selectionOneVoice;
    selectionAllTracks.allTracks = true;
    PitchScope wholeBars = selectionOneVoice;
    wholeBars.wholeBars = true;
    PitchScope barRange;
    barRange.kind = PitchScope::Kind::BarRange;
    barRange.track = 1;
    barRange.firstBar = 3;
    barRange.lastBar = 3;
    PitchScope reversed = barRange;
    reversed.firstBar = 3;
    reversed.lastBar = 2;
    PitchScope percussionOnly;
    percussionOnly.track = 2;
    percussionOnly.firstBar = 0;
    percussionOnly.lastBar = 3;

    using Set = std::set<std::tuple<int, int, int, int>>;
    struct Case {
        const char* name;
        PitchScope scope;
        Set changed;
        std::vector<int> touched;
    };
    const Case cases[] = {
        {"the selection's voice within its ticks", selectionOneVoice, Set{{0, 1, 0, 1}, {0, 2, 0, 0}}, {0}},
        {"all tracks lift the voice", selectionAllTracks,
         Set{{0, 1, 0, 1}, {0, 2, 0, 0}, {0, 2, 1, 0}, {1, 1, 0, 1}, {1, 2, 0, 0}, {1, 2, 1, 0}}, {0, 1}},
        {"whole bars lift the voice", wholeBars, Set{{0, 1, 0, 1}, {0, 2, 0, 0}, {0, 2, 1, 0}}, {0}},
        {"a bar range on the cursor track", barRange, Set{{1, 3, 0, 0}, {1, 3, 0, 1}, {1, 3, 1, 0}}, {1}},
        {"a reversed range touches the track but no note", reversed, Set{}, {1}},
        {"a percussion track is neither changed nor touched", percussionOnly, Set{}, {}},
    };
    for (const Case& test : cases) {
        std::vector<int> touched;
        EXPECT_EQ(changedBy(test.scope, &touched), test.changed) << test.name;
        EXPECT_EQ(touched, test.touched) << test.name;
    }
}

TEST(PitchScope, TiesKeepOnePitchAcrossTheScopesEdges)
{
    Json song = scopeSong();
    Json& measures = song["tracks"][0]["measures"];
    // On string 3: bar 2's second beat (in the scope) is tied on by bar 3's first beat (in the scope) and, after a
    // plain note, bar 3's second beat rings on through both beats of bar 4, past the scope.
    measures[2]["voices"][0]["beats"][0]["notes"][0] = scopeNote(3, 2, 2);
    measures[3]["voices"][0]["beats"][1]["notes"][0] = scopeNote(3, 2, 2);
    measures[3]["voices"][0]["beats"][0]["notes"][0] = scopeNote(3, 2, 2);
    PitchScope scope;
    scope.kind = PitchScope::Kind::BarRange;
    scope.firstBar = 1;
    scope.lastBar = 2;
    Json walked = song;
    walkPitchScope(walked, scope, [](Json& note, const Json& track) { transposeNote(note, track, 5); });
    const Json& after = walked["tracks"][0]["measures"];
    // Every note of the chain is changed, the two past the scope as well.
    EXPECT_EQ(after[1]["voices"][0]["beats"][1]["notes"][0]["value"], 7);
    EXPECT_EQ(after[2]["voices"][0]["beats"][0]["notes"][0]["value"], 7);
    EXPECT_EQ(after[3]["voices"][0]["beats"][0]["notes"][0]["value"], 7);
    EXPECT_EQ(after[3]["voices"][0]["beats"][1]["notes"][0]["value"], 7);

    // A tie in the scope whose note lies before it stays with that note.
    Json untouchedOrigin = scopeSong();
    untouchedOrigin["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0] = scopeNote(3, 2, 2);
    walked = untouchedOrigin;
    walkPitchScope(walked, scope, [](Json& note, const Json& track) { transposeNote(note, track, 5); });
    EXPECT_EQ(walked["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0]["value"], 2);
    EXPECT_EQ(walked["tracks"][0]["measures"][1]["voices"][0]["beats"][1]["notes"][0]["value"], 7);
}

TEST(PitchScope, TransposeKeepsDeadNotesAndStartsBelowTheCapoFromIt)
{
    struct Case {
        const char* name;
        Json note;
        int capo;
        Json expected;
    };
    Json graced = scopeNote(2, 3);
    graced["effect"] = {{"grace", {{"fret", 2}, {"isDead", false}}}, {"trill", {{"fret", 5}}}};
    Json gracedAfter = graced;
    gracedAfter["value"] = 10;
    gracedAfter["effect"]["grace"]["fret"] = 9;
    gracedAfter["effect"]["trill"]["fret"] = 12;
    Json deadGrace = scopeNote(2, 3);
    deadGrace["effect"] = {{"grace", {{"fret", 2}, {"isDead", true}}}};
    Json deadGraceAfter = deadGrace;
    deadGraceAfter["value"] = 10;
    Json floatFret = scopeNote(2, 3);
    floatFret["value"] = 3.7;
    const Case cases[] = {
        {"grace and trill move with the note", graced, 0, gracedAfter},
        {"a dead grace keeps its fret", deadGrace, 0, deadGraceAfter},
        {"a fret under the capo starts from the capo", scopeNote(2, 0), 3, scopeNote(2, 10)},
        {"a floating fret is truncated", floatFret, 0, scopeNote(2, 10)},
    };
    for (const Case& test : cases) {
        Json note = test.note;
        transposeNote(note, Json{{"offset", test.capo}}, 7);
        EXPECT_EQ(note, test.expected) << test.name;
    }

    Json song = scopeSong();
    song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0] = scopeNote(2, 3, 3);
    PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = 3;
    walkPitchScope(song, scope, [](Json& note, const Json& track) { transposeNote(note, track, 7); });
    EXPECT_EQ(fretAt(song, 0, 0, 0, 0), 3) << "a dead note keeps its fret";
    EXPECT_EQ(fretAt(song, 0, 0, 0, 1), 9);
}

TEST(PitchScope, RefingeringPlacesOrReportsUnplayableNotes)
{
    PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = 0;
    const Json song = scopeSong();

    Json raised = song;
    std::vector<int> touched =
        walkPitchScope(raised, scope, [](Json& note, const Json& track) { transposeNote(note, track, 12); });
    EXPECT_EQ(refingerTouchedTracks(song, raised, touched, false, false), RefingerOutcome::Placed);
    EXPECT_EQ(raised["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0], scopeNote(2, 15));

    // Two semitones below the open low string: nowhere to go.
    Json low = song;
    low["tracks"][0]["measures"][0]["voices"][1]["beats"][0]["notes"][0] = scopeNote(6, 0);
    Json lowered = low;
    touched = walkPitchScope(lowered, scope, [](Json& note, const Json& track) { transposeNote(note, track, -2); });
    Json strict = lowered;
    EXPECT_EQ(refingerTouchedTracks(low, strict, touched, false, false), RefingerOutcome::Unplayable);
    Json deleted = lowered;
    refingerTouchedTracks(low, deleted, touched, true, false);
    EXPECT_TRUE(deleted["tracks"][0]["measures"][0]["voices"][1]["beats"][0]["notes"].empty());
    Json shifted = lowered;
    refingerTouchedTracks(low, shifted, touched, false, true);
    const Json& moved = shifted["tracks"][0]["measures"][0]["voices"][1]["beats"][0]["notes"][0];
    const int openPitches[] = {64, 59, 55, 50, 45, 40};
    EXPECT_EQ(openPitches[moved["string"].get<int>() - 1] + moved["value"].get<int>(), 50);

    int calls = 0;
    Json cancelled = raised;
    EXPECT_EQ(refingerTouchedTracks(song, cancelled, {0, 1}, false, false, NeckReach::Unlimited,
                                    [&](std::size_t, std::size_t) { return ++calls < 1; }),
              RefingerOutcome::Cancelled);
    EXPECT_EQ(calls, 1);
}

TEST(PitchScope, MalformedNotesThrow)
{
    struct Case {
        const char* name;
        Json note;
    };
    const Case cases[] = {
        {"a string the track does not have", scopeNote(9, 1)},
        {"a fret as text", Json{{"string", 1}, {"value", "x"}, {"type", {{"value", 1}}}}},
        {"a type without value", Json{{"string", 1}, {"value", 1}, {"type", Json::object()}}},
    };
    PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = 3;
    for (const Case& test : cases) {
        Json song = scopeSong();
        song["tracks"][0]["measures"][2]["voices"][0]["beats"][0]["notes"][0] = test.note;
        EXPECT_ANY_THROW(walkPitchScope(song, scope, [](Json& note, const Json& track) { transposeNote(note, track, 1); }))
            << test.name;
    }
}

// A 24-fret guitar in standard tuning (E4 B3 G3 D3 A2 E2). Bar 1 A3 low on the neck; bar 2 in the position at fret
// 17: a chord of A3 and D4 on strings 6 and 5, then C5 on string 3, G4 on string 4 and A5 on string 1; bar 3 D3 on
// string 5; bar 4, left out of the scope, an F#6 already written at fret 26 of string 1.
Json neckSong()
{
    return Json{{"tracks", Json::array({tabTrack({{{{3, 2}}},
                                                  {{{6, 17}, {5, 17}}, {{3, 17}}, {{4, 17}}, {{1, 17}}},
                                                  {{{5, 5}}},
                                                  {{{1, 26}}}},
                                                 24)})}};
}

// The song with the notes of its first bar raised by `semitones`, and the tracks the walk touched.
struct FirstBarMoved {
    Json song;
    std::vector<int> touched;
};

FirstBarMoved transposeFirstBar(const Json& song, int semitones)
{
    PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = 0;
    FirstBarMoved moved{song, {}};
    moved.touched = walkPitchScope(moved.song, scope, [semitones](Json& note, const Json& track) {
        transposeNote(note, track, semitones);
    });
    return moved;
}

using Places = std::vector<TabBeat>;

// Every beat's notes as (string, fret), bar by bar.
TabBars neckPlaces(const Json& song)
{
    return tabOf(song["tracks"][0]);
}

// A placement of moved notes and what it gives: the outcome and the places of the bar the case looks at.
struct NeckCase {
    const char* name;
    NeckReach reach;
    bool deleteUnplayable;
    bool octaveShift;
    RefingerOutcome outcome;
    Places places;
};

TEST(PitchScope, NineteenSemitonesUpFromFret17FindStringsOnTheNeckOrNameTheirBar)
{
    // Up 19 the bar sounds E5 A5 | G6 | D6 | E7: E5 (76) has frets on strings 3, 2 and 1 of the neck (21, 17,
    // 12), A5 (81) on strings 2 and 1 (22, 17), D6 (86) only on string 1 (22); G6 (91) and E7 (100) would need
    // frets 27 and 36 on the highest string, so they fit nowhere on a 24-fret neck. Of the strings that fit, a
    // note keeps the one nearest its own. Bar 1's E5 (76) stays on string 3 at fret 21, bar 3's A4 (69) on
    // string 5 at fret 24, the neck's last; bar 4 is not transposed and keeps its fret 26.
    const Places unchanged;
    const NeckCase cases[] = {
        {"strict within the neck fails", NeckReach::WithinNeck, false, false, RefingerOutcome::Unplayable, unchanged},
        {"kept beyond the neck on their own strings", NeckReach::BeyondNeckKept, false, false, RefingerOutcome::Placed,
         {{{2, 22}, {3, 21}}, {{3, 36}}, {{1, 22}}, {{1, 36}}}},
        {"octave-shifted down onto the neck", NeckReach::WithinNeck, false, true, RefingerOutcome::Placed,
         {{{2, 22}, {3, 21}}, {{3, 24}}, {{1, 22}}, {{1, 24}}}},
        {"deleted", NeckReach::WithinNeck, true, false, RefingerOutcome::Placed,
         {{{2, 22}, {3, 21}}, {}, {{1, 22}}, {}}},
        {"without a neck, as a modal shift places", NeckReach::Unlimited, false, false, RefingerOutcome::Placed,
         {{{5, 36}, {6, 36}}, {{3, 36}}, {{4, 36}}, {{1, 36}}}},
    };
    PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = 2;
    const Json song = neckSong();
    Json transposed = song;
    const std::vector<int> touched =
        walkPitchScope(transposed, scope, [](Json& note, const Json& track) { transposeNote(note, track, 19); });
    for (const NeckCase& test : cases) {
        Json placed = transposed;
        EXPECT_EQ(refingerTouchedTracks(song, placed, touched, test.deleteUnplayable, test.octaveShift, test.reach),
                  test.outcome)
            << test.name;
        if (test.outcome != RefingerOutcome::Placed) {
            EXPECT_EQ(placed, transposed) << test.name;
            continue;
        }
        const TabBars bars = neckPlaces(placed);
        EXPECT_EQ(bars[0], (Places{{{3, 21}}})) << test.name;
        EXPECT_EQ(bars[1], test.places) << test.name;
        EXPECT_EQ(bars[2], (Places{{{5, 24}}})) << test.name;
        EXPECT_EQ(bars[3], (Places{{{1, 26}}})) << test.name;
    }

    const auto unplaced = tesk::editing::unplacedBars(song, transposed, touched, NeckReach::WithinNeck);
    ASSERT_TRUE(unplaced.has_value());
    ASSERT_EQ(unplaced->size(), 1u);
    EXPECT_EQ((*unplaced)[0].track, 0);
    EXPECT_EQ((*unplaced)[0].bars, std::set<int>{1});
}

TEST(PitchScope, NotesCrowdedOffTheNeckByTheirChordAreKeptBeyondItOnlyOneAtATime)
{
    // G4 on string 3 and A4 on string 2, up 19: D6 (86) and E6 (88) each fit the 24-fret neck on string 1 only
    // (frets 22 and 24), so one of them must leave the neck. E6 at fret 24 of string 1 with D6 at fret 27 of string
    // 2 lies under one hand; either note beyond the neck on its own string (D6 at 31 of string 3, E6 at 29 of
    // string 2) would stretch it over 7 frets.
    Json song = neckSong();
    Json& measures = song["tracks"][0]["measures"];
    measures = Json::array({measures[0]});
    measures[0]["voices"][0]["beats"][0]["notes"] = Json::array({scopeNote(3, 12), scopeNote(2, 10)});
    const auto [transposed, touched] = transposeFirstBar(song, 19);
    Json strict = transposed;
    EXPECT_EQ(refingerTouchedTracks(song, strict, touched, false, false, NeckReach::WithinNeck),
              RefingerOutcome::Unplayable);
    Json kept = transposed;
    ASSERT_EQ(refingerTouchedTracks(song, kept, touched, false, false, NeckReach::BeyondNeckKept),
              RefingerOutcome::Placed);
    EXPECT_EQ(neckPlaces(kept)[0], (Places{{{1, 24}, {2, 27}}}));
}

TEST(PitchScope, ANoteTheToolLeftAloneIsNotPushedPastTheNeckByOneItMoved)
{
    // On a 22-fret neck in standard tuning, C#6 at fret 21 of string 1 over A5 at fret 22 of string 2; a tool
    // raises A5 to A#5 (82), which string 2 holds only at fret 23, past the neck, and string 1 at fret 18, where
    // C#6 is. C#6 has no other string on the neck (string 2 would need fret 26), so the chord does not fit: kept,
    // A#5 stays on its string beyond the neck; an octave down (an octave up lies past the neck) it sits at fret 20
    // of string 4, beside C#6 under one hand, not ten frets away at fret 11 of string 2; deleted, A#5 goes and C#6
    // keeps its place.
    const NeckCase cases[] = {
        {"strict within the neck fails", NeckReach::WithinNeck, false, false, RefingerOutcome::Unplayable, {}},
        {"kept beyond the neck", NeckReach::BeyondNeckKept, false, false, RefingerOutcome::Placed,
         {{{1, 21}, {2, 23}}}},
        {"an octave down", NeckReach::WithinNeck, false, true, RefingerOutcome::Placed, {{{1, 21}, {4, 20}}}},
        {"deleted", NeckReach::WithinNeck, true, false, RefingerOutcome::Placed, {{{1, 21}}}},
    };
    const Json song = {{"tracks", Json::array({tabTrack({{{{1, 21}, {2, 22}}}}, 22)})}};
    Json raised = song;
    raised["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][1]["value"] = 23;
    for (const NeckCase& test : cases) {
        Json placed = raised;
        EXPECT_EQ(refingerTouchedTracks(song, placed, {0}, test.deleteUnplayable, test.octaveShift, test.reach),
                  test.outcome)
            << test.name;
        if (test.outcome == RefingerOutcome::Placed)
            EXPECT_EQ(neckPlaces(placed)[0], test.places) << test.name;
        else
            EXPECT_EQ(placed, raised) << test.name;
    }
    const auto unplaced = tesk::editing::unplacedBars(song, raised, {0}, NeckReach::WithinNeck);
    ASSERT_TRUE(unplaced.has_value());
    ASSERT_EQ(unplaced->size(), 1u);
    EXPECT_EQ((*unplaced)[0].bars, std::set<int>{0});
}

TEST(PitchScope, NotesThatMustChangeStringsTakeTheShapeOfOneHand)
{
    // One beat on a 24-fret guitar in standard tuning (E4 B3 G3 D3 A2 E2); the tool moves some of its notes by
    // `semitones` and leaves the others as they are. Every expected place is worked out by hand.
    struct Case {
        const char* name;
        TabBeat chord;
        std::set<int> moved;  // the notes the tool moves, by their string
        int semitones;
        TabBeat places;
    };
    const Case cases[] = {
        // The open A major chord x02220 a semitone down is G# major: G#2 has only fret 4 of string 6, and D#4 no
        // longer fits string 1, so the chord moves across to the barre shape at fret 4 (D#4 C4 G#3 D#3 G#2 at
        // frets 4 5 6 6 4 of strings 2 to 6), not C4 G#3 D#3 at fret 1 with D#4 at fret 18 of string 5.
        {"A major down a semitone", {{1, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 0}}, {1, 2, 3, 4, 5}, -1,
         {{2, 4}, {3, 5}, {4, 6}, {5, 6}, {6, 4}}},
        // E2 and E5 at fret 21 of string 3, up a major third: G#2 has only fret 4 of string 6 and G#5 passes the
        // neck on string 3. No hand spans fret 4 and G#5's frets 21 (string 2) or 16 (string 1): the narrower,
        // string 1, is taken although string 2 is nearer.
        {"no shape under one hand: the narrowest", {{3, 21}, {6, 0}}, {3, 6}, 4, {{1, 16}, {6, 4}}},
        // A3 at fret 2 of string 3 stays; B3 on the open string 2 a semitone down, A#3, fits string 3 at fret 3,
        // string 4 at 8 and string 5 at 13. Beside A3 at fret 2 the hand would span 6 frets, so A3 makes room: A#3
        // at fret 3 of string 3 and A3 at fret 7 of string 4.
        {"a note left alone makes room for the hand", {{2, 0}, {3, 2}}, {2}, -1, {{3, 3}, {4, 7}}},
        // C5 at fret 8 of string 1 and E4 at fret 5 of string 2 stay; E4 at fret 24 of string 6 a semitone up, F4,
        // passes the neck there. F4 lies between the two in pitch, and no string lies between strings 1 and 2, so
        // E4 makes room rather than F4 going to fret 10 of string 3 below it: F4 at fret 6 of string 2 and E4 at
        // fret 9 of string 3, beside C5 at fret 8.
        {"a note left alone makes room to keep the strings in order", {{1, 8}, {2, 5}, {6, 24}}, {6}, 1,
         {{1, 8}, {2, 6}, {3, 9}}},
        // The open C major triad G3 C4 E4 (frets 0 1 0 of strings 3 to 1) with E4 lowered to Eb4, as C major to
        // C minor does: Eb4 fits no place on string 1, and strings 1 and 2 cannot hold Eb4 above C4, so C4 and G3
        // move over with it into the C minor shape at frets 4 and 5, not up to frets 13 and 15 of strings 4 and 5
        // under the open G.
        {"an open chord turned minor keeps its strings in order", {{1, 0}, {2, 1}, {3, 0}}, {1}, -1,
         {{2, 4}, {3, 5}, {4, 5}}},
    };
    for (const Case& test : cases) {
        const Json song = {{"tracks", Json::array({tabTrack({{test.chord}}, 24)})}};
        Json moved = song;
        for (Json& note : moved["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"])
            if (test.moved.count(note["string"].get<int>()) > 0)
                transposeNote(note, moved["tracks"][0], test.semitones);
        for (const NeckReach reach : {NeckReach::WithinNeck, NeckReach::BeyondNeckKept}) {
            Json placed = moved;
            ASSERT_EQ(refingerTouchedTracks(song, placed, {0}, false, false, reach), RefingerOutcome::Placed)
                << test.name;
            EXPECT_EQ(neckPlaces(placed)[0], (Places{test.places})) << test.name;
        }
    }
}

TEST(PitchScope, APartWithoutStringsHasNoNeckWhateverItsTablatureShows)
{
    // A piano part as a version 6-8 file opens: six strings tuned to 0, frets equal to the pitches. Its chord G4 C5
    // E5 an octave up sounds G5 C6 E6 on the same strings at frets 79, 84 and 88, whether its tablature shows or
    // not. A guitar in standard tuning whose tablature is only hidden keeps its 24-fret neck: E5 at its last fret
    // on string 1 an octave up, E6, would need fret 36 there and finds no place on the neck.
    struct Case {
        const char* name;
        bool stringless;
        bool tablature;
        RefingerOutcome withinNeck;
    };
    const Case cases[] = {
        {"a part without strings, no tablature", true, false, RefingerOutcome::Placed},
        {"a part without strings showing tablature", true, true, RefingerOutcome::Placed},
        {"a guitar whose tablature is hidden", false, false, RefingerOutcome::Unplayable},
    };
    for (const Case& test : cases) {
        Json track = test.stringless ? tabTrack({{{{1, 67}, {2, 72}, {3, 76}}}}, 24)
                                     : tabTrack({{{{1, 24}}}}, 24);
        if (test.stringless)
            for (Json& string : track["strings"])
                string["value"] = 0;
        track["settings"] = {{"tablature", test.tablature}, {"notation", true}};
        const Json song = {{"tracks", Json::array({track})}};
        const auto [transposed, touched] = transposeFirstBar(song, 12);
        Json placed = transposed;
        EXPECT_EQ(refingerTouchedTracks(song, placed, touched, false, false, NeckReach::WithinNeck), test.withinNeck)
            << test.name;
        if (test.stringless) {
            EXPECT_EQ(tabOf(placed["tracks"][0])[0], (std::vector<TabBeat>{{{1, 79}, {2, 84}, {3, 88}}})) << test.name;
        }
        const auto unplaced = tesk::editing::unplacedBars(song, transposed, touched, NeckReach::WithinNeck);
        ASSERT_TRUE(unplaced.has_value());
        EXPECT_EQ(unplaced->empty(), test.stringless) << test.name;
    }
}

TEST(PitchScope, AnOctaveShiftOntoAPitchItsBeatHoldsIsReportedAsLost)
{
    // D5 on string 2 and D6 on string 1 up a fourth: G6 passes a 24-fret neck, and an octave down it is G5, which
    // the other note sounds. A G6 over C5 instead lands on G5 beside C5 and loses nothing.
    struct Case {
        const char* name;
        TabBeat chord;
        std::set<int> merged;
    };
    const Case cases[] = {
        {"onto the other note's pitch", {{1, 22}, {2, 15}}, {0}},
        {"beside another pitch", {{1, 22}, {2, 8}}, {}},
    };
    for (const Case& test : cases) {
        const Json song = {{"tracks", Json::array({tabTrack({{test.chord}}, 24)})}};
        auto [transposed, touched] = transposeFirstBar(song, 5);
        std::vector<tesk::editing::TrackLosses> losses;
        ASSERT_EQ(refingerTouchedTracks(song, transposed, touched, false, true, NeckReach::WithinNeck, {}, &losses),
                  RefingerOutcome::Placed)
            << test.name;
        if (test.merged.empty()) {
            EXPECT_TRUE(losses.empty()) << test.name;
            continue;
        }
        ASSERT_EQ(losses.size(), 1u) << test.name;
        EXPECT_EQ(losses[0].track, 0) << test.name;
        EXPECT_EQ(losses[0].losses.merged, test.merged) << test.name;
        EXPECT_TRUE(losses[0].losses.removed.empty()) << test.name;
    }
}

}

namespace {

namespace shapes = tesk::testing;
using tesk::testing::guitarSong;
using tesk::testing::quarter;
using tesk::testing::standardTuning;
using tesk::testing::tieNote;
using tesk::testing::transposedWholeTrack;
using tesk::testing::voicePlaces;

}

TEST(PitchScope, NotesOfBothVoicesThatSoundTogetherShareOutTheStrings)
{
    // Voice 1 holds D4 (string 3, fret 7) tied over two quarters; voice 2 strikes G4 (string 2, fret 8) on the
    // second. Two octaves up D6 has only fret 22 of string 1 on a 24-fret neck; G6 lies beyond the neck on every
    // string. Kept beyond the neck the two stay in the order of their pitches, each on its own string: D6 and its
    // tie at fret 31 of string 3, G6 at fret 32 of string 2, not G6 under a D6 held on string 1.
    shapes::ScoreBuilder held;
    held.bar()
        .beat(quarter({shapes::note(3, 7)}))
        .beat(quarter({tieNote(3, 7)}))
        .beat(shapes::rest(shapes::duration(2)))
        .voice(1)
        .beat(shapes::rest(shapes::duration(4)))
        .beat(quarter({shapes::note(2, 8)}))
        .beat(shapes::rest(shapes::duration(2)));
    const Json bends = guitarSong(held, standardTuning);
    Json kept = transposedWholeTrack(bends, 24);
    ASSERT_EQ(refingerTouchedTracks(bends, kept, {0}, false, false, NeckReach::BeyondNeckKept), RefingerOutcome::Placed);
    EXPECT_EQ(voicePlaces(kept, 0), (std::vector<TabBeat>{{{3, 31}}, {{3, 31}}, {}}));
    EXPECT_EQ(voicePlaces(kept, 1), (std::vector<TabBeat>{{}, {{2, 32}}, {}}));

    // A steel guitar tuned a half step down (Eb4 Bb3 Gb3 Db3 Ab2 Eb2): voice 1 holds E2 (string 6, fret 1) for a
    // half note while voice 2 plays D3 (string 4, fret 1) twice. Down a minor third E2 becomes C#2, below the
    // lowest string, and goes up an octave to C#3 (49); D3 becomes B2 (47), which string 4 no longer holds. Every
    // answer that keeps the notes leaves each on a string of its own while the other sounds.
    shapes::ScoreBuilder steel;
    steel.bar()
        .beat(shapes::beat(shapes::duration(2), {shapes::note(6, 1)}))
        .beat(shapes::rest(shapes::duration(2)))
        .voice(1)
        .beat(quarter({shapes::note(4, 1)}))
        .beat(quarter({shapes::note(4, 1)}))
        .beat(shapes::rest(shapes::duration(2)));
    const std::vector<int> eFlat{63, 58, 54, 49, 44, 39};
    const Json steelSong = guitarSong(steel, eFlat);
    for (const int semitones : {-2, -3, -4, -5, -7}) {
        SCOPED_TRACE(semitones);
        Json shifted = transposedWholeTrack(steelSong, semitones);
        ASSERT_EQ(refingerTouchedTracks(steelSong, shifted, {0}, false, true, NeckReach::WithinNeck),
                  RefingerOutcome::Placed);
        const std::vector<TabBeat> low = voicePlaces(shifted, 0);
        const std::vector<TabBeat> high = voicePlaces(shifted, 1);
        ASSERT_EQ(low[0].size(), 1u);
        ASSERT_EQ(high[0].size(), 1u);
        ASSERT_EQ(high[1].size(), 1u);
        // E2 moved by the interval and raised by octaves, as no string holds it; D3 by the interval alone, since
        // E2 takes a string of its own beside it.
        const auto sounds = [&eFlat](const std::pair<int, int>& place) { return eFlat[place.first - 1] + place.second; };
        EXPECT_EQ((sounds(low[0][0]) - (40 + semitones)) % 12, 0);
        EXPECT_EQ(sounds(high[0][0]), 50 + semitones);
        EXPECT_EQ(sounds(high[1][0]), 50 + semitones);
        EXPECT_NE(high[0][0].first, low[0][0].first);
        EXPECT_NE(high[1][0].first, low[0][0].first);
    }
}

TEST(PitchScope, AnOverfullBarsLastBeatIsNoChordWithTheNextBarsFirst)
{
    // Bar 1 holds five quarters, so its last, A#3 on string 3 at fret 3, starts where bar 2's first, C4 on string 3
    // at fret 5, starts. Each is a chord of its own: up a fourth both stay on string 3 (D#4 at fret 8, F4 at fret
    // 10), and a drop D tuning, which leaves string 3 alone, leaves them alone.
    shapes::ScoreBuilder overfull;
    overfull.bar();
    for (int beat = 0; beat < 4; ++beat)
        overfull.beat(quarter({shapes::note(1, 0)}));
    overfull.beat(quarter({shapes::note(3, 3)})).bar().beat(quarter({shapes::note(3, 5)}));
    const Json song = guitarSong(overfull, standardTuning);
    ASSERT_EQ(song["tracks"][0]["measures"][0]["voices"][0]["beats"][4]["start"],
              song["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["start"]);
    Json raised = transposedWholeTrack(song, 5);
    ASSERT_EQ(refingerTouchedTracks(song, raised, {0}, false, false, NeckReach::WithinNeck), RefingerOutcome::Placed);
    EXPECT_EQ(voicePlaces(raised, 0),
              (std::vector<TabBeat>{{{1, 5}}, {{1, 5}}, {{1, 5}}, {{1, 5}}, {{3, 8}}, {{3, 10}}}));

    const Json oldTrack = song["tracks"][0];
    Json dropD = oldTrack;
    dropD["strings"][5]["value"] = 38;
    ASSERT_TRUE(tesk::editing::retuneOnNeck(oldTrack, dropD, false, false));
    Json retuned = song;
    retuned["tracks"][0] = dropD;
    EXPECT_EQ(voicePlaces(retuned, 0), voicePlaces(song, 0));
}

TEST(PitchScope, ATieThatHoldsNothingMovesAsTheNoteItSounds)
{
    // String 3: C4 at fret 5 for a whole bar, then in bar 2 a tie at fret 7, which holds nothing (another fret) and
    // is struck again as D4. Transposed or retuned it is placed as the note it sounds, not where fret 5 went: up a
    // whole step frets 7 and 9 of string 3, with no question.
    shapes::ScoreBuilder struck;
    struck.bar()
        .beat(shapes::beat(shapes::duration(1), {shapes::note(3, 5)}))
        .bar()
        .beat(shapes::beat(shapes::duration(1), {tieNote(3, 7)}));
    const Json song = guitarSong(struck, standardTuning);
    const auto places = [](const Json& tracks) {
        Json song = {{"tracks", tracks}};
        return voicePlaces(song, 0);
    };
    Json raised = transposedWholeTrack(song, 2);
    ASSERT_EQ(refingerTouchedTracks(song, raised, {0}, false, false, NeckReach::WithinNeck), RefingerOutcome::Placed);
    EXPECT_EQ(places(raised["tracks"]), (std::vector<TabBeat>{{{3, 7}}, {{3, 9}}}));
    const auto unplaced = tesk::editing::unplacedBars(song, raised, {0}, NeckReach::WithinNeck);
    ASSERT_TRUE(unplaced.has_value());
    EXPECT_TRUE(unplaced->empty());

    // The second bar alone: the struck tie moves with its own bar, the note before it stays.
    PitchScope secondBar;
    secondBar.firstBar = 1;
    secondBar.lastBar = 1;
    Json moved = song;
    walkPitchScope(moved, secondBar, [](Json& note, const Json& track) { transposeNote(note, track, 2); });
    EXPECT_EQ(places(moved["tracks"]), (std::vector<TabBeat>{{{3, 5}}, {{3, 9}}}));

    // A half step down: both stay on string 3 at frets 6 and 8.
    const Json oldTrack = song["tracks"][0];
    Json lowered = oldTrack;
    for (Json& string : lowered["strings"])
        string["value"] = string["value"].get<int>() - 1;
    ASSERT_TRUE(tesk::editing::retuneOnNeck(oldTrack, lowered, false, false,
                                            tesk::editing::struckTiePlaces(oldTrack, song["measureHeaders"])));
    EXPECT_EQ(places(Json::array({lowered})), (std::vector<TabBeat>{{{3, 6}}, {{3, 8}}}));
}
