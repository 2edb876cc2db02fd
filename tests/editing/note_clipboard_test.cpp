// Notes of part of a bar copied into a payload and pasted into another measure: starts relative to the copied
// range, gaps closed with the plainest rests, voices kept apart, notes moved to other strings keeping either their
// fingering or their sounding pitch (capo included), and the beat limits of a bar.
#include "editing/clipboard/note_clipboard.h"

#include "clipboard_fixture.h"
#include "common/error_text.h"
#include "model/ticks.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        EXPECT_EQ(to.paste(c.payload, false, c.cursorVoice), c.result);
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
    EXPECT_EQ(to.paste(payload, false, 0, 1920), 1);
    EXPECT_EQ(voiceText(to.measure, 0), "4:2/0@960 8:1/7@1920 8:1/8@2400 4:2/1@2880 4:2/2@3840 4:2/3@4800");
}

TEST(PasteNotes, MovesNotesToOtherStringsByTuningAndCapo)
{
    const Json lowG = payloadOf({{startingAt(beat(duration(4), {note(6, 3)}), 0)}}, 960);
    const Json openE = payloadOf({{startingAt(beat(duration(4), {note(1, 0)}), 0)}}, 960);
    const Json fret2 = payloadOf({{startingAt(beat(duration(4), {note(1, 2)}), 0)}}, 960);
    const Json capoOpen = payloadOf({{startingAt(beat(duration(4), {note(1, 0)}), 0)}}, 960, standard(), 0, 2);
    const Json sixStrings = payloadOf({{startingAt(beat(duration(4), {note(1, 1), note(2, 2), note(6, 5)}), 0)}}, 960);
    const Json unison = payloadOf({{startingAt(beat(duration(4), {note(2, 5), note(1, 0)}), 0)}}, 960);
    const Json high = payloadOf({{startingAt(beat(duration(4), {note(1, 12)}), 0)}}, 960);
    const Json low = payloadOf({{startingAt(beat(duration(4), {note(6, 5)}), 0)}}, 960);
    struct Case {
        const char* name;
        Json tuning;
        int capo;
        Json payload;
        bool keepNotes;
        const char* notes;
        int frets = 24;
    } const cases[] = {
        {"keep notes prefers the shifted string 7 at fret 8 over string 6 at fret 3",
         tuningOf({64, 59, 55, 50, 45, 40, 35}), 0, lowG, true, "4:7/8@960"},
        {"keep fingerings shifts strings with the lowest one", tuningOf({64, 59, 55, 50, 45, 40, 35}), 0, lowG, false,
         "4:7/3@960"},
        {"four strings drop the two highest and keep frets", tuningOf({43, 38, 33, 28}), 0, sixStrings, false,
         "4:4/5@960"},
        {"a capo above the open string moves the note to the next string", standard(), 2, openE, true, "4:2/5@960"},
        {"a note at the capo keeps its fret up to the capo", standard(), 2, fret2, true, "4:1/2@960"},
        {"a capoed open string sounds the capo fret", standard(), 0, capoOpen, true, "4:1/2@960"},
        {"the same capo both sides keeps an open string open", standard(), 2,
         payloadOf({{startingAt(beat(duration(4), {note(1, 0)}), 0)}}, 960, standard(), 0, 2), true, "4:1/0@960"},
        {"two notes best on one string take two", standard(), 0,
         payloadOf({{startingAt(beat(duration(4), {note(2, 5), note(3, 9)}), 0)}}, 960), true, "4:2/5,1/0@960", 5},
        {"unisons stay two notes", standard(), 0, unison, true, "4:2/5,1/0@960"},
        {"too high for a bass: an octave down", tuningOf({43, 38, 33, 28}), 0, high, true, "4:1/21@960"},
        {"too low for a ukulele: an octave up", tuningOf({67, 64, 60, 55}), 0, low, true, "4:4/2@960"},
        {"out of reach an octave away too: dropped", tuningOf({67, 64, 60, 55}), 0,
         payloadOf({{startingAt(beat(duration(4), {note(6, 0)}), 0)}}, 960), true, "4:@960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destination to(c.tuning, c.capo, c.frets);
        to.paste(c.payload, c.keepNotes);
        EXPECT_EQ(voiceText(to.measure, 0), c.notes);
    }
}

TEST(PasteNotes, KeepNotesKeepsEverySoundingPitch)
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
        Destination to(tuningOf({62, 57, 53, 48, 43, 38, 33}), capo);
        to.paste(payload, true);
        const Json& notes = to.measure["voices"][0]["beats"][0]["notes"];
        EXPECT_EQ(sounding(to.track["strings"], capo, notes), sounding(source, 1, chord["notes"]));
        std::set<int> used;
        for (const Json& n : notes)
            EXPECT_TRUE(used.insert(n["string"].get<int>()).second) << "one note per string";
    }
}

TEST(PasteNotes, RefusesMixedInstrumentsAndOverfullVoices)
{
    Destination drums(standard());
    drums.track["isPercussionTrack"] = true;
    EXPECT_EQ(errorOf([&] { drums.paste(payloadOf({{startingAt(beat(duration(4), {note(1, 0)}), 0)}}, 960), false); }),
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
    EXPECT_EQ(errorOf([&] { full.paste(payloadOf({seven}, 210), false); }),
              "That paste exceeds the supported number of beats in a bar.");
    seven.pop_back();
    Destination room(standard());
    fill(room, 4090);
    EXPECT_EQ(room.paste(payloadOf({seven}, 180), false, 0, 960), 0);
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
