#include "editing/off_beat_changes.h"
#include "editing/off_beat_question.h"

#include "document_fixture.h"
#include "editing/document_access.h"
#include "editing/track_sounds.h"
#include "model/between_beats.h"
#include "model/score.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::OffBeatFate;
using tesk::editing::OffBeatPlacement;
using tesk::editing::TakenBeatStart;

// One bar of 4/4 from tick 960 holding a whole rest, as an imported file gives it: its change is heard at beat 4
// (tempo 70, 2880 ticks in) and keeps a further tempo 60 on the and of beat 4 (3360 ticks in), as gpx/full-song.gpx
// does in bar 94. Track "Lead".
Json importedTempos()
{
    ScoreBuilder builder;
    builder.bar().beat(rest(duration(1)));
    Json document = builder.take();
    document["song"]["tracks"][0]["name"] = "Lead";
    Json change = tempoChange(70);
    change["_gpifOffset"] = 2880;
    Json later = {{"_gpifOffset", 3360}, {"tempo", kind("MixTableItem")}, {"tempoName", ""}, {"hideTempo", true}};
    later["tempo"]["value"] = 60;
    change["_gpifLaterTempos"] = Json::array({later});
    measureOf(document, 0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"] = change;
    return document;
}

// The voice's beats with their tempos: "r2.", "r8=70".
std::vector<std::string> beatsWithTempos(const Json& document)
{
    std::vector<std::string> found;
    const Json& measure = document["song"]["tracks"][0]["measures"][0];
    for (const Json& beat : measure["voices"][0]["beats"]) {
        Json alone = kind("Measure");
        alone["voices"][0]["beats"].push_back(beat);
        std::string text = beatsText(alone, 0);
        const Json& change = beat["effect"]["mixTableChange"];
        if (change.is_object()) {
            text += "=" + std::to_string(change["tempo"]["value"].get<int>());
            if (change.contains("_gpifOffset") || change.contains("_gpifLaterTempos"))
                text += " (between beats)";
        }
        found.push_back(text);
    }
    return found;
}

TEST(OffBeatChanges, EachIsNamedWithItsPlaceInTheBarAndTheQuestionSaysWhatEachAnswerKeeps)
{
    const Json document = importedTempos();
    const auto changes = tesk::editing::offBeatChanges(document);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].tick, 960 + 2880);
    EXPECT_EQ(changes[0].tempo, 70);
    EXPECT_EQ(changes[0].what, "tempo 70");
    EXPECT_FALSE(changes[0].later);
    EXPECT_EQ(changes[1].tick, 960 + 3360);
    EXPECT_EQ(changes[1].tempo, 60);
    EXPECT_TRUE(changes[1].later);
    // Three beats at the song's 120, then an eighth at 70 and one at 60: 2.43 seconds, either way, as the rest cut for
    // the 60 starts a beat on beat 4 too.
    const auto question = tesk::editing::offBeatQuestion(tesk::Score(Json(document)));
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->text.toStdString(),
              "This score holds 2 tempo changes between beats, and a .gp5 file holds a change only where a beat "
              "starts, one of each kind to a beat:\n"
              "- tempo 70 at bar 1, beat 4, in the beat of track 1 (Lead) that starts on beat 1\n"
              "- tempo 60 at bar 1, an eighth after beat 4, in the beat of track 1 (Lead) that starts on beat 1\n\n"
              "Give Each a Beat gives each a beat of its own at its time, the beat it falls in cut there into rests or "
              "tied notes where they play as it does, and moves the others to the last beat start at or before their "
              "time; Move to Beat Starts moves each to the last beat start at or before its time, a further change "
              "inside a beat still getting a beat of its own where one can start there. Where a beat start would "
              "hold two changes of one kind, it keeps the later, which goes on after it, and leaves the earlier "
              "out.\n\n"
              "Either way, both keep their time.\n"
              "The song then plays as long as before (00:02).\n\n"
              "Cancel does not save.");

    // Alone on beat 4, the 70 keeps its time given a beat of its own, and moved to beat 1 plays four beats instead of
    // one: 3.43 seconds instead of 2.36.
    Json alone = document;
    measureOf(alone, 0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"].erase("_gpifLaterTempos");
    const auto answers = tesk::editing::offBeatQuestion(tesk::Score(Json(alone)));
    ASSERT_TRUE(answers.has_value());
    EXPECT_TRUE(answers->text.endsWith(
        "Give Each a Beat: it keeps its time.\n"
        "The song then plays as long as before (00:02).\n\n"
        "Move to Beat Starts: it moves to an earlier beat start:\n"
        "- bar 1 plays tempo 70 from beat 1\n"
        "The song then plays 1.1 seconds longer (00:03 instead of 00:02).\n\n"
        "Cancel does not save."))
        << answers->text.toStdString();
    EXPECT_EQ(beatsWithTempos(answers->ownBeats.document), (std::vector<std::string>{"r2.", "r4=70"}));
    EXPECT_EQ(beatsWithTempos(answers->ontoBeats.document), (std::vector<std::string>{"r1=70"}));
}

