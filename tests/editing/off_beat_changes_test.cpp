#include "editing/off_beat_changes.h"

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
using tesk::editing::OffBeatPlacement;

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

TEST(OffBeatChanges, EachIsNamedWithItsPlaceInTheBar)
{
    const Json document = importedTempos();
    const auto changes = tesk::editing::offBeatChanges(document);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].tick, 960 + 2880);
    EXPECT_EQ(changes[0].tempo, 70);
    EXPECT_FALSE(changes[0].later);
    EXPECT_EQ(changes[1].tick, 960 + 3360);
    EXPECT_EQ(changes[1].tempo, 60);
    EXPECT_TRUE(changes[1].later);
    EXPECT_EQ(tesk::editing::offBeatChangesQuestion(document, changes).toStdString(),
              "This score holds 2 tempo changes between beats, and a .gp5 file holds a change only where a beat "
              "starts:\n"
              "- tempo 70 at bar 1, beat 4, in the beat of track 1 (Lead) that starts on beat 1\n"
              "- tempo 60 at bar 1, an eighth after beat 4, in the beat of track 1 (Lead) that starts on beat 1\n\n"
              "Give each a beat of its own at its time, the beat it falls in cut there into rests or tied notes where "
              "they play as it does, or move each to the start of the beat it falls in? A further change inside one beat "
              "gets a beat of its own either way, where one can start there. Cancel does not save.");
}

TEST(OffBeatChanges, EachGetsABeatOfItsOwnOrMovesToItsBeatWithoutDroppingAny)
{
    struct Case {
        const char* name;
        OffBeatPlacement how;
        std::vector<std::string> beats;
    } const cases[] = {
        {"own beats: the rest is cut on beat 4 and on its and", OffBeatPlacement::OwnBeats, {"r2.", "r8=70", "r8=60"}},
        {"onto beats: 70 comes at the bar's start, 60 keeps its time", OffBeatPlacement::OntoBeats,
         {"r2.=70", "r8", "r8=60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = importedTempos();
        EXPECT_EQ(tesk::editing::placeOffBeatChanges(document, c.how), 0);
        EXPECT_EQ(beatsWithTempos(document), c.beats);
        EXPECT_TRUE(tesk::editing::offBeatChanges(document).empty());
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

// A few ticks after a beat's start no written length can end: the change of a beat's own then moves onto its beat
// whichever placement is asked, while a further tempo there stays inside the beat it falls in, for the save to
// name.
TEST(OffBeatChanges, OneNoBeatCanStartAtMovesOntoItsBeatOrStays)
{
    Json document = importedTempos();
    Json& change = measureOf(document, 0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"];
    change["_gpifOffset"] = 10;
    const auto changes = tesk::editing::offBeatChanges(document);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[0].ownBeat);
    EXPECT_TRUE(changes[1].ownBeat);
    EXPECT_TRUE(tesk::editing::offBeatChangesQuestion(document, changes)
                    .contains("- tempo 70 at bar 1, 1/96 of a quarter after beat 1, in the beat of track 1 (Lead) that "
                              "starts on beat 1 (no beat a .gp5 file can write starts there without changing how a "
                              "note sounds: it moves to its beat)\n"));
    for (const OffBeatPlacement how : {OffBeatPlacement::OwnBeats, OffBeatPlacement::OntoBeats}) {
        Json placed = document;
        EXPECT_EQ(tesk::editing::placeOffBeatChanges(placed, how), 0);
        EXPECT_EQ(beatsWithTempos(placed), (std::vector<std::string>{"r2.=70", "r8", "r8=60"}));
    }

    // The 70 gets its beat; the 60 ten ticks later keeps its time inside that beat.
    change["_gpifOffset"] = 2880;
    change["_gpifLaterTempos"][0]["_gpifOffset"] = 2890;
    EXPECT_EQ(tesk::editing::placeOffBeatChanges(document, OffBeatPlacement::OwnBeats), 1);
    EXPECT_EQ(beatsWithTempos(document), (std::vector<std::string>{"r2.", "r4=70 (between beats)"}));
    const auto left = tesk::editing::offBeatChanges(document);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].tick, 960 + 2890);
    EXPECT_EQ(left[0].tempo, 60);
}

// A staccato half note on beat 1, which no cut keeps as it plays, whose beat sets the volume, keeps a tempo 60 a
// removed track handed on, heard on beat 2: the save moves it to the beat's start beside the volume with either
// placement, and says so beforehand. Where the beat's own change already sets a tempo, the 60 stays inside the beat
// for the save to name.
TEST(OffBeatChanges, AFurtherChangeMovesToItsBeatsStartWhereThatBeatChangesNothingOfItsKind)
{
    const struct {
        const char* name;
        const char* own;  // what the beat's own change sets
        bool moves;
        std::vector<std::string> beats;
    } cases[] = {
        {"beside a volume", "volume", true, {"2(1:5)=60", "r2"}},
        {"beside a tempo", "tempo", false, {"2(1:5)=70 (between beats)", "r2"}},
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

            const auto changes = tesk::editing::offBeatChanges(document);
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_FALSE(changes[0].ownBeat);
            EXPECT_EQ(changes[0].movesToItsBeat, c.moves);
            EXPECT_TRUE(tesk::editing::offBeatChangesQuestion(document, changes)
                            .contains(QStringLiteral("- tempo 60 at bar 1, beat 2, in the beat of track 1 (Lead) that "
                                                     "starts on beat 1 (no beat a .gp5 file can write starts there "
                                                     "without changing how a note sounds: %1)\n")
                                          .arg(c.moves ? "it moves to its beat" : "the save names it")));
            EXPECT_EQ(tesk::editing::placeOffBeatChanges(document, how), c.moves ? 0 : 1);
            EXPECT_EQ(beatsWithTempos(document), c.beats);
            const Json& placed = measureOf(document, 0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"];
            EXPECT_EQ(placed[c.own]["value"], std::string(c.own) == "tempo" ? 70 : 10);
            EXPECT_EQ(placed.contains("_handedOnBy"), false);
            EXPECT_EQ(tesk::editing::offBeatChanges(document).empty(), c.moves);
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
