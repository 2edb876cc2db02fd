/*
 * Runs the tie functions on small built scores and compares the notes they leave behind.
 * repairTies takes a whole document and a track index, changes the document in place and reports
 * whether it changed anything. tieBeat and tieNote edit a bar handed to them apart from the live
 * score, in which they look back for the note to continue; copyBeatToEnd works inside one bar
 * alone. Most results are read through two text helpers, one giving note types and one giving
 * strings with frets, so one comparison covers the kind, number and order of the notes.
 */
#include "editing/ties.h"

#include "model/score.h"
#include "tests/model/score_builder.h"

#include "document_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

Json tie(int string, int fret)
{
    // Only the type is overwritten, so a tie still carries a fret of its own. That lets a case
    // give a tie whose fret differs from the note before it.
    Json result = note(string, fret);
    result["type"]["value"] = 2;
    return result;
}

Json dead(int string)
{
    // Fret 0 is only a filler: the cases depend on a dead note's string and type.
    Json result = note(string, 0);
    result["type"]["value"] = 3;
    return result;
}

Json graced(Json result, int fret)
{
    Json grace = kind("GraceEffect");
    grace["fret"] = fret;
    grace["duration"] = 32;
    result["effect"]["grace"] = grace;
    return result;
}

Json withPercent(Json result, double percent)
{
    // A factor of the written length: 0.5 lets a quarter sound for 480 of its 960 ticks, 3.0 lets
    // it ring through the two quarters after it.
    result["durationPercent"] = percent;
    return result;
}

// The note types of every note of a voice across the track, in order: "1" normal, "2" tie, "3" dead.
std::string noteTypes(const Json& document, int voice = 0)
{
    // Beats without notes add no digit, so a note, a rest and a tie read "12" just as a note
    // followed directly by a tie does.
    std::string types;
    for (const Json& measure : document["song"]["tracks"][0]["measures"])
        for (const Json& each : measure["voices"][static_cast<std::size_t>(voice)]["beats"])
            for (const Json& n : each["notes"])
                types += std::to_string(n["type"]["value"].get<int>());
    return types;
}

