/*
 * Builds small scores as JSON, compiles them and checks the note spans derived from them: where a
 * note starts and ends, its pitch and velocity, and the pieces it is made of. Most tests fill a
 * TestScore, edit notes through references, call build() and hand the result to spansOf, which
 * collects the spans and joins legato runs; the last two construct spans by hand and double them
 * for a twelve-string. Times are ticks from the first bar: a quarter is 960, a 4/4 bar 3840. An
 * unedited note is the open E4 string (64) at velocity 95. A note joined to the one before it
 * stays in the list with zero length, so counts and indexes must allow for it.
 */
#include "playback/note_spans.h"

#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using tesk::Json;
using tesk::NoteSpan;
using tesk::testing::TestScore;

// The spans of one track as the event builder collects them (no lead-in), legato runs joined.
std::vector<NoteSpan> spansOf(const tesk::Score& score, int track = 0, bool autoLetRing = false)
{
    // Measure starts in the compiled score begin at 960, so that amount is taken off to make the
    // first beat tick 0. With two 4/4 bars the second starts at 4800 and the track end is 4800 +
    // 3840 - 960 = 7680.
    const tesk::Track& compiled = score.tracks[std::size_t(track)];
    std::int64_t trackEnd = 0;
    for (const tesk::Measure& bar : compiled.measures)
        trackEnd = std::max<std::int64_t>(trackEnd, bar.start + bar.length - 960);
    // The collector takes this by reference, but the tests look only at the spans.
    std::int64_t length = 0;
    std::vector<NoteSpan> spans = tesk::collectNoteSpans({&compiled, {960, 0}, trackEnd, autoLetRing}, length);
    // Joining changes the collected list in place, so the expectations below describe the outcome
    // of both steps.
    tesk::joinLegatoChains(spans);
    return spans;
}

// Returns a reference into the score's JSON, so that assignments through it reach build(). The
// beat must hold at least one note: a rest has nothing at index 0.
Json& firstNote(Json& beat)
{
    return beat["notes"][0];
}

struct DurationCase {
    const char* name;
    // Applied to an otherwise unedited quarter note before the score is built.
    std::function<void(Json& note)> edit;
    std::int64_t length;
    int velocity;
};

}

TEST(NoteSpans, OneQuarterNoteLastsByItsSoundDurationArticulationAndKind)
{
    // Staccato halves the 960 ticks, a palm mute keeps three quarters (720) and a dead note a
    // tenth (96), which let ring does not lengthen. Velocity has a floor of 1: both a ghost note
    // already at 1 and a written 0 come out as 1.
    const DurationCase cases[] = {
        {"plain", [](Json&) {}, 960, 95},
        {"half sound duration", [](Json& n) { n["durationPercent"] = 0.5; }, 480, 95},
        {"staccato", [](Json& n) { n["effect"]["staccato"] = true; }, 480, 95},
        {"palm mute", [](Json& n) { n["effect"]["palmMute"] = true; }, 720, 95},
        {"dead note", [](Json& n) { n["type"]["value"] = 3; }, 96, 95},
        {"dead note with let ring", [](Json& n) { n["type"]["value"] = 3; n["effect"]["letRing"] = true; }, 96, 95},
        {"ghost note", [](Json& n) { n["effect"]["ghostNote"] = true; }, 960, 59},
        {"ghost note of velocity 1", [](Json& n) { n["effect"]["ghostNote"] = true; n["velocity"] = 1; }, 960, 1},
        {"velocity 0", [](Json& n) { n["velocity"] = 0; }, 960, 1},
    };
    for (const DurationCase& c : cases) {
        TestScore score(1, 2);
        c.edit(firstNote(score.beat(0, 0, 0, 4)));
        // Three rests complete the first bar and a whole note fills the second, so exactly two
        // spans are expected whatever the edit does to the first note.
        score.beats(0, 0, 0, 4, 3, 2).beats(0, 1, 0, 1, 1);
        const auto spans = spansOf(score.build());
        // The assertion guards the indexing below. When it fails it leaves the whole test, so
        // later cases of the table do not run, while a failed EXPECT lets them go on.
        ASSERT_EQ(spans.size(), 2u) << c.name;
        EXPECT_EQ(spans[0].start, 0) << c.name;
        EXPECT_EQ(spans[0].end - spans[0].start, c.length) << c.name;
        EXPECT_EQ(spans[0].velocity, c.velocity) << c.name;
    }
}

