/*
 * Exercises the edits that work directly on a JSON score document, with no host, page or undo
 * stack: shifting lyrics lines, inserting and deleting bars, and removing or moving tracks. Small
 * builders make the input, an edit changes it in place, and small readers pull out one value per
 * line, bar or track for comparison. Where an edit throws, the document is compared with a copy to
 * show that it was left whole. Bar and track arguments count from 0, while the lyrics' bar numbers
 * and owning track are stored counting from 1.
 */
#include "editing/bar_structure.h"
#include "editing/lyrics_shift.h"

#include "common/error_text.h"
#include "model/score.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

// A song of `bars` headers with four lyrics lines starting on the given bars (1-based); the second line has no
// text.
Json lyricsSong(int bars, std::vector<int> starts, Json clipboard = nullptr)
{
    Json song = kind("Song");
    song["measureHeaders"] = Json::array();
    for (int bar = 0; bar < bars; ++bar)
        song["measureHeaders"].push_back(kind("MeasureHeader"));
    Json lines = Json::array();
    // The line at index 1 is the control: without text it keeps its number whatever happens to the
    // bars. In the first case below it stays at 1 while the line before it, with the same start,
    // goes to 2.
    for (std::size_t i = 0; i < starts.size(); ++i)
        lines.push_back({{"$type", "LyricLine"}, {"startingMeasure", starts[i]}, {"lyrics", i == 1 ? "" : "la la"}});
    song["lyrics"]["lines"] = std::move(lines);
    song["clipboard"] = std::move(clipboard);
    return song;
}

std::vector<int> lineStarts(const Json& song)
{
    std::vector<int> starts;
    for (const Json& line : song["lyrics"]["lines"])
        starts.push_back(line["startingMeasure"]);
    return starts;
}