TEST(RepairTies, TurnsTiesThatContinueNothingIntoNormalNotes)
{
    const Json quarter = duration(4);
    // The flag is checked apart from the types because the types alone don't tell: "12" is the
    // result both for a tie that was right from the start (false) and for two ties of which the
    // first was repaired (true).
    struct Case {
        const char* name;
        Json document;
        const char* types;  // after the repair
        bool changed;
    } const cases[] = {
        {"tie continuing a note of the same fret stays",
         ScoreBuilder().bar().beat(beat(quarter, {note(1, 5)})).beat(beat(quarter, {tie(1, 5)})).document(), "12",
         false},
        {"tie after a rest", ScoreBuilder().bar().beat(beat(quarter, {note(1, 5)})).beat(rest(quarter))
                                 .beat(beat(quarter, {tie(1, 5)})).document(),
         "11", true},
        {"tie of another fret", ScoreBuilder().bar().beat(beat(quarter, {note(1, 5)})).beat(beat(quarter, {tie(1, 7)}))
                                    .document(),
         "11", true},
        {"tie across the bar line", ScoreBuilder().bar().beats(3, rest(quarter)).beat(beat(quarter, {note(2, 3)}))
                                        .bar().beat(beat(quarter, {tie(2, 3)})).document(),
         "12", false},
        {"a half-sounding note leaves a gap", ScoreBuilder().bar().beat(beat(quarter, {withPercent(note(1, 5), 0.5)}))
                                                  .beat(beat(quarter, {tie(1, 5)})).document(),
         "11", true},
        {"an empty beat between does not break the tie",
         ScoreBuilder().bar().beat(beat(quarter, {note(1, 5)})).beat(emptyBeat()).beat(beat(quarter, {tie(1, 5)}))
             .document(),
         "12", false},
        // The first note rings on for three quarters, so only the dead note can break the tie.
        {"a dead note resets its string", ScoreBuilder().bar().beat(beat(quarter, {withPercent(note(1, 5), 3.0)}))
                                              .beat(beat(quarter, {dead(1)})).beat(beat(quarter, {tie(1, 5)})).document(),
         "131", true},
        {"a dead note on another string does not", ScoreBuilder().bar()
                                                       .beat(beat(quarter, {withPercent(note(1, 5), 3.0)}))
                                                       .beat(beat(quarter, {dead(2)})).beat(beat(quarter, {tie(1, 5)}))
                                                       .document(),
         "132", false},
        {"a repaired tie is the reference of the next", ScoreBuilder().bar().beat(rest(quarter))
                                                            .beat(beat(quarter, {tie(1, 5)})).beat(beat(quarter, {tie(1, 5)}))
                                                            .document(),
         "12", true},
        {"strings outside the track are ignored", ScoreBuilder().bar().beat(beat(quarter, {tie(9, 5)})).document(), "2",
         false},
        // Its grace is the note's attack, which the tie holds on; a grace at another fret leaves it struck again.
        {"a tie held on from its own grace at its fret, after a rest, stays",
         ScoreBuilder().bar().beat(rest(quarter)).beat(beat(quarter, {graced(tie(1, 5), 5)})).document(), "2", false},
        {"a tie with its own grace at another fret, after a rest",
         ScoreBuilder().bar().beat(rest(quarter)).beat(beat(quarter, {graced(tie(1, 5), 3)})).document(), "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const and the repair works in place, so each run gets its own copy.
        Json document = c.document;
        EXPECT_EQ(tesk::editing::repairTies(document, 0), c.changed);
        EXPECT_EQ(noteTypes(document), c.types);
    }
}

TEST(RepairTies, VoicesAreRepairedApartAndUnknownTracksAreLeftAlone)
{
    // Both voices start together and the note in voice 0 has the very string and fret of the tie
    // in voice 1. If voices shared what last sounded on a string, the tie could find a source
    // there and stay.
    Json document = ScoreBuilder().bar().voice(0).beat(beat(duration(1), {note(1, 5)})).voice(1)
                        .beat(beat(duration(1), {tie(1, 5)})).document();
    // Kept for a full comparison, since a false result alone would not show that the document was
    // left untouched.
    const Json before = document;
    EXPECT_FALSE(tesk::editing::repairTies(document, 3));
    EXPECT_FALSE(tesk::editing::repairTies(document, -1));
    EXPECT_EQ(document, before);
    EXPECT_TRUE(tesk::editing::repairTies(document, 0));
    EXPECT_EQ(noteTypes(document, 1), "1");
}

// A live score of two bars: bar 1 plays strings 1 (fret 5) and 2 (fret 7, velocity 60), then string 3, a rest
// and string 1 (fret 9); bar 2 holds one quarter on string 4.
struct TieFixture : ::testing::Test {
    static Json softNote(int string, int fret)
    {
        // The velocity is set explicitly so that a tie made from this note can be seen to take it
        // over.
        Json n = note(string, fret);
        n["velocity"] = 60;
        return n;
    }
    tesk::Score score{ScoreBuilder()
                          .bar()
                          .beat(beat(duration(4), {note(1, 5), softNote(2, 7)}))
                          .beat(beat(duration(4), {note(3, 2)}))
                          .beat(rest(duration(4)))
                          .beat(beat(duration(4), {note(1, 9)}))
                          .bar()
                          .beat(beat(duration(4), {note(4, 1)}))
                          .document()};
    // Returned by value: a test edits its own bar while the score keeps the old one, and calling
    // this again gives the unedited bar to compare with.
    Json measure(int bar) const { return score.document["song"]["tracks"][0]["measures"][static_cast<std::size_t>(bar)]; }
};

std::string stringsAndFrets(const Json& notes)
{
    // Notes are written in stored order and not sorted, so the text also checks where a new note
    // was put. A tie at fret 9 on string 1 before a normal note at fret 1 on string 4 gives "1:9t
    // 4:1".
    std::string text;
    for (const Json& n : notes)
        text += (text.empty() ? "" : " ") + std::to_string(n["string"].get<int>()) + ":"
                + std::to_string(n["value"].get<int>()) + (n["type"]["value"] == 2 ? "t" : "");
    return text;
}

TEST_F(TieFixture, TieBeatTiesOnlyTheFreeStringsThatHaveASource)
{
    // String 1 continues fret 9; strings 2 and 3 last sounded before the rest; string 4 is taken.
    Json bar = measure(1);
    ASSERT_TRUE(tesk::editing::tieBeat(score, bar, 0, 1, 0, 0, 6, duration(8)));
    EXPECT_EQ(stringsAndFrets(bar["voices"][0]["beats"][0]["notes"]), "1:9t 4:1");
    EXPECT_EQ(bar["voices"][0]["beats"][0]["status"]["value"], 1);
}

TEST_F(TieFixture, TieBeatAfterTheLastBeatMakesANormalBeatOfTheEntryDuration)
{
    // Beat index 1 is one past the only beat of bar 2, so a beat is appended. It starts at 4800,
    // where the bar begins, plus the 960 ticks of the quarter before it. String 4 is now free and
    // continues fret 1 from that quarter, while string 1 is still found in bar 1, as beats that
    // merely lack a string don't end the search.
    Json bar = measure(1);
    ASSERT_TRUE(tesk::editing::tieBeat(score, bar, 0, 1, 0, 1, 6, duration(8)));
    const Json& added = bar["voices"][0]["beats"][1];
    EXPECT_EQ(added["status"]["value"], 1);
    EXPECT_EQ(added["duration"]["value"], 8);
    EXPECT_EQ(added["start"], 4800 + 960);
    EXPECT_EQ(stringsAndFrets(added["notes"]), "1:9t 4:1t");

    Json first = measure(0);
    EXPECT_FALSE(tesk::editing::tieBeat(score, first, 0, 0, 0, 0, 6, duration(8))) << "nothing before bar 1";
    EXPECT_EQ(first, measure(0));
}

TEST_F(TieFixture, TieNoteTogglesCreatesAndStopsAtRests)
{
    // An empty string position: the tie note is made with the previous note's fret and velocity.
    Json bar = measure(0);
    // Beat 1 holds only string 3, so the note for string 2 is new. It must land before string 3,
    // which is why the velocity is read from index 0.
    ASSERT_TRUE(tesk::editing::tieNote(score, bar, 0, 0, 0, 1, 2, duration(4)));
    EXPECT_EQ(stringsAndFrets(bar["voices"][0]["beats"][1]["notes"]), "2:7t 3:2");
    EXPECT_EQ(bar["voices"][0]["beats"][1]["notes"][0]["velocity"], 60);
    // On the tie note: back to a normal note, keeping its fret.
    ASSERT_TRUE(tesk::editing::tieNote(score, bar, 0, 0, 0, 1, 2, duration(4)));
    EXPECT_EQ(stringsAndFrets(bar["voices"][0]["beats"][1]["notes"]), "2:7 3:2");
    // A normal note becomes a tie of the note before it on its string.
    Json normal = measure(0);
    // Appended behind string 3 on purpose: the expected text has string 1 first, so the notes must
    // end up in string order. Its fret 0 gives way to fret 5 of the note it continues.
    normal["voices"][0]["beats"][1]["notes"].push_back(note(1, 0));
    ASSERT_TRUE(tesk::editing::tieNote(score, normal, 0, 0, 0, 1, 1, duration(4)));
    EXPECT_EQ(stringsAndFrets(normal["voices"][0]["beats"][1]["notes"]), "1:5t 3:2");
    // The search stops at the rest.
    Json stopped = measure(0);
    // String 2 did sound in beat 0, but the rest in beat 2 lies between it and beat 3, so there is
    // no source and the bar must stay as it was.
    EXPECT_FALSE(tesk::editing::tieNote(score, stopped, 0, 0, 0, 3, 2, duration(4)));
    EXPECT_EQ(stopped, measure(0));
    // Across the bar line.
    Json next = measure(1);
    ASSERT_TRUE(tesk::editing::tieNote(score, next, 0, 1, 0, 0, 1, duration(4)));
    EXPECT_EQ(stringsAndFrets(next["voices"][0]["beats"][0]["notes"]), "1:9t 4:1");
}

TEST(CopyBeatToEnd, AppendsACopyWithoutItsChordDiagram)
{
    Json document = ScoreBuilder().bar().beat(beat(duration(4), {note(1, 2)})).beat(emptyBeat()).document();
    Json& measure = measureOf(document, 0, 0);
    // The chord is put on the beat by hand so that there is a diagram for the copy to lose.
    measure["voices"][0]["beats"][0]["effect"]["chord"] = Json{{"name", "C"}};
    EXPECT_FALSE(tesk::editing::copyBeatToEnd(measure, 0, 1)) << "an empty beat";
    EXPECT_FALSE(tesk::editing::copyBeatToEnd(measure, 0, 2)) << "after the last beat";
    ASSERT_TRUE(tesk::editing::copyBeatToEnd(measure, 0, 0));
    // Taken after the append, because a growing array may move its beats and leave an earlier
    // reference dangling. Index 2 lies behind the original and the empty beat.
    const Json& copy = measure["voices"][0]["beats"][2];
    EXPECT_TRUE(copy["effect"]["chord"].is_null());
    EXPECT_EQ(copy["notes"][0]["value"], 2);
    EXPECT_EQ(copy["start"], 1920 + 960) << "the last beat's start plus its length";
}

}