TEST(NoteSpans, LetRingRingsUntilTheStringSoundsAgainOrItsVoiceRests)
{
    struct Case {
        const char* name;
        std::function<void(TestScore&)> after; // what follows a ringing quarter on string 1 in bar 1
        std::int64_t end;
    };
    // The ringing quarter is written to end at 960, and what follows decides how far it is
    // stretched. A half rest in its own voice stops it at once; an empty second bar stops it at
    // the bar line, 3840. A whole note on string 2 in that bar neither rests nor reuses string 1,
    // so the ringing lasts to the end of the track at 7680.
    const Case cases[] = {
        {"next note on the string in the other voice",
         [](TestScore& s) { s.beats(0, 0, 1, 2, 1, 2).beats(0, 0, 1, 2, 1); }, // voice 1 plays string 1 at 1920
         1920},
        {"a rest in its voice", [](TestScore& s) { s.beats(0, 0, 0, 2, 1, 2); }, 960},
        {"a bar without content in its voice", [](TestScore&) {}, 3840},
        {"the track end", [](TestScore& s) { s.beat(0, 1, 0, 1)["notes"][0]["string"] = 2; }, 7680},
    };
    for (const Case& c : cases) {
        TestScore score(1, 2);
        firstNote(score.beat(0, 0, 0, 4))["effect"]["letRing"] = true;
        // The follow-up is written after the ringing note, because beats are appended in playing
        // order within a voice.
        c.after(score);
        const auto spans = spansOf(score.build());
        ASSERT_FALSE(spans.empty()) << c.name;
        EXPECT_EQ(spans[0].end, c.end) << c.name;
        // Ringing moves only the end. The notated end keeps the written length, so it is 960 in
        // every case.
        EXPECT_EQ(spans[0].notatedEnd, 960) << c.name;
    }
}

TEST(NoteSpans, AutoLetRingMakesEveryNormalNoteRing)
{
    TestScore score(1, 1);
    score.beats(0, 0, 0, 4, 1);
    // The last argument is 0 here and not 2, the value used for rests elsewhere. These three beats
    // do not stop the ringing, so the quarter, which carries no let ring mark itself, lasts to the
    // end of the bar at 3840.
    score.beats(0, 0, 0, 4, 3, 0);
    const auto spans = spansOf(score.build(), 0, true);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end, 3840);
}

TEST(NoteSpans, DownStrokeSpreadsTheStringsFromTheLowest)
{
    TestScore score(1, 1);
    Json& beat = score.beat(0, 0, 0, 4);
    beat["notes"] = Json::array({TestScore::note(1, 0), TestScore::note(2, 0), TestScore::note(3, 0)});
    beat["effect"]["stroke"]["direction"]["value"] = 2;
    beat["effect"]["stroke"]["value"] = 16;
    score.beats(0, 0, 0, 4, 3, 2);
    const auto spans = spansOf(score.build());
    ASSERT_EQ(spans.size(), 3u);
    // Direction 2 plays string 3 (the lowest of the three) first.
    EXPECT_EQ(spans[0].start, 80);
    EXPECT_EQ(spans[1].start, 40);
    EXPECT_EQ(spans[2].start, 0);
}