TEST(OffBeatChanges, EachGetsABeatOfItsOwnOrMovesToItsBeatWithoutDroppingAny)
{
    struct Case {
        const char* name;
        OffBeatPlacement how;
        std::vector<std::string> beats;
        std::vector<OffBeatFate> fates;
    } const cases[] = {
        {"own beats: the rest is cut on beat 4 and on its and", OffBeatPlacement::OwnBeats, {"r2.", "r8=70", "r8=60"},
         {OffBeatFate::KeepsItsTime, OffBeatFate::KeepsItsTime}},
        {"onto beats: 70 comes on the rest the beat made for 60 starts on beat 4", OffBeatPlacement::OntoBeats,
         {"r2.", "r8=70", "r8=60"}, {OffBeatFate::KeepsItsTime, OffBeatFate::KeepsItsTime}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = importedTempos();
        const tesk::editing::OffBeatOutcome outcome = tesk::editing::placeOffBeatChanges(document, c.how);
        EXPECT_EQ(outcome.fates, c.fates);
        EXPECT_TRUE(outcome.leftOut.empty());
        EXPECT_TRUE(outcome.beatStarts.empty()) << "no beat start takes a change before its time";
        EXPECT_EQ(beatsWithTempos(document), c.beats);
        EXPECT_TRUE(tesk::editing::offBeatChanges(document).empty());
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

// A few ticks after a beat's start no written length can end: the change of a beat's own then moves onto its beat
// whichever placement is asked. Ten ticks after a tempo that gets a beat of its own, a further tempo cannot have one
// either: it comes on that beat's start, which keeps the later of the two, and the earlier is left out.
TEST(OffBeatChanges, OneNoBeatCanStartAtMovesToTheLastBeatStartBeforeItWhichKeepsTheLaterOfTwo)
{
    Json document = importedTempos();
    Json& change = measureOf(document, 0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"];
    change["_gpifOffset"] = 10;
    for (const OffBeatPlacement how : {OffBeatPlacement::OwnBeats, OffBeatPlacement::OntoBeats}) {
        Json placed = document;
        const tesk::editing::OffBeatOutcome outcome = tesk::editing::placeOffBeatChanges(placed, how);
        EXPECT_EQ(outcome.fates, (std::vector<OffBeatFate>{OffBeatFate::Moves, OffBeatFate::KeepsItsTime}));
        EXPECT_TRUE(outcome.leftOut.empty());
        EXPECT_EQ(outcome.beatStarts, (std::vector<TakenBeatStart>{{0, 960, {{"tempo 70", -1}}, {}}}))
            << "bar 1 plays tempo 70 from beat 1";
        EXPECT_EQ(beatsWithTempos(placed), (std::vector<std::string>{"r2.=70", "r8", "r8=60"}));
    }

    change["_gpifOffset"] = 2880;
    change["_gpifLaterTempos"][0]["_gpifOffset"] = 2890;
    const tesk::editing::OffBeatOutcome outcome = tesk::editing::placeOffBeatChanges(document, OffBeatPlacement::OwnBeats);
    EXPECT_EQ(outcome.fates, (std::vector<OffBeatFate>{OffBeatFate::LeftOut, OffBeatFate::Moves}));
    EXPECT_EQ(outcome.hadABeat, (std::vector<bool>{true, false}));
    ASSERT_EQ(outcome.leftOut.size(), 1u);
    EXPECT_EQ(outcome.leftOut[0], (tesk::editing::LeftOutChange{0, 0, 960 + 2880, "tempo 70"}));
    EXPECT_EQ(outcome.beatStarts, (std::vector<TakenBeatStart>{{0, 960 + 2880, {{"tempo 60", -1}}, {}}}))
        << "bar 1 plays tempo 60 from beat 4, the 70 made no beat start's change before";
    EXPECT_EQ(beatsWithTempos(document), (std::vector<std::string>{"r2.", "r4=60"}));
    EXPECT_TRUE(tesk::editing::offBeatChanges(document).empty());
}

// A staccato half note on beat 1, which no cut keeps as it plays, whose beat sets the volume or a tempo 70, keeps a
// tempo 60 a removed track handed on, heard on beat 2: the save moves it to the beat's start with either placement,
// beside the volume, or in place of the 70, which beat 1 then no longer plays.
TEST(OffBeatChanges, AFurtherChangeMovesToItsBeatsStartKeepingTheLaterOfTwoOfAKind)
{
    const struct {
        const char* name;
        const char* own;  // what the beat's own change sets
        std::vector<tesk::editing::SetItem> replaces;  // what beat 1 played before
    } cases[] = {
        {"beside a volume", "volume", {}},
        {"in place of a tempo", "tempo", {{"tempo 70", -1}}},
    };
    for (const auto& c : cases)
        for (const OffBeatPlacement how : {OffBeatPlacement::OwnBeats, OffBeatPlacement::OntoBeats}) {
            SCOPED_TRACE(c.name);
            Json half = beat(duration(2), {note(1, 5)});
            half["notes"][0]["effect"]["staccato"] = true;
            Json own = kind("MixTableChange");
            own[c.own] = kind("MixTableItem");
            own[c.own]["value"] = std::string(c.own) == "tempo" ? 70 : 10;
            Json later = {{"_gpifOffset", 960}, {"tempo", kind("MixTableItem")}, {"tempoName", ""}, {"hideTempo", false}};
            later["tempo"]["value"] = 60;
            tesk::noteHandingEdit(later, tesk::HandingEdit::TrackRemoval);
            own["_gpifLaterTempos"] = Json::array({later});
            half["effect"]["mixTableChange"] = own;
            ScoreBuilder builder;
            builder.bar().beat(half).beat(rest(duration(2)));
            Json document = builder.take();
            document["song"]["tracks"][0]["name"] = "Lead";

            const tesk::editing::OffBeatOutcome outcome = tesk::editing::placeOffBeatChanges(document, how);
            EXPECT_EQ(outcome.fates, std::vector<OffBeatFate>{OffBeatFate::Moves});
            EXPECT_TRUE(outcome.leftOut.empty()) << "the 70 was never one of the changes between beats";
            EXPECT_EQ(outcome.beatStarts, (std::vector<TakenBeatStart>{{0, 960, {{"tempo 60", -1}}, c.replaces}}));
            EXPECT_EQ(beatsWithTempos(document), (std::vector<std::string>{"2(1:5)=60", "r2"}));
            const Json& placed = measureOf(document, 0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"];
            EXPECT_EQ(placed["volume"].is_object(), std::string(c.own) == "volume");
            EXPECT_EQ(placed.contains("_handedOnBy"), false);
            EXPECT_TRUE(tesk::editing::offBeatChanges(document).empty());
            ASSERT_NO_THROW(tesk::Score(Json(document)));
        }
}

// OK in the Mix Table of a half note on beat 1 whose change keeps a further tempo 60 on beat 2: the tempo gets a beat
// of its own there where the note cut into two tied quarters plays as the half note did; a staccato half note,
// which a tie would hold to its full length, keeps the tempo inside it.
TEST(OffBeatChanges, TheMixTableGivesAFurtherTempoABeatOnlyWhereTheNoteItCutsPlaysAsBefore)
{
    const struct {
        const char* name;
        bool staccato;
        std::size_t kept;
        const char* after;  // the voice
    } cases[] = {
        {"a half note", false, 0, "4(1:5) 4(1:t5) r2"},
        {"a staccato half note", true, 1, "2(1:5) r2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json half = beat(duration(2), {note(1, 5)});
        half["notes"][0]["effect"]["staccato"] = c.staccato;
        ScoreBuilder builder;
        builder.bar().beat(half).beat(rest(duration(2)));
        const Json document = builder.take();
        Json measure = document["song"]["tracks"][0]["measures"][0];
        const Json later = {{"_gpifOffset", 960}, {"tempo", kind("MixTableItem")}, {"tempoName", ""}, {"hideTempo", false}};
        tesk::editing::TrackSounds sounds(document);
        const std::vector<Json> kept = tesk::editing::placeTemposOnOwnBeats(
            measure, 0, tesk::editing::barSpan(document["song"]["measureHeaders"][0]), 960, {later}, sounds, 0, 0);
        EXPECT_EQ(kept.size(), c.kept);
        EXPECT_EQ(beatsText(measure, 0), c.after);
    }
}

}
