// Notes of part of a bar copied into a payload and pasted into another measure: starts relative to the copied
// range, gaps closed with the plainest rests, voices kept apart, notes moved to other strings keeping either their
// fingering or their sounding pitch (capo included), and the beat limits of a bar.
#include "editing/clipboard/note_clipboard.h"

#include "clipboard_fixture.h"
#include "common/error_text.h"
#include "model/score.h"
#include "model/ticks.h"
#include "tools/pitch_scope.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::copyNotes;
using tesk::editing::durationFragments;
using tesk::editing::pasteNotes;

TEST(CopyNotes, TakesTheBeatsOfTheRangeFromEveryVoiceWithRelativeStarts)
{
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(8), {note(1, 1)}))
        .beat(beat(duration(8), {note(1, 2)}))
        .beat(beat(duration(4), {note(1, 3)}))
        .beat(beat(duration(2), {note(1, 4)}));
    builder.voice(1).beat(beat(duration(4), {note(6, 0)})).beat(emptyBeat()).beat(beat(duration(2, true), {note(5, 2)}));
    builder.song()["tracks"][0]["offset"] = 3;
    const Json document = builder.document();

    const Json payload = copyNotes(document, 0, 0, 1, 960, 1440);
    Json copied = kind("Measure");
    copied["voices"][0]["beats"] = payload["voices"][0];
    EXPECT_EQ(voiceText(copied, 0), "8:1/1@0 8:1/2@480");
    ASSERT_EQ(payload["voices"][1].size(), 1u) << "the empty beat at 1,920 and the beat after the range stay";
    EXPECT_EQ(payload["voices"][1][0]["start"], 0);
    EXPECT_EQ(payload["length"], 960) << "to the end of the voice-2 quarter";
    EXPECT_EQ(payload["sourceVoice"], 1);
    EXPECT_EQ(payload["percussion"], false);
    EXPECT_EQ(payload["sourceStrings"], document["song"]["tracks"][0]["strings"]);
    EXPECT_EQ(payload["sourceCapo"], 3) << "the capo is the track's offset";


    ScoreBuilder empty;
    empty.bar().beat(emptyBeat());
    EXPECT_EQ(copyNotes(empty.document(), 0, 0, 0, 960, 960)["length"], 0) << "a range holding only an empty beat";
}

