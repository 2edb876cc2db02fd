/*
 * Checks how an edited score document is compared with the live one and committed as an undoable
 * command. The comparison finds either no change, changes confined to existing measures, listed as
 * track and bar pairs from 0, or a change of the whole document. Commits run against a recording
 * host, whose score, undo stack and journal of calls the tests then read. Edits come as full
 * documents or as partial ones that carry some measures of a single track.
 */
#include "editing/document_commit.h"

#include "common/error_text.h"
#include "edit_host_fixture.h"

#include "editing/json_footprint.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::Selection;
using tesk::editing::TouchedMeasure;

// Works on its own copy, so the caller has to assign the result back. The measure's first beat
// must already have a note, which in these scores holds for the first track only.
Json withFret(Json measure, int fret)
{
    measure["voices"][0]["beats"][0]["notes"][0]["value"] = fret;
    return measure;
}

// Three tracks of 8 bars, the notes on the first track.
Json threeTracks()
{
    return quarterScore(8, 3);
}

// The touched set belongs to the measure form alone. As soon as anything outside the measures
// differs, or the number of measures changes, it stays empty, even if a measure changed too.
TEST(CompareDocument, OnlyChangesInsideExistingMeasuresTakeTheMeasureForm)
{
    const Json live = threeTracks();
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        bool measuresOnly;
        std::set<TouchedMeasure> touched;
    } const cases[] = {
        {"two measures of track 2",
         [](Json& d) {
             // Track index 1 is the second track. One edit is in voice 0 and the other in voice 1,
             // so a change in either voice must mark its bar.
             measureOf(d, 1, 4)["voices"][0]["beats"][0]["notes"].push_back(note(2, 2));
             measureOf(d, 1, 7)["voices"][1]["beats"].push_back(rest(duration(4)));
         },
         true,
         {{1, 4}, {1, 7}}},
        {"one more bar everywhere",
         [](Json& d) {
             // The header and every track grow together, so the bar counts still agree. It is the
             // added bar itself that rules out the measure form.
             d["song"]["measureHeaders"].push_back(d["song"]["measureHeaders"][0]);
             for (Json& track : d["song"]["tracks"])
                 track["measures"].push_back(track["measures"][0]);
         },
         false,
         {}},
        {"a measure removed from one track", [](Json& d) { d["song"]["tracks"][2]["measures"].erase(7); }, false, {}},
        {"the song title", [](Json& d) { d["song"]["title"] = "Another"; }, false, {}},
        {"a measure and the tempo", [](Json& d) {
             // This fret alone would give the touched pair 0, 0. With the tempo changed as well,
             // the set is expected empty.
             measureOf(d, 0, 0)["voices"][0]["beats"][0]["notes"][0]["value"] = 9;
             d["song"]["tempo"] = 99;
         },
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json edited = live;
        c.edit(edited);
        const auto change = tesk::editing::compareDocument(live, 8, edited);
        EXPECT_FALSE(change.unchanged);
        EXPECT_EQ(change.measuresOnly, c.measuresOnly);
        EXPECT_EQ(change.touched, c.touched);
    }
    EXPECT_TRUE(tesk::editing::compareDocument(live, 8, live).unchanged);
}

// A partial document is matched to the score by position: the place in its track list names the
// track, the place in the measure list names the bar.
TEST(CompareDocument, APartialDocumentMustNameOneTrackAndItsBars)
{
    const Json live = threeTracks();
    Json edited = live;
    Json one = tesk::editing::localMeasuresPatch(2, {{3, measureOf(edited, 2, 3)}});
    EXPECT_TRUE(tesk::editing::compareDocument(live, 8, one).unchanged);

    measureOf(edited, 2, 3)["voices"][0]["beats"][0] = beat(duration(1), {note(1, 4)});
    // Bars 3 and 5 are both named but only bar 3 differs, so the touched set must hold the pair 2,
    // 3 and not 2, 5.
    one = tesk::editing::localMeasuresPatch(2, {{3, measureOf(edited, 2, 3)}, {5, measureOf(edited, 2, 5)}});
    const auto change = tesk::editing::compareDocument(live, 8, one);
    EXPECT_TRUE(change.measuresOnly);
    EXPECT_EQ(change.touched, (std::set<TouchedMeasure>{{2, 3}}));

    Json twoTracks = one;
    // Filling in a second track makes the document ambiguous about which track it edits. The next
    // two go one past the end: bar 8 where the last is 7, and track 3 where the last is 2.
    twoTracks["song"]["tracks"][0] = {{"measures", Json::array({measureOf(edited, 0, 0)})}};
    Json pastTheEnd = tesk::editing::localMeasuresPatch(2, {{8, measureOf(edited, 2, 3)}});
    Json noTrack = tesk::editing::localMeasuresPatch(3, {{0, measureOf(edited, 2, 3)}});
    for (const Json* refused : {&twoTracks, &pastTheEnd, &noTrack})
        EXPECT_EQ(errorOf([&] { tesk::editing::compareDocument(live, 8, *refused); }),
                  "The edited bars do not fit the score.");
}