TEST(NoteSpans, HarmonicsAndCapoSoundAtTheirPitch)
{
    struct Case {
        const char* name;
        int fret;
        std::function<void(Json& note)> edit;
        int capo;
        int pitch;
    };
    // The inner lambda captures the type by value because it is stored in the table and called
    // after this one has returned.
    const auto harmonic = [](int type) {
        return [type](Json& n) { n["effect"]["harmonic"] = Json{{"type", type}}; };
    };
    // Base pitch is 64 on string 1. A natural harmonic takes its overtone from the touched fret:
    // 12 gives +12, 7 gives +19 and 5 gives +24. Pinch and semi harmonics sound an octave above
    // the fretted note, 64 + 3 + 12 = 79. Frets count from the nut and the capo acts as a lower
    // limit: with a capo at 3, fret 1 sounds 64 + 3 = 67, but fret 5 still sounds 69.
    const Case cases[] = {
        {"natural at 12", 12, harmonic(1), 0, 76},
        {"natural at 7", 7, harmonic(1), 0, 83},
        {"natural at 5", 5, harmonic(1), 0, 88},
        {"pinch", 3, harmonic(4), 0, 79},
        {"semi", 3, harmonic(5), 0, 79},
        {"artificial an octave and a fifth up",
         0, [](Json& n) { n["effect"]["harmonic"] = Json{{"type", 2}, {"pitch", {{"value", 11}}}, {"octave", {{"value", 1}}}}; },
         0, 64 + 7 + 12},
        // Touched 12 frets above the fretted A, or above the capo when the fret lies below it, it sounds their octave.
        {"artificial stored without pitch and octave: the octave", 5,
         [](Json& n) { n["effect"]["harmonic"] = Json{{"type", 2}, {"pitch", nullptr}, {"octave", nullptr}}; }, 0, 81},
        {"artificial without pitch and octave below the capo", 1,
         [](Json& n) { n["effect"]["harmonic"] = Json{{"type", 2}, {"pitch", nullptr}, {"octave", nullptr}}; }, 4, 80},
        // Tapped 12 frets above the fretted F sharp sounds its octave, 7 above its twelfth; 5 above the fretted B,
        // two octaves.
        {"tapped at 14 over fret 2", 2, [](Json& n) { n["effect"]["harmonic"] = Json{{"type", 3}, {"fret", 14}}; }, 0, 78},
        {"tapped at 9 over fret 2", 2, [](Json& n) { n["effect"]["harmonic"] = Json{{"type", 3}, {"fret", 9}}; }, 0, 85},
        {"tapped at 12 over fret 7", 7, [](Json& n) { n["effect"]["harmonic"] = Json{{"type", 3}, {"fret", 12}}; }, 0, 95},
        {"fret below the capo", 1, [](Json&) {}, 3, 67},
        {"fret above the capo", 5, [](Json&) {}, 3, 69},
    };
    for (const Case& c : cases) {
        TestScore score(1, 1);
        // The track's offset is where the score stores the capo fret.
        score.song()["tracks"][0]["offset"] = c.capo;
        Json& note = firstNote(score.beat(0, 0, 0, 1));
        note["value"] = c.fret;
        c.edit(note);
        const auto spans = spansOf(score.build());
        ASSERT_EQ(spans.size(), 1u) << c.name;
        EXPECT_EQ(spans[0].pitch, c.pitch) << c.name;
    }
}

TEST(NoteSpans, NotesOutsideTheKeyRangePlayNothing)
{
    TestScore score(1, 1);
    firstNote(score.beat(0, 0, 0, 2))["value"] = 64; // 64 + 64 = 128
    Json& harmonic = firstNote(score.beat(0, 0, 0, 2));
    // Twelve times this octave does not fit in 32 bits. The note has to be dropped as out of
    // range; a wrapped result could land on a playable key by accident.
    harmonic["effect"]["harmonic"] = Json{{"type", 2}, {"pitch", {{"value", 0}}}, {"octave", {{"value", 2000000000}}}};
    EXPECT_TRUE(spansOf(score.build()).empty());
}

TEST(NoteSpans, GraceNotesTakeTheirTimeBeforeOrOnTheBeat)
{
    struct Case {
        const char* name;
        bool onBeat;
        int transition;
        std::int64_t graceStart, graceEnd, mainStart, mainEnd;
        int mainVelocity;
        int slideTarget;
    };
    // The main note is written at 960-1920 and the 32nd grace lasts 3840 / 32 = 120 ticks. Before
    // the beat it uses the time ahead of 960; on the beat it delays the main note to 1080 without
    // moving its end. Hammered, the main velocity falls to three quarters, 95 to 71. Slid, the
    // grace takes over the main note's time and leaves it empty at 960.
    const Case cases[] = {
        {"before the beat", false, 0, 960 - 120, 960, 960, 1920, 95, -1},
        {"on the beat", true, 0, 960, 1080, 1080, 1920, 95, -1},
        {"hammered: overlaps by a tick, main a quarter softer", false, 3, 840, 961, 960, 1920, 71, -1},
        {"slid into its main note: one attack sounds both", false, 1, 840, 1920, 960, 960, 95, 64},
    };
    for (const Case& c : cases) {
        TestScore score(1, 1);
        // The leading rest gives a grace note before the beat room to start at 840.
        score.beats(0, 0, 0, 4, 1, 2);
        firstNote(score.beat(0, 0, 0, 4))["effect"]["grace"] = TestScore::grace(2, 32, c.transition, c.onBeat);
        score.beats(0, 0, 0, 2, 1, 2);
        const auto spans = spansOf(score.build());
        ASSERT_EQ(spans.size(), 2u) << c.name;
        // The grace note is the first span in every case, even when it is played on the beat. Its
        // fret 2 gives 64 + 2 = 66.
        EXPECT_EQ(spans[0].pitch, 66) << c.name;
        EXPECT_EQ(spans[0].start, c.graceStart) << c.name;
        EXPECT_EQ(spans[0].end, c.graceEnd) << c.name;
        EXPECT_EQ(spans[0].slideTarget, c.slideTarget) << c.name;
        EXPECT_EQ(spans[1].start, c.mainStart) << c.name;
        EXPECT_EQ(spans[1].end, c.mainEnd) << c.name;
        EXPECT_EQ(spans[1].velocity, c.mainVelocity) << c.name;
    }
}