TEST(ShiftLyricsLines, LinesWithTextStayOnTheirBars)
{
    struct Case {
        const char* name;
        // The headers are already inserted or removed when the lines are shifted, so this is the
        // new bar count, and it is the upper bound for clamping.
        int barsAfter;
        std::vector<int> starts;
        int bar;
        bool inserted;
        std::vector<int> expected;
    } const cases[] = {
        {"insert at 0 moves every line with text", 6, {1, 1, 3, 5}, 0, true, {2, 1, 4, 6}},
        {"insert after a line leaves it", 6, {1, 1, 3, 5}, 3, true, {1, 1, 3, 6}},
        {"removing bar 4 keeps a line on it, moves the one after", 5, {4, 5, 5, 2}, 3, false, {4, 5, 4, 2}},
        {"numbers past the bars are clamped", 3, {9, 9, 0, 2}, 5, false, {3, 9, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json song = lyricsSong(c.barsAfter, c.starts);
        // Inserting at index 3 makes a new bar 4, so a line on 3 stays and one on 5 goes to 6.
        // Removing index 3 takes bar 4 away: a line on 4 keeps its number and thereby lands on the
        // following bar, and 5 becomes 4. In a song of three bars, 9 ends at 3 and 0 at 1.
        tesk::editing::shiftLyricsLines(song, c.bar, c.inserted);
        EXPECT_EQ(lineStarts(song), c.expected);
        EXPECT_TRUE(song["clipboard"].is_null());
    }
}

TEST(ShiftLyricsLines, AClipboardRangeFollowsTheSameRules)
{
    // Removing bar 2 leaves the start at 2, now the following bar, and draws the stop from 4 to 3.
    // The insertion in front then moves both up by one, to 3 and 4, which still fits the four
    // headers.
    Json song = lyricsSong(4, {1, 1, 1, 1}, Json{{"startMeasure", 2}, {"stopMeasure", 4}});
    tesk::editing::shiftLyricsLines(song, 1, false);
    EXPECT_EQ(song["clipboard"]["startMeasure"], 2);
    EXPECT_EQ(song["clipboard"]["stopMeasure"], 3);
    tesk::editing::shiftLyricsLines(song, 0, true);
    EXPECT_EQ(song["clipboard"]["startMeasure"], 3);
    EXPECT_EQ(song["clipboard"]["stopMeasure"], 4);
}

// Three bars of 3/4, 5/8 and 7/8 with a key of 2 sharps in bar 2, a note in every bar; one more track.
Json threeBars()
{
    ScoreBuilder builder;
    builder.track();
    builder.bar(3, 4).beat(beat(duration(2, true), {note(1, 1)}));
    // The bars last 2880, 2400 and 3360 ticks, but this one and the next hold a single eighth
    // each. Later starts can therefore come out right only if they are computed from the time
    // signatures and not from the beats.
    builder.bar(5, 8).beat(beat(duration(8), {note(1, 2)}));
    // lastHeader gives the header of the newest bar, so these two values have to be set before the
    // third bar is added.
    builder.lastHeader()["keySignature"]["value"][0] = 2;
    builder.lastHeader()["tripletFeel"]["value"] = 1;
    builder.bar(7, 8).beat(beat(duration(8), {note(1, 3)}));
    Json document = builder.take();
    document["song"]["lyrics"]["lines"][0] = {{"$type", "LyricLine"}, {"startingMeasure", 2}, {"lyrics", "word"}};
    return document;
}

std::vector<int> numerators(const Json& document)
{
    std::vector<int> values;
    for (const Json& header : document["song"]["measureHeaders"])
        values.push_back(header["timeSignature"]["numerator"]);
    return values;
}

TEST(InsertBar, InsertsAnEmptyBarWithTheTemplatesSignaturesAndRestamps)
{
    Json document = threeBars();
    // The 5/8 bar is both the template and the bar pushed back. The new bar starts where it did,
    // at 3840, and it moves on by the new bar's 2400 ticks to 6240; its lyrics line follows from
    // bar 2 to bar 3.
    tesk::editing::insertBar(document, 1, 1, true);
    EXPECT_EQ(numerators(document), (std::vector<int>{3, 5, 5, 7}));
    const Json& header = document["song"]["measureHeaders"][1];
    EXPECT_EQ(header["keySignature"]["value"][0], 2);
    EXPECT_EQ(header["tripletFeel"]["value"], 1);
    EXPECT_EQ(header["number"], 2);
    EXPECT_EQ(header["start"], 960 + 2880);
    EXPECT_EQ(document["song"]["measureHeaders"][2]["start"], 960 + 2880 + 2400);
    for (const Json& track : document["song"]["tracks"]) {
        ASSERT_EQ(track["measures"].size(), 4u);
        EXPECT_TRUE(track["measures"][1]["voices"][0]["beats"].empty());
        EXPECT_EQ(track["measures"][2]["headerIndex"], 2);
    }
    EXPECT_EQ(document["song"]["lyrics"]["lines"][0]["startingMeasure"], 3);
    // Building a model from a copy shows that the edited document is still accepted, and leaves
    // the original for the next insertion.
    EXPECT_NO_THROW(tesk::Score{Json(document)});

    // A negative template takes the bar before the position.
    tesk::editing::insertBar(document, 4, -1, true);
    EXPECT_EQ(numerators(document), (std::vector<int>{3, 5, 5, 7, 7}));
}

TEST(InsertBar, InsideAnEndingTheBarJoinsItAndATieAcrossItIsStruckAgain)
{
    // A first ending over bars 2 and 3, the repeat closing on bar 3; bar 2 ends with fret 5 on string 3, which bar
    // 3 holds on.
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(1, 0)}));
    builder.bar().beat(beat(duration(1), {note(3, 5)}));
    builder.lastHeader()["repeatAlternative"] = 1;
    Json tie = note(3, 5);
    tie["type"]["value"] = 2;
    builder.bar().beat(beat(duration(1), {tie}));
    builder.lastHeader()["repeatAlternative"] = 1;
    builder.lastHeader()["repeatClose"] = 1;
    Json document = builder.take();

    // Position 2 lies between the ending's two bars, so the new bar takes its number, 1, but no
    // repeat close, which is -1. The close stays with the former bar 3, now at index 3, whose tie
    // follows an empty bar and turns from 2 to 1.
    tesk::editing::insertBar(document, 2, 1, true);
    const Json& headers = document["song"]["measureHeaders"];
    EXPECT_EQ(headers[2]["repeatAlternative"], 1);
    EXPECT_EQ(headers[2]["repeatClose"], -1);
    EXPECT_EQ(headers[3]["repeatClose"], 1);
    EXPECT_EQ(document["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"][0]["notes"][0]["type"]["value"], 1);

    // Before the ending's first bar the new bar stays outside it, and nothing it precedes was tied.
    tesk::editing::insertBar(document, 1, 0, true);
    EXPECT_EQ(document["song"]["measureHeaders"][1]["repeatAlternative"], 0);
    EXPECT_NO_THROW(tesk::Score{Json(document)});
}