// The selection names track 0 and bar 1, while the patch edits track 2, bar 5. The edit must
// follow the patch and the cursor must follow the selection.
TEST(CommitDocument, APartialDocumentChangesItsOwnTrackWhereverTheCursorIs)
{
    RecordingHost host(threeTracks());
    const Json before = host.score->document;
    Json edited = measureOf(host.score->document, 2, 5);
    Json whole = beat(duration(1), {note(3, 7)});
    // The new beat takes over the start of the beat it replaces, so it keeps its place in the bar.
    whole["start"] = edited["voices"][0]["beats"][0]["start"];
    edited["voices"][0]["beats"][0] = whole;
    tesk::editing::commitDocument(host, QStringLiteral("Paste"), tesk::editing::localMeasuresPatch(2, {{5, edited}}),
                                  Selection{0, 1, 0, 0, 1});
    Json expected = before;
    measureOf(expected, 2, 5) = edited;
    EXPECT_EQ(host.score->document, expected);
    // The score keeps a parsed form beside its document, and both have to change on commit and go
    // back on undo.
    EXPECT_EQ(host.score->tracks[2].measures[5].beats[0].notes.size(), 1u);
    EXPECT_TRUE(host.saw("cell 2 5"));
    EXPECT_FALSE(host.saw("install 0 1")) << "the measure form builds no new score";
    EXPECT_EQ(host.page().cursorBar, 1);
    host.stack.undo();
    EXPECT_EQ(host.score->document, before);
    EXPECT_TRUE(host.score->tracks[2].measures[5].beats[0].notes.empty());
}

// The selection runs backwards, from bar 4 to bar 2, and must still give bars 2 to 4. Bars and
// tracks left out are null, so that those present keep their index: with bar 4 as the last, the
// measure list has five entries and entry 1 is null.
TEST(CommitDocument, AWorkingCopyOfTheSelectedBarsCarriesOnlyThoseMeasures)
{
    RecordingHost host(threeTracks());
    ScorePage& page = host.page();
    page.setCurrentTrack(1);
    page.selectionActive = true;
    page.selectionAnchor = {4, 0};
    page.selectionEnd = {2, 0};
    Json copy = tesk::editing::trackWorkingCopy(*host.score, page);
    const Json& track = copy["song"]["tracks"][1];
    EXPECT_TRUE(copy["song"]["tracks"][0].is_null());
    EXPECT_EQ(track["measures"].size(), 5u);
    EXPECT_TRUE(track["measures"][1].is_null());
    EXPECT_EQ(track["measures"][3], measureOf(host.score->document, 1, 3));
    EXPECT_EQ(track["name"], host.score->document["song"]["tracks"][1]["name"]);

    tesk::editing::commitDocument(host, QStringLiteral("Nothing"), copy, Selection{1, 2, 0, 0, 1});
    EXPECT_EQ(host.stack.entries.size(), 0u) << "a working copy equal to the score records nothing";
    copy["song"]["tracks"][1]["name"] = "Renamed";
    tesk::editing::commitDocument(host, QStringLiteral("Nothing"), copy, Selection{1, 2, 0, 0, 1});
    EXPECT_EQ(host.stack.entries.size(), 0u) << "members other than measures are never written back";
}

// A new title and a removed middle track cannot be expressed as measures, so the score object is
// replaced instead of changed in place.
TEST(CommitDocument, AStructuralChangeKeepsTwoPatchesAndRebuildsTheScoreOnUndoAndRedo)
{
    RecordingHost host(threeTracks());
    // Kept as text because comparing JSON values treats 1 and 1.0 as equal, while their dumps
    // differ.
    const std::string before = host.score->document.dump();
    Json edited = host.score->document;
    edited["song"]["title"] = "Retitled";
    edited["song"]["tracks"].erase(1);
    const auto first = host.score;
    tesk::editing::commitDocument(host, QStringLiteral("Delete track"), edited, Selection{1, 3, 0, 0, 1});
    EXPECT_NE(host.score, first);
    EXPECT_EQ(host.score->tracks.size(), 2u);
    EXPECT_EQ(host.score->title, "Retitled");
    EXPECT_TRUE(host.saw("install 1 3"));
    const std::string redone = host.score->document.dump();

    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_EQ(host.score->tracks.size(), 3u);
    host.stack.redo();
    EXPECT_EQ(host.score->document.dump(), redone);
    const auto& command = static_cast<const ScoreEditCommand&>(*host.stack.entries.back().command);
    EXPECT_LT(command.cost, tesk::jsonFootprint(host.score->document)) << "the patches, not the documents";
}

// With 7 measures on the last track against 8 on the others, the edit is no measure change and has
// to go through building a whole score, which throws. The document and the undo stack must be as
// they were before.
TEST(CommitDocument, ADocumentTheScoreRefusesChangesNothing)
{
    RecordingHost host(threeTracks());
    const Json before = host.score->document;
    Json edited = before;
    edited["song"]["tracks"][2]["measures"].erase(7);
    EXPECT_EQ(errorOf([&] {
                  tesk::editing::commitDocument(host, QStringLiteral("Broken"), edited, Selection{0, 0, 0, 0, 1});
              }),
              "Inconsistent bar count");
    EXPECT_EQ(host.score->document, before);
    EXPECT_EQ(host.stack.entries.size(), 0u);
}

TEST(CommitDocument, InThePianoRollTheMeasureFormLaysNothingOutAndPlaysNothing)
{
    RecordingHost host(threeTracks());
    host.pianoRoll = true;
    Json edited = host.score->document;
    measureOf(edited, 0, 2) = withFret(measureOf(edited, 0, 2), 13);
    // Empties the journal, so that the entries checked below come from the commit alone.
    host.take();
    tesk::editing::commitDocument(host, QStringLiteral("Piano roll"), edited, Selection{0, 2, 0, 0, 1});
    const auto journal = host.take();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "changed 0 2"), journal.end());
    // Searching backwards from position 0 can match only at the start, so this tests for entries
    // that begin with the word.
    for (const std::string& entry : journal)
        EXPECT_EQ(entry.rfind("audition", 0), std::string::npos);
    // The edited bar's spacing is left marked as not valid, not worked out again.
    EXPECT_EQ(host.page().trackSpacing.valid[2], 0);
}

}