TEST(NoteSpans, AGraceNoteThatSlidesOrBendsIntoItsNoteOrIsTiedToItIsItsOnlyAttack)
{
    // A quarter rest, then a quarter note on string 1 with a 32nd grace note before the beat (ticks 840-960). A
    // grace that slides or bends to the note's pitch (from that very fret it has nowhere to go), or one of the
    // note's own pitch tied to it, is picked once and carries on as the note; otherwise both are struck.
    struct Case {
        const char* name;
        int graceFret;
        int mainFret;
        int transition;
        bool tied;
        bool dead;
        bool oneAttack;
    };
    // The transition values are 0 for none, 1 for a slide, 2 for a bend and 3 for a hammer-on. A
    // slide or bend carries the sound on even at equal frets, while a hammer-on strikes again. A
    // tie does so only when the frets match, and a dead grace note has no tone to slide with.
    const Case cases[] = {
        {"slides down into it", 5, 3, 1, false, false, true},
        {"bends up into it", 3, 5, 2, false, false, true},
        {"tied to the note of its pitch", 5, 5, 0, true, false, true},
        {"bends into a tied note", 3, 5, 2, true, false, true},
        {"a plain grace note", 5, 3, 0, false, false, false},
        {"slides into a note of its own fret", 5, 5, 1, false, false, true},
        {"bends into a note of its own fret", 5, 5, 2, false, false, true},
        {"a plain grace note of the note's own fret", 5, 5, 0, false, false, false},
        {"hammered on from the note's own fret", 5, 5, 3, false, false, false},
        {"hammered on", 3, 5, 3, false, false, false},
        {"tied to a note of another pitch", 3, 5, 0, true, false, false},
        {"a dead grace note sliding", 5, 3, 1, false, true, false},
    };
    for (const Case& c : cases) {
        TestScore score(1, 1);
        score.beats(0, 0, 0, 4, 1, 2);
        Json& note = firstNote(score.beat(0, 0, 0, 4));
        note["value"] = c.mainFret;
        // Note type 1 is a normal note and 2 a tied one; 3, used in the duration test, is a dead
        // note.
        note["type"]["value"] = c.tied ? 2 : 1;
        note["effect"]["grace"] = TestScore::grace(c.graceFret, 32, c.transition);
        note["effect"]["grace"]["isDead"] = c.dead;
        score.beats(0, 0, 0, 2, 1, 2);
        std::vector<NoteSpan> attacks;
        // A main note that was carried on from its grace is still listed with zero length, so only
        // spans that last are counted as attacks.
        for (const NoteSpan& span : spansOf(score.build()))
            if (span.start < span.end)
                attacks.push_back(span);
        ASSERT_EQ(attacks.size(), c.oneAttack ? 1u : 2u) << c.name;
        EXPECT_EQ(attacks.front().start, 840) << c.name;
        EXPECT_EQ(attacks.front().pitch, 64 + c.graceFret) << c.name;
        if (!c.oneAttack) {
            EXPECT_EQ(attacks.back().start, 960) << c.name;
            EXPECT_EQ(attacks.back().pitch, 64 + c.mainFret) << c.name;
            continue;
        }
        const NoteSpan& sounded = attacks.front();
        EXPECT_EQ(sounded.end, 1920) << c.name << ": it sounds to the main note's end";
        ASSERT_EQ(sounded.pieces.size(), 2u) << c.name;
        // Piece 0 is the grace and piece 1 begins on the beat, so the span holds both pitches
        // although it has a single attack.
        EXPECT_EQ(sounded.pieces[1].start, 960) << c.name;
        EXPECT_EQ(sounded.pieces[1].pitch, 64 + c.mainFret) << c.name << ": the main note's own part";
    }
}

