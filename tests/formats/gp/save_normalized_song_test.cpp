#include "formats/gp/save_normalized_song.h"

#include "formats/gp/save_test_scores.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

Json slide(int value) { return {{"$enum", "SlideType"}, {"value", value}}; }

Json chordScore()
{
    SaveScoreBuilder builder;
    builder.bars(2).beat(0, 0, 0, {{1, 0}, {3, 2}, {5, 3}}).beat(0, 1, 1, {{2, 1}});
    builder.noteAt(0, 0, 0, 0, 1)["effect"]["slides"] = Json::array({slide(-1), slide(2)});
    return builder.build();
}

TEST(NormalizedSong, DropsTheVersionAndSortsNotesAndSlides)
{
    Json document = chordScore();
    Json& notes = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    std::swap(notes[0], notes[2]);
    notes[1]["effect"]["slides"] = Json::array({slide(2), slide(-1)});
    // Equal keys keep their order.
    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"].push_back(notes[0]);
    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"].back()["velocity"] = 11;

    const Json song = normalizedSong(document);
    EXPECT_FALSE(song.contains("versionTuple"));
    const Json& sorted = song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0]["string"], 1);
    EXPECT_EQ(sorted[1]["string"], 3);
    EXPECT_EQ(sorted[2]["string"], 5);
    EXPECT_EQ(sorted[2]["velocity"], 95);
    EXPECT_EQ(sorted[3]["velocity"], 11);
    EXPECT_EQ(sorted[1]["effect"]["slides"], Json::array({slide(-1), slide(2)}));
    EXPECT_TRUE(document["song"].contains("versionTuple")) << "the document itself is not changed";
}

struct ComparisonCase {
    const char* name;
    std::function<void(Json& song)> edit;
    bool same;
};

TEST(NormalizedSong, ComparisonAgreesWithEqualityOfNormalisedCopies)
{
    const auto beat = [](Json& song) -> Json& { return song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]; };
    const ComparisonCase cases[] = {
        {"unchanged", [](Json&) {}, true},
        {"version differs", [](Json& song) { song["versionTuple"] = Json::array({4, 0, 6}); }, true},
        {"version missing", [](Json& song) { song.erase("versionTuple"); }, true},
        {"notes reordered", [&](Json& song) { std::swap(beat(song)["notes"][0], beat(song)["notes"][2]); }, true},
        {"slides reordered",
         [&](Json& song) { beat(song)["notes"][1]["effect"]["slides"] = Json::array({slide(2), slide(-1)}); }, true},
        {"integer written as double", [&](Json& song) { beat(song)["notes"][0]["value"] = 0.0; }, true},
        {"fret changed", [&](Json& song) { beat(song)["notes"][0]["value"] = 4; }, false},
        {"note removed", [&](Json& song) { beat(song)["notes"].erase(1); }, false},
        {"slide removed", [&](Json& song) { beat(song)["notes"][1]["effect"]["slides"].erase(0); }, false},
        {"title changed", [](Json& song) { song["title"] = "Other"; }, false},
        {"member added to a beat", [&](Json& song) { beat(song)["extra"] = 1; }, false},
        {"member added to the song", [](Json& song) { song["extra"] = 1; }, false},
        {"notes null instead of empty",
         [](Json& song) { song["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"] = nullptr; }, false},
        {"tempo of a bar header", [](Json& song) { song["measureHeaders"][1]["repeatClose"] = 2; }, false},
        {"beat of the second voice",
         [](Json& song) { song["tracks"][0]["measures"][1]["voices"][1]["beats"][0]["notes"][0]["value"] = 9; }, false},
    };
    const Json original = chordScore();
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json edited = original;
        if (std::string(c.name) == "notes null instead of empty")
            edited["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"].push_back(editing::defaults().at("Beat"));
        Json reference = edited;
        c.edit(edited["song"]);
        EXPECT_EQ(sameNormalizedSong(reference["song"], edited["song"]), c.same);
        EXPECT_EQ(sameNormalizedSong(edited["song"], reference["song"]), c.same);
        EXPECT_EQ(normalizedSong(reference) == normalizedSong(edited), c.same);
    }
}

TEST(NormalizedSong, NormalisingInPlaceMatchesTheCopy)
{
    Json document = chordScore();
    Json& notes = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    std::swap(notes[0], notes[1]);
    Json song = document["song"];
    normalizeSong(song);
    EXPECT_EQ(song, normalizedSong(document));
}

TEST(NormalizedSong, MissingWalkMembersRaiseTheLibraryErrors)
{
    Json noSlides = chordScore();
    noSlides["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["effect"].erase("slides");
    EXPECT_THROW(normalizedSong(noSlides), Json::out_of_range);
    EXPECT_THROW(sameNormalizedSong(noSlides["song"], chordScore()["song"]), Json::out_of_range);
    EXPECT_THROW(sameNormalizedSong(chordScore()["song"], noSlides["song"]), Json::out_of_range);

    Json textString = chordScore();
    textString["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = "x";
    EXPECT_THROW(normalizedSong(textString), Json::type_error);
    EXPECT_THROW(sameNormalizedSong(textString["song"], chordScore()["song"]), Json::type_error);
}

}
}