TEST(InsertBar, RefusesPositionsOutsideTheScoreAndTheBarLimitWithTheDocumentUnchanged)
{
    struct Case {
        const char* name;
        int position;
        int templateBar;
        const char* message;
    } const cases[] = {
        {"negative position", -1, 0, "Cannot insert a bar at this position."},
        {"past the end", 4, 0, "Cannot insert a bar at this position."},
        {"template past the end", 1, 3, "Cannot insert a bar at this position."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = threeBars();
        const Json before = document;
        EXPECT_EQ(errorOf([&] { tesk::editing::insertBar(document, c.position, c.templateBar, true); }), c.message);
        EXPECT_EQ(document, before);
    }
    Json full = threeBars();
    // Position and template 0 are valid here, so the count alone causes the refusal. The headers
    // are null entries, which is enough because their contents play no part in it.
    full["song"]["measureHeaders"] = Json(std::vector<Json>(100000));
    const Json before = full;
    EXPECT_EQ(errorOf([&] { tesk::editing::insertBar(full, 0, 0, false); }), "Score bar limit reached.");
    EXPECT_EQ(full, before);
}

TEST(DeleteBar, RemovesTheBarEverywhereAndKeepsLyricsOnTheirBars)
{
    Json document = threeBars();
    tesk::editing::deleteBar(document, 0, true);
    EXPECT_EQ(numerators(document), (std::vector<int>{5, 7}));
    EXPECT_EQ(document["song"]["measureHeaders"][0]["start"], 960);
    EXPECT_EQ(document["song"]["tracks"][1]["measures"].size(), 2u);
    EXPECT_EQ(document["song"]["lyrics"]["lines"][0]["startingMeasure"], 1);
    EXPECT_NO_THROW(tesk::Score{Json(document)});

    for (const int bar : {-1, 2}) {
        Json copy = document;
        EXPECT_EQ(errorOf([&] { tesk::editing::deleteBar(copy, bar, true); }), "Cannot delete a bar at this position.");
        EXPECT_EQ(copy, document);
    }
    tesk::editing::deleteBar(document, 1, true);
    const Json last = document;
    EXPECT_EQ(errorOf([&] { tesk::editing::deleteBar(document, 0, true); }),
              "A score needs at least one bar. Use Clear to empty the last bar.");
    EXPECT_EQ(document, last);
}

TEST(DeleteBars, RemovesARunAsDeletingEachBarWouldAndRefusesEveryBar)
{
    Json run = threeBars();
    tesk::editing::deleteBars(run, 0, 1, true);
    EXPECT_EQ(numerators(run), (std::vector<int>{7}));
    EXPECT_EQ(run["song"]["measureHeaders"][0]["start"], 960);
    EXPECT_EQ(run["song"]["tracks"][0]["measures"].size(), 1u);
    EXPECT_EQ(run["song"]["lyrics"]["lines"][0]["startingMeasure"], 1) << "its bar went: the bar after the run";
    EXPECT_NO_THROW(tesk::Score{Json(run)});
    Json oneByOne = threeBars();
    tesk::editing::deleteBar(oneByOne, 0, true);
    // Index 0 again: after the first deletion the original second bar has moved down to it. The
    // whole documents are compared, so ticks, numbers and lyrics must agree as well as the bars
    // left.
    tesk::editing::deleteBar(oneByOne, 0, true);
    EXPECT_EQ(run, oneByOne);

    struct Case {
        const char* name;
        int first, last;
        const char* message;
    } const cases[] = {
        {"every bar", 0, 2, "A score needs at least one bar. Use Clear to empty the last bar."},
        {"past the end", 1, 3, "Cannot delete a bar at this position."},
        {"backwards", 2, 1, "Cannot delete a bar at this position."},
        {"before the first", -1, 0, "Cannot delete a bar at this position."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = threeBars();
        const Json before = document;
        EXPECT_EQ(errorOf([&] { tesk::editing::deleteBars(document, c.first, c.last, true); }), c.message);
        EXPECT_EQ(document, before);
    }
}

// Four tracks named A..D with the lyrics on track `owner` (1-based, 0 none).
Json fourTracks(int owner)
{
    ScoreBuilder builder;
    builder.track().track().track();
    builder.bar();
    Json document = builder.take();
    const char* names[] = {"A", "B", "C", "D"};
    for (std::size_t t = 0; t < 4; ++t) {
        document["song"]["tracks"][t]["name"] = names[t];
        document["song"]["tracks"][t]["number"] = t + 1;
    }
    document["song"]["lyrics"]["trackChoice"] = owner;
    return document;
}

std::string trackOrder(const Json& document)
{
    // Besides joining the names, this checks that the track numbers run 1, 2, 3 and so on in the
    // new order.
    std::string order;
    int number = 1;
    for (const Json& track : document["song"]["tracks"]) {
        order += track["name"].get<std::string>();
        EXPECT_EQ(track["number"], number++);
    }
    return order;
}

// The result is the index to make current, or nullopt when a track cannot move. After a removal it
// is the same index, now the next track, or the new last one: removing 3 of four gives 2. The
// lyrics owner follows its track, so lifting D over C takes it from 3 to 4, and it becomes 0 when
// its own track is removed.
TEST(TrackStructure, RemovingAndMovingTracksKeepsTheLyricsOwnerAndTheNumbers)
{
    struct Case {
        const char* name;
        int owner;
        int track;
        int change;  // 0 remove, -1 up, +1 down
        std::optional<int> current;
        const char* order;
        int ownerAfter;
    } const cases[] = {
        {"remove the lyrics track", 3, 2, 0, 2, "ABD", 0},
        {"remove a track before it", 3, 0, 0, 0, "BCD", 2},
        {"remove a track after it", 2, 3, 0, 2, "ABC", 2},
        {"remove the last track", 0, 3, 0, 2, "ABC", 0},
        {"move the lyrics track up", 2, 1, -1, 0, "BACD", 1},
        {"move a track over the lyrics track", 3, 3, -1, 2, "ABDC", 4},
        {"move down", 1, 0, 1, 1, "BACD", 2},
        {"the first track cannot go up", 1, 0, -1, std::nullopt, "ABCD", 1},
        {"the last track cannot go down", 1, 3, 1, std::nullopt, "ABCD", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = fourTracks(c.owner);
        const auto current = c.change == 0 ? tesk::editing::removeTrack(document, c.track)
                                           : tesk::editing::moveTrack(document, c.track, c.change < 0);
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(trackOrder(document), c.order);
        EXPECT_EQ(document["song"]["lyrics"]["trackChoice"], c.ownerAfter);
    }
    Json single = ScoreBuilder().bar().document();
    // The last remaining track cannot be removed; this is reported by nullopt, where deleting the
    // last bar throws.
    EXPECT_EQ(tesk::editing::removeTrack(single, 0), std::nullopt);
}

}