TEST(NoteSpans, LegatoSlideJoinsTwoNotesIntoOneSpanWithTwoPieces)
{
    TestScore score(1, 1);
    Json& first = firstNote(score.beat(0, 0, 0, 4));
    first["value"] = 5;
    // Slide type 2 is the legato slide; type 1, tried with the held ties further down, strikes its
    // target again.
    first["effect"]["slides"] = Json::array({{{"$enum", "SlideType"}, {"value", 2}}});
    firstNote(score.beat(0, 0, 0, 4))["value"] = 7;
    score.beats(0, 0, 0, 2, 1, 2);
    const auto spans = spansOf(score.build());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].start, 0);
    EXPECT_EQ(spans[0].end, 1920);
    ASSERT_EQ(spans[0].pieces.size(), 2u);
    EXPECT_EQ(spans[0].pieces[0].pitch, 69);
    // The first piece names the pitch it glides to, 64 + 7 = 71. Transition 5 marks the legato
    // slide, where a shift slide gives 4.
    EXPECT_EQ(spans[0].pieces[0].slideTarget, 71);
    EXPECT_EQ(spans[0].pieces[0].transition, 5);
    EXPECT_EQ(spans[0].pieces[1].pitch, 71);
    EXPECT_EQ(spans[0].pieces[1].start, 960);
    // The joined note keeps its place in the list, which is why two spans are expected for one
    // attack.
    EXPECT_EQ(spans[1].start, spans[1].end) << "the second note plays nothing of its own";
}

struct TieCase {
    const char* name;
    std::function<void(TestScore&)> write; // into three 4/4 bars
    std::vector<std::tuple<std::int64_t, std::int64_t, int>> heard; // start, end, pitch of every sounding span
};

TEST(NoteSpans, ATieContinuesOnlyTheSameFretSoundingRightBeforeItElseItIsStruck)
{
    // Marks the note as tied and returns a reference wrapper. With a deduced return type a plain
    // return would copy the JSON, and a harmonic set on the result would miss the score.
    const auto tied = [](Json& beat, int fret) {
        firstNote(beat)["type"]["value"] = 2;
        firstNote(beat)["value"] = fret;
        return std::ref(firstNote(beat));
    };
    const auto harmonic = [](Json& note, int fret, int type) {
        note["value"] = fret;
        note["effect"]["harmonic"] = Json{{"type", type}};
    };
    // A tie is matched by fret and not by sounding pitch: after the natural harmonic at fret 7
    // (83) a plain tie at fret 7, which alone would sound 71, still holds it on. Time has to be
    // unbroken too, so a rest or an empty bar leads to a new attack. In the empty bar case the
    // third bar starts at 2 * 3840 = 7680.
    const TieCase cases[] = {
        {"a quarter tied to a quarter sounds a half",
         [&](TestScore& s) {
             s.beat(0, 0, 0, 4);
             tied(s.beat(0, 0, 0, 4), 0);
         },
         {{0, 1920, 64}}},
        {"a tie after a rest is struck",
         [&](TestScore& s) {
             s.beats(0, 0, 0, 4, 1).beats(0, 0, 0, 4, 1, 2);
             tied(s.beat(0, 0, 0, 4), 0);
         },
         {{0, 960, 64}, {1920, 2880, 64}}},
        {"a tie with nothing before it is struck and its own tie continues it",
         [&](TestScore& s) {
             tied(s.beat(0, 0, 0, 4), 0);
             tied(s.beat(0, 0, 0, 4), 0);
         },
         {{0, 1920, 64}}},
        {"a tie of another pitch is struck",
         [&](TestScore& s) {
             s.beat(0, 0, 0, 4);
             tied(s.beat(0, 0, 0, 4), 2);
         },
         {{0, 960, 64}, {960, 1920, 66}}},
        {"a tie after an empty bar is struck and the note before it stops at its beat's end",
         [&](TestScore& s) {
             s.beat(0, 0, 0, 1);
             tied(s.beat(0, 2, 0, 1), 0);
         },
         {{0, 3840, 64}, {7680, 11520, 64}}},
        // On E4: the natural harmonic at fret 7 sounds B5 (83) where the fret alone sounds B4; the pinch harmonic
        // at fret 3 sounds G5 (79); fret 12 sounds E5 (76), pinched E6.
        {"a tie after a natural harmonic holds the harmonic on",
         [&](TestScore& s) {
             harmonic(firstNote(s.beat(0, 0, 0, 4)), 7, 1);
             tied(s.beat(0, 0, 0, 4), 7);
         },
         {{0, 1920, 83}}},
        {"a tie marked with the pinch harmonic it holds holds it on",
         [&](TestScore& s) {
             harmonic(firstNote(s.beat(0, 0, 0, 4)), 3, 4);
             harmonic(tied(s.beat(0, 0, 0, 4), 3), 3, 4);
         },
         {{0, 1920, 79}}},
        // A harmonic is picked or touched: no held note turns into one. The natural harmonic at fret 3 sounds
        // B6 (95).
        {"a tie marked with another harmonic than the one it would hold is struck as that harmonic",
         [&](TestScore& s) {
             harmonic(firstNote(s.beat(0, 0, 0, 4)), 3, 4);
             harmonic(tied(s.beat(0, 0, 0, 4), 3), 3, 1);
         },
         {{0, 960, 79}, {960, 1920, 95}}},
        {"a tie marked with a harmonic after the plain note at its fret is struck as the harmonic",
         [&](TestScore& s) {
             firstNote(s.beat(0, 0, 0, 4))["value"] = 12;
             harmonic(tied(s.beat(0, 0, 0, 4), 12), 12, 4);
         },
         {{0, 960, 76}, {960, 1920, 88}}},
        {"a whole note tied over the bar line sounds two bars",
         [&](TestScore& s) {
             s.beat(0, 0, 0, 1);
             tied(s.beat(0, 1, 0, 1), 0);
         },
         {{0, 7680, 64}}},
    };
    for (const TieCase& c : cases) {
        TestScore score(1, 3);
        c.write(score);
        std::vector<std::tuple<std::int64_t, std::int64_t, int>> heard;
        for (const NoteSpan& span : spansOf(score.build()))
            heard.emplace_back(span.start, span.end, span.pitch);
        // Comparing whole lists also checks the number of spans, so an additional attack or a
        // leftover empty span fails the case.
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

TEST(NoteSpans, ARingingNoteStopsWhereItsPitchIsStruckOnAnotherString)
{
    TestScore score(1, 1);
    Json& ringing = firstNote(score.beat(0, 0, 0, 4));
    ringing["string"] = 2;
    // The B string is 59, and 59 + 5 = 64 is the same key as the open first string.
    ringing["value"] = 5; // E4 on the B string
    ringing["effect"]["letRing"] = true;
    score.beat(0, 0, 0, 4); // open E4
    score.beats(0, 0, 0, 2, 1, 2);
    const auto spans = spansOf(score.build());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].pitch, 64);
    // Neither a note on string 2 nor a rest comes at this point; the rest in its voice would have
    // let it ring to 1920. The shared pitch alone ends it at 960.
    EXPECT_EQ(spans[0].end, 960) << "struck again on string 1 at the second beat";
    EXPECT_EQ(spans[1].pitch, 64);
    EXPECT_EQ(spans[1].start, 960);
}