TEST(DurationFragments, FillsAGapWithThePlainestValues)
{
    struct Case {
        const char* name;
        int ticks;
        const char* lengths;
    } const cases[] = {
        {"a whole note", 3840, "1"},
        {"a quarter is a plain quarter", 960, "4"},
        {"a half is a plain half", 1920, "2"},
        {"a quarter and a sixteenth", 1200, "4 16"},
        {"a whole and a quarter", 4800, "1 4"},
        {"a triplet eighth", 320, "8/3:2"},
        {"the shortest length", 17, "128/7:4"},
        {"a dotted half", 2880, "2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (const Json& d : durationFragments(c.ticks))
            text += (text.empty() ? "" : " ") + lengthText(d);
        EXPECT_EQ(text, c.lengths);
    }
    EXPECT_TRUE(durationFragments(0).empty());
    EXPECT_TRUE(durationFragments(-5).empty());
    EXPECT_EQ(errorOf([] { durationFragments(16); }),
              "This insertion would split a beat at an unsupported rhythmic position.");
}

TEST(DurationFragments, FillsEveryGapThatSomeRunOfTheNoteValuesAddsUpTo)
{
    // Every value from a whole to a 128th, plain and dotted, under the tuplets 3:2, 5:4, 6:4, 7:4 and 9 to 13 over
    // 8, worked out here from the note values themselves.
    std::set<int> lengths;
    const int tuplets[][2] = {{1, 1}, {3, 2}, {5, 4}, {6, 4}, {7, 4}, {9, 8}, {10, 8}, {11, 8}, {12, 8}, {13, 8}};
    for (int value = 1; value <= 128; value *= 2)
        for (const bool dotted : {false, true})
            for (const auto& tuplet : tuplets) {
                int base = 3840 / value;
                if (dotted)
                    base += base / 2;
                lengths.insert(tuplet[1] * base / tuplet[0]);
            }
    EXPECT_EQ(lengths.size(), 96u);
    constexpr int longest = 1920;
    std::vector<bool> reachable(longest + 1, false);
    reachable[0] = true;
    for (int n = 1; n <= longest; ++n)
        for (const int length : lengths)
            if (length <= n && reachable[static_cast<std::size_t>(n - length)])
                reachable[static_cast<std::size_t>(n)] = true;
    int refused = 0;
    for (int n = 1; n <= longest; ++n) {
        if (!reachable[static_cast<std::size_t>(n)]) {
            ++refused;
            EXPECT_THROW(durationFragments(n), std::runtime_error) << n;
            continue;
        }
        int sum = 0;
        for (const Json& d : durationFragments(n)) {
            const int ticks = static_cast<int>(tesk::editing::durationTicks(d));
            EXPECT_TRUE(lengths.count(ticks)) << n;
            sum += ticks;
        }
        EXPECT_EQ(sum, n);
    }
    EXPECT_GT(refused, 0) << "some gaps no note values fill";
}

TEST(PasteNotes, ClosesGapsWithRestsAndKeepsVoicesApart)
{
    const Json quarter = beat(duration(4), {note(1, 5)});
    struct Case {
        const char* name;
        Json payload;
        int cursorVoice;
        const char* voice1;
        const char* voice2;
        int result;
    } const cases[] = {
        {"a second voice 960 ticks in gets a plain quarter rest",
         payloadOf({{startingAt(quarter, 0)}, {startingAt(beat(duration(4), {note(6, 3)}), 960)}}, 1920), 0, "4:1/5@960 4:r@1920",
         "4:r@960 4:6/3@1920", 0},
        {"a second voice 1,200 ticks in: a quarter and a sixteenth",
         payloadOf({{startingAt(quarter, 0)}, {startingAt(beat(duration(16), {note(6, 3)}), 1200)}}, 1440), 0,
         "4:1/5@960 8:r@1920", "4:r@960 16:r@1920 16:6/3@2160", 0},
        {"the source voice goes into the cursor voice, the other into the other",
         payloadOf({{startingAt(quarter, 0)}, {startingAt(beat(duration(4), {note(6, 3)}), 0)}}, 960, standard(), 1), 0,
         "4:6/3@960", "4:1/5@960", 0},
        {"an empty source voice gives no index",
         payloadOf({{}, {startingAt(quarter, 0)}}, 960, standard(), 0), 0, "", "4:1/5@960", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destination to(standard());
        EXPECT_EQ(to.paste(c.payload, c.cursorVoice), c.result);
        EXPECT_EQ(voiceText(to.measure, 0), c.voice1);
        EXPECT_EQ(voiceText(to.measure, 1), c.voice2);
    }
}

TEST(PasteNotes, InsertsAtTheTickAndMovesLaterBeatsAlong)
{
    Destination to(standard());
    for (int i = 0; i < 4; ++i)
        to.measure["voices"][0]["beats"].push_back(startingAt(beat(duration(4), {note(2, i)}), 960 + 960 * i));
    const Json payload = payloadOf({{startingAt(beat(duration(8), {note(1, 7)}), 0), startingAt(beat(duration(8), {note(1, 8)}), 480)}}, 960);
    EXPECT_EQ(to.paste(payload, 0, 1920), 1);
    EXPECT_EQ(voiceText(to.measure, 0), "4:2/0@960 8:1/7@1920 8:1/8@2400 4:2/1@2880 4:2/2@3840 4:2/3@4800");
}

TEST(PasteNotes, KeepingTheFingeringsShiftsStringsWithTheLowestOne)
{
    const Json lowG = payloadOf({{startingAt(beat(duration(4), {note(6, 3)}), 0)}}, 960);
    const Json sixStrings = payloadOf({{startingAt(beat(duration(4), {note(1, 1), note(2, 2), note(6, 5)}), 0)}}, 960);
    struct Case {
        const char* name;
        Json tuning;
        Json payload;
        const char* notes;
    } const cases[] = {
        {"the low string of six goes to the low string of seven", tuningOf({64, 59, 55, 50, 45, 40, 35}), lowG,
         "4:7/3@960"},
        {"four strings drop the two highest and keep frets", tuningOf({43, 38, 33, 28}), sixStrings, "4:4/5@960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destination to(c.tuning);
        to.paste(c.payload);
        EXPECT_EQ(voiceText(to.measure, 0), c.notes);
    }
}

// Stands in for the window's placement: without a question where every note has a string; where some have none it
// counts the question and answers as told, as the question's buttons do.
enum class Answer { OctaveShift, DeleteNotes, Cancel };

struct AnsweringPlacement {
    Answer answer = Answer::Cancel;
    int asked = 0;

    tesk::editing::KeptNotesPlacement placement()
    {
        return [this](const Json& song, const Json& moved, const std::vector<int>& tracks,
                      const tesk::editing::StruckTiesByTrack& struck) -> std::optional<Json> {
            Json placed = moved;
            if (tesk::editing::refingerTouchedTracks(song, placed, tracks, false, false,
                                                     tesk::editing::NeckReach::WithinNeck, {}, nullptr, &struck)
                == tesk::editing::RefingerOutcome::Placed)
                return placed;
            ++asked;
            if (answer == Answer::Cancel)
                return std::nullopt;
            placed = moved;
            tesk::editing::refingerTouchedTracks(song, placed, tracks, answer == Answer::DeleteNotes,
                                                 answer == Answer::OctaveShift, tesk::editing::NeckReach::WithinNeck,
                                                 {}, nullptr, &struck);
            return placed;
        };
    }
};

const Json sevenStrings = tuningOf({64, 59, 55, 50, 45, 40, 35});
const Json fourStringBass = tuningOf({43, 38, 33, 28});

Json tiedNote(int string, int fret)
{
    Json held = note(string, fret);
    held["type"]["value"] = 2;
    return held;
}

Json deadNote(int string)
{
    Json dead = note(string, 0);
    dead["type"]["value"] = 3;
    return dead;
}

// Notes pasted with Keep Notes sound the pitches they sounded where they were copied, each on a string and fret of
// the track that holds it, a chord in a shape one hand plays; nothing is asked.
TEST(PasteNotesKeepingPitches, PlaysEveryPitchOnAStringAndFretThatHoldIt)
{
    struct Case {
        const char* name;
        Json payload;
        Json tuning;
        int capo;
        int frets;
        std::vector<std::string> beats;  // "pitch@string/fret", as soundingBeats writes them
    } const cases[] = {
        // E5 on strings 7, 6 and 5 of a seven-string (E2, B2, E3): on six strings the open E power chord.
        {"a chord from a seven-string onto a six-string",
         payloadOf({{startingAt(beat(duration(4), {note(5, 7), note(6, 7), note(7, 5)}), 0)}}, 960, sevenStrings),
         standard(), 0, 24, {"52@4/2 47@5/2 40@6/0"}},
        // G2 is the third fret of the low E on both.
        {"a single note onto a seven-string keeps its place",
         payloadOf({{startingAt(beat(duration(4), {note(6, 3)}), 0)}}, 960), sevenStrings, 0, 24, {"43@6/3"}},
        // The guitar's open low E (E2) is fret 12 of the bass's low string, where it lay on the guitar; its G4 is
        // fret 24 of the G string, the only place the bass has for it.
        {"a guitar's low and high notes onto a bass",
         payloadOf({{startingAt(beat(duration(4), {note(6, 0)}), 0), startingAt(beat(duration(4), {note(1, 3)}), 960)}},
                   1920),
         fourStringBass, 0, 24, {"40@4/12", "67@1/24"}},
        // Under a capo at 2 the open high E is fret 5 of the B string and C4 fret 5 of the G string.
        {"a chord onto a track with a capo",
         payloadOf({{startingAt(beat(duration(4), {note(1, 0), note(2, 1)}), 0)}}, 960), standard(), 2, 24,
         {"64@2/5 60@3/5"}},
        // F#4 at fret 2 of the high E sounds at the capo itself.
        {"a note at the capo stays at the capo", payloadOf({{startingAt(beat(duration(4), {note(1, 2)}), 0)}}, 960),
         standard(), 2, 24, {"66@1/2"}},
        // Copied under a capo at 2, the open high E sounded F#4: fret 2 without a capo.
        {"an open string under the copy's capo",
         payloadOf({{startingAt(beat(duration(4), {note(1, 0)}), 0)}}, 960, standard(), 0, 2), standard(), 0, 24,
         {"66@1/2"}},
        // Two E4s where only five frets reach: the open high E and the fifth fret of the B string.
        {"a unison on five frets takes two strings",
         payloadOf({{startingAt(beat(duration(4), {note(2, 5), note(3, 9)}), 0)}}, 960), standard(), 0, 5,
         {"64@1/0 64@2/5"}},
        // A C5 power chord on strings 5 to 3 muted to dead notes on the same strings, onto seven strings: the
        // chord on the same strings and frets, which sound the same there, and the dead notes on those strings.
        {"dead notes stay on the strings of the chord they mute",
         payloadOf({{startingAt(beat(duration(4), {note(3, 5), note(4, 5), note(5, 3)}), 0),
                     startingAt(beat(duration(4), {deadNote(3), deadNote(4), deadNote(5)}), 960)}},
                   1920),
         sevenStrings, 0, 24, {"60@3/5 55@4/5 48@5/3", "x@3/0 x@4/0 x@5/0"}},
        // The low E tied on, onto drop D: both at fret 2 of the low string, still tied.
        {"a tie stays on the string of the note it holds",
         payloadOf({{startingAt(beat(duration(4), {note(6, 0)}), 0),
                     startingAt(beat(duration(4), {tiedNote(6, 0)}), 960)}},
                   1920),
         tuningOf({64, 59, 55, 50, 45, 38}), 0, 24, {"40@6/2", "~40@6/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PitchDestination to(c.tuning, c.capo, c.frets);
        AnsweringPlacement question;
        EXPECT_EQ(to.paste(c.payload, question.placement()), 0);
        EXPECT_EQ(question.asked, 0);
        EXPECT_EQ(to.sounding(), c.beats);
        ASSERT_NO_THROW(tesk::Score(Json(to.document)));
    }
}

TEST(PasteNotesKeepingPitches, KeepsEverySoundingPitchOfAChordUnderAnyCapo)
{
    // Open string plus the larger of fret and capo, on both sides.
    const auto sounding = [](const Json& tuning, int capo, const Json& beatNotes) {
        std::multiset<int> pitches;
        for (const Json& n : beatNotes)
            pitches.insert(tuning[n["string"].get<int>() - 1]["value"].get<int>() + std::max(n["value"].get<int>(), capo));
        return pitches;
    };
    const Json source = standard();
    const Json chord = beat(duration(4), {note(1, 3), note(2, 0), note(3, 0), note(4, 0), note(5, 2), note(6, 3)});
    const Json payload = payloadOf({{startingAt(chord, 0)}}, 960, source, 0, 1);
    for (const int capo : {0, 2, 4}) {
        SCOPED_TRACE(capo);
        PitchDestination to(tuningOf({62, 57, 53, 48, 43, 38, 33}), capo);
        ASSERT_EQ(to.paste(payload), 0);
        const Json& notes = to.measure["voices"][0]["beats"][0]["notes"];
        EXPECT_EQ(sounding(to.document["song"]["tracks"][0]["strings"], capo, notes), sounding(source, 1, chord["notes"]));
        std::set<int> used;
        for (const Json& n : notes)
            EXPECT_TRUE(used.insert(n["string"].get<int>()).second) << "one note per string";
    }
}

// Where no string holds a note within the frets the placement is asked, and the paste does as answered: Octave
// Shift moves only that note by octaves onto a string, Delete leaves it out, Cancel pastes nothing.
TEST(PasteNotesKeepingPitches, AsksWhereNoStringHoldsANoteAndPastesAsAnswered)
{
    // E2 and B1 on the two low strings of a seven-string: B1 lies below the six-string's low E.
    const Json lowB = payloadOf({{startingAt(beat(duration(4), {note(6, 0), note(7, 0)}), 0)}}, 960, sevenStrings);
    // The guitar's E5 at fret 12 lies above the bass's G string at fret 24 (G4).
    const Json highE = payloadOf({{startingAt(beat(duration(4), {note(1, 12)}), 0)}}, 960);
    // The guitar's open A (A2) lies below a ukulele's lowest string (G3).
    const Json lowA = payloadOf({{startingAt(beat(duration(4), {note(5, 0)}), 0)}}, 960);
    struct Case {
        const char* name;
        Json payload;
        Json tuning;
        Answer answer;
        std::vector<std::string> beats;  // none when nothing was pasted
    } const cases[] = {
        {"a seven-string's low B onto six strings, cancelled", lowB, standard(), Answer::Cancel, {}},
        // B2 is fret 2 of the A string, beside the open E.
        {"a seven-string's low B onto six strings, an octave up", lowB, standard(), Answer::OctaveShift,
         {"47@5/2 40@6/0"}},
        {"a seven-string's low B onto six strings, deleted", lowB, standard(), Answer::DeleteNotes, {"40@6/0"}},
        // E4 is fret 21 of the G string.
        {"a high E onto a bass, an octave down", highE, fourStringBass, Answer::OctaveShift, {"64@1/21"}},
        {"a high E onto a bass, deleted", highE, fourStringBass, Answer::DeleteNotes, {""}},
        // A3 is fret 2 of the G string.
        {"a low A onto a ukulele, an octave up", lowA, tuningOf({67, 64, 60, 55}), Answer::OctaveShift, {"57@4/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PitchDestination to(c.tuning);
        const Json before = to.measure;
        AnsweringPlacement question;
        question.answer = c.answer;
        const std::optional<int> pasted = to.paste(c.payload, question.placement());
        EXPECT_EQ(question.asked, 1);
        if (c.beats.empty()) {
            EXPECT_FALSE(pasted.has_value());
            EXPECT_EQ(to.measure, before) << "cancelled, nothing is pasted";
            continue;
        }
        EXPECT_EQ(pasted, 0);
        EXPECT_EQ(to.sounding(), c.beats);
        ASSERT_NO_THROW(tesk::Score(Json(to.document)));
    }
    // Without a question the paste is refused, naming the bar.
    PitchDestination refused(standard());
    EXPECT_EQ(errorOf([&] { refused.paste(lowB); }),
              "Some pasted notes fit no string of their track within its frets, in bar\u00a01.");
}

TEST(PasteNotes, RefusesMixedInstrumentsAndOverfullVoices)
{
    Destination drums(standard());
    drums.track["isPercussionTrack"] = true;
    EXPECT_EQ(errorOf([&] { drums.paste(payloadOf({{startingAt(beat(duration(4), {note(1, 0)}), 0)}}, 960)); }),
              "Copy instrument notes to an instrument track, or drum notes to a drum track.");

    const auto fill = [](Destination& to, int beats) {
        for (int i = 0; i < beats; ++i)
            to.measure["voices"][0]["beats"].push_back(startingAt(beat(duration(128), {note(1, 0)}), 960 + 30 * i));
    };
    std::vector<Json> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(startingAt(beat(duration(128), {note(1, 1)}), 30 * i));
    Destination full(standard());
    fill(full, 4090);
    EXPECT_EQ(errorOf([&] { full.paste(payloadOf({seven}, 210)); }),
              "That paste exceeds the supported number of beats in a bar.");
    seven.pop_back();
    Destination room(standard());
    fill(room, 4090);
    EXPECT_EQ(room.paste(payloadOf({seven}, 180), 0, 960), 0);
    EXPECT_EQ(room.measure["voices"][0]["beats"].size(), 4096u);
}

TEST(TuningsDiffer, ComparesStringsValuesAndCapo)
{
    Destination to(standard(), 2);
    EXPECT_FALSE(tesk::editing::tuningsDiffer(payloadOf({}, 960, standard(), 0, 2), to.track));
    EXPECT_TRUE(tesk::editing::tuningsDiffer(payloadOf({}, 960, standard(), 0, 0), to.track)) << "capo";
    EXPECT_TRUE(tesk::editing::tuningsDiffer(payloadOf({}, 960, tuningOf({64, 59, 55, 50, 45, 38}), 0, 2), to.track));
    EXPECT_TRUE(tesk::editing::tuningsDiffer(payloadOf({}, 960, tuningOf({64, 59, 55, 50, 45}), 0, 2), to.track));
    EXPECT_FALSE(tesk::editing::tuningsDiffer(payloadOf({}, 960, Json::array(), 0, 0), to.track))
        << "without source strings nothing is asked";
}

}