TEST(NoteSpans, ATieBringingVibratoStartsAPiece)
{
    TestScore score(1, 1);
    score.beats(0, 0, 0, 2, 1);
    Json& tied = firstNote(score.beat(0, 0, 0, 2));
    tied["type"]["value"] = 2;
    tied["effect"]["vibrato"] = true;
    const auto spans = spansOf(score.build());
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end, 3840);
    // The tie is not a new attack, but the vibrato begins only at its start, so the note is split
    // at 1920 to keep the first half steady.
    ASSERT_EQ(spans[0].pieces.size(), 2u);
    EXPECT_FALSE(spans[0].pieces[0].vibrato);
    EXPECT_EQ(spans[0].pieces[0].end, 1920);
    EXPECT_TRUE(spans[0].pieces[1].vibrato);
    EXPECT_EQ(spans[0].pieces[1].start, 1920);
    // The flag on the whole span is set although just one of its pieces has vibrato.
    EXPECT_TRUE(spans[0].vibrato);
}

// A quarter at fret 0 on string 1 (E4, 64) tied over to a second quarter, the tie carrying an effect, then a
// quarter at fret 2 (66) on the third beat. What the tie brings plays as it would on a half note written whole.
struct HeldTieCase {
    const char* name;
    std::function<void(Json& struck, Json& tie)> write;
    // Every sounding span: start, end, pitch; the first one's slide target (-1 none), transition, pieces.
    std::vector<std::tuple<std::int64_t, std::int64_t, int>> heard;
    int slideTarget;
    int transition;
    std::size_t pieces;
    std::vector<int> slides = {};  // of the held note
};

TEST(NoteSpans, WhatATieHoldingItsNoteOnCarriesPlaysAsOnTheHeldNote)
{
    const auto slide = [](int type) { return Json::array({{{"$enum", "SlideType"}, {"value", type}}}); };
    // Puts one and the same effect on the struck note and on its tie, which is the condition for
    // the effect to run on without a split.
    const auto both = [](const char* key, const Json& value) {
        return [key, value](Json& struck, Json& tie) {
            struck["effect"][key] = value;
            tie["effect"][key] = value;
        };
    };
    // The held note covers 0-1920. A legato slide joins the third note, giving two pieces and an
    // empty span at 1920, and a hammer-on overlaps the next note by one tick, to 1921. A trill
    // that the struck note lacks, or one with another fret, changes what is heard halfway and so
    // splits the note in two without a new attack.
    const HeldTieCase cases[] = {
        {"a legato slide on the tie glides the held half note into the next, struck once",
         [&](Json&, Json& tie) { tie["effect"]["slides"] = slide(2); }, {{0, 2880, 64}, {1920, 1920, 66}}, 66,
         5, 2, {2}},
        {"a shift slide on the tie slides to the next note, which is struck",
         [&](Json&, Json& tie) { tie["effect"]["slides"] = slide(1); }, {{0, 1920, 64}, {1920, 2880, 66}}, 66,
         4, 0, {1}},
        {"a hammer-on on the tie holds the note into the next", [](Json&, Json& tie) { tie["effect"]["hammer"] = true; },
         {{0, 1921, 64}, {1920, 2880, 66}}, -1, 0, 0},
        {"a slide out on the tie slides the held half note away as it ends",
         [&](Json&, Json& tie) { tie["effect"]["slides"] = slide(3); }, {{0, 1920, 64}, {1920, 2880, 66}}, -1,
         0, 0, {3}},
        {"the same tremolo picking goes on without a new start", both("tremoloPicking", [] {
             // The default effect is copied before its duration is set, so the defaults themselves
             // stay as they were for other users.
             Json picking = tesk::editing::defaults()["TremoloPickingEffect"];
             picking["duration"]["value"] = 16;
             return picking;
         }()),
         {{0, 1920, 64}, {1920, 2880, 66}}, -1, 0, 0},
        {"the same trill goes on without a new start", both("trill", TestScore::trill(2, 16)),
         {{0, 1920, 64}, {1920, 2880, 66}}, -1, 0, 0},
        {"a trill on the tie of a note without one starts a piece of its own",
         [](Json&, Json& tie) { tie["effect"]["trill"] = TestScore::trill(2, 16); },
         {{0, 1920, 64}, {1920, 2880, 66}}, -1, 0, 2},
        {"another trill on the tie starts a piece of its own",
         [](Json& struck, Json& tie) {
             struck["effect"]["trill"] = TestScore::trill(2, 16);
             tie["effect"]["trill"] = TestScore::trill(3, 16);
         },
         {{0, 1920, 64}, {1920, 2880, 66}}, -1, 0, 2},
    };
    for (const HeldTieCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestScore score(1, 1);
        score.beats(0, 0, 0, 4, 3).beat(0, 0, 0, 4, 2);
        // The beats are all written before this reference is taken, so the struck note and its tie
        // can be edited side by side without anything being appended in between.
        Json& beats = score.song()["tracks"][0]["measures"][0]["voices"][0]["beats"];
        firstNote(beats[1])["type"]["value"] = 2;
        firstNote(beats[2])["value"] = 2;
        c.write(firstNote(beats[0]), firstNote(beats[1]));
        const auto spans = spansOf(score.build());
        std::vector<std::tuple<std::int64_t, std::int64_t, int>> heard;
        // Empty spans are kept in this list on purpose: the legato slide case expects its joined
        // note as 1920 to 1920.
        for (const NoteSpan& span : spans)
            heard.emplace_back(span.start, span.end, span.pitch);
        EXPECT_EQ(heard, c.heard);
        ASSERT_FALSE(spans.empty());
        // Once a note is split, the slide target and transition to check are those of its first
        // piece, the held half note; without pieces the span itself carries them.
        const NoteSpan& held = spans[0].pieces.empty() ? spans[0] : spans[0].pieces[0];
        EXPECT_EQ(held.slideTarget, c.slideTarget);
        EXPECT_EQ(held.transition, c.transition);
        EXPECT_EQ(spans[0].pieces.size(), c.pieces);
        EXPECT_EQ(spans[0].slides, c.slides);
    }
}

// A ringing note that is tremolo picked keeps picking through its tie, to the end of the tied note.
TEST(NoteSpans, ARingingTremoloPickedNotePicksOnThroughItsTie)
{
    TestScore score(1, 1);
    score.beats(0, 0, 0, 4, 2).beat(0, 0, 0, 2, 2);
    Json& beats = score.song()["tracks"][0]["measures"][0]["voices"][0]["beats"];
    Json picking = tesk::editing::defaults()["TremoloPickingEffect"];
    picking["duration"]["value"] = 16;
    firstNote(beats[1])["type"]["value"] = 2;
    // The last beat is a rest with no notes, so firstNote must not be called on it.
    for (Json& beat : beats)
        if (!beat["notes"].empty()) {
            firstNote(beat)["effect"]["letRing"] = true;
            firstNote(beat)["effect"]["tremoloPicking"] = picking;
        }
    const auto spans = spansOf(score.build());
    ASSERT_EQ(spans.size(), 1u);
    // The notated end takes in the tied quarter, 2 * 960 = 1920, and not just the struck one.
    EXPECT_EQ(spans[0].notatedEnd, 1920);
    EXPECT_EQ(spans[0].end, 1920) << "the rest on beat 3 stops the ringing";
    // Picking is the same on both notes, so the tie gives no reason to split the span.
    EXPECT_TRUE(spans[0].pieces.empty());
}

TEST(NoteSpans, TrillStepsAreBoundedToANoteValue)
{
    // Pairs of written and expected duration: values are held between 1 and 128, so 0 and -5
    // become 1 and 100000 becomes 128.
    const std::pair<int, int> cases[] = {{16, 16}, {0, 1}, {-5, 1}, {100000, 128}};
    for (const auto& [written, played] : cases) {
        TestScore score(1, 1);
        firstNote(score.beat(0, 0, 0, 1))["effect"]["trill"] = TestScore::trill(2, written);
        const auto spans = spansOf(score.build());
        ASSERT_EQ(spans.size(), 1u) << written;
        // The trill's fret 2 on the open string gives 64 + 2.
        EXPECT_EQ(spans[0].trillPitch, 66) << written;
        EXPECT_EQ(spans[0].trillDuration, played) << written;
    }
}

TEST(NoteSpans, TwelveStringDoublingStaysWithinTheKeyRange)
{
    NoteSpan low;
    // The highest pitch that still has an octave on the keyboard, as 115 + 12 = 127. The trill
    // pitch (116 + 12 = 128) and the slide target (120 + 12 = 132) do not fit.
    low.pitch = 115;
    low.trillPitch = 116;
    low.slideTarget = 120;
    NoteSpan high;
    // 116 + 12 = 128 is past the last key, so this span gets no octave.
    high.pitch = 116;
    NoteSpan raisedPiece;
    raisedPiece.pitch = 100;
    // The two pieces are copied before the assignment, while the span still has none, so they hold
    // no pieces themselves.
    raisedPiece.pieces = {raisedPiece, raisedPiece};
    raisedPiece.pieces[1].pitch = 117; // a legato run that climbs past 115
    std::vector<NoteSpan> spans{low, high, raisedPiece};
    tesk::doubleTwelveStringSpans(spans);
    // Three originals and one added octave: a single piece out of range (117 + 12 = 129) is enough
    // to leave out the octave of the whole run.
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[3].pitch, 127);
    // A trill pitch out of range is switched off with -1, whereas the slide target is limited to
    // 127, so the octave still slides upwards.
    EXPECT_EQ(spans[3].trillPitch, -1);
    EXPECT_EQ(spans[3].slideTarget, 127);
}

TEST(NoteSpans, TwelveStringOctaveOfARingingNoteStopsWhereItsKeyIsStruck)
{
    // The open A string (A2) rings through the bar; its octave string sounds A3, which the G string fretted at 2
    // strikes on the second beat: that A3 is heard as a new attack, so the ringing octave stops there.
    NoteSpan ringing;
    ringing.start = 0;
    ringing.end = 3840;
    ringing.pitch = 45;
    ringing.notatedEnd = 960;
    NoteSpan struck;
    struck.start = 960;
    struck.end = 1920;
    struck.pitch = 57;
    std::vector<NoteSpan> spans{ringing, struck};
    // Octaves are appended behind the originals in the same order, so index 2 belongs to the
    // ringing A2 and index 3 to the struck A3.
    tesk::doubleTwelveStringSpans(spans);
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].end, 3840) << "A2 rings on";
    EXPECT_EQ(spans[1].end, 1920) << "the struck A3 keeps its length";
    EXPECT_EQ(spans[2].pitch, 57);
    // Its octave is 45 + 12 = 57, the key struck at 960. The cut applies to this copy alone and
    // leaves the A2 it came from untouched.
    EXPECT_EQ(spans[2].end, 960) << "the ringing octave A3 stops where A3 is struck";
    EXPECT_EQ(spans[3].pitch, 69);
    EXPECT_EQ(spans[3].end, 1920);
}
