// Bars taken out and put in as one undo step that moves them in place: the live score is kept and changed, not
// built again, and undo and redo give the document back byte for byte, even where the bars after the run do not
// hold the ticks stamping writes.
#include "editing/bar_run_commit.h"
#include "editing/bar_structure.h"

#include "edit_host_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace tesk::testing;
using tesk::Json;

std::vector<int> startsOfBars(const tesk::Score& score)
{
    std::vector<int> starts;
    for (const Json& header : score.document["song"]["measureHeaders"])
        starts.push_back(header["start"]);
    return starts;
}

std::vector<int> openingFrets(const tesk::Score& score)
{
    std::vector<int> frets;
    for (const tesk::Measure& measure : score.tracks[0].measures)
        frets.push_back(measure.beats.at(0).notes.at(0).fret);
    return frets;
}

// Four 4/4 bars playing frets 0, 1, 2 and 3, a line of lyrics starting on bar 3; bar 2 deleted.
TEST(CommitBarRun, ADeletedBarLeavesInPlaceWithItsLyricsLineFollowingAndUndoAndRedoMoveItBackAndOut)
{
    Json document = quarterScore(4);
    document["song"]["lyrics"]["lines"][0] = {{"$type", "LyricLine"}, {"startingMeasure", 3}, {"lyrics", "Hey"}};
    RecordingHost host(std::move(document));
    const std::shared_ptr<tesk::Score> live = host.score;
    ScorePage& page = host.page();
    page.cursorBar = 1;
    page.cursorBeat = 2;
    const std::string before = host.score->document.dump();

    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    EXPECT_EQ(host.score, live) << "the live score is changed in place";
    ASSERT_EQ(host.score->barCount, 3);
    EXPECT_EQ(startsOfBars(*host.score), (std::vector<int>{960, 4800, 8640}));
    EXPECT_EQ(openingFrets(*host.score), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(host.score->document["song"]["lyrics"]["lines"][0]["startingMeasure"], 2);
    EXPECT_TRUE(host.saw("columns 1 -"));
    EXPECT_EQ(page.cursorBar, 1);
    EXPECT_EQ(page.cursorBeat, 0);
    expectConsistent(*host.score);
    const std::string deleted = host.score->document.dump();

    host.stack.undo();
    EXPECT_EQ(host.score, live);
    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_EQ(openingFrets(*host.score), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(host.saw("columns 1 +"));
    EXPECT_EQ(page.cursorBar, 1);
    EXPECT_EQ(page.cursorBeat, 2);
    expectConsistent(*host.score);

    host.stack.redo();
    EXPECT_EQ(host.score->document.dump(), deleted);
    expectConsistent(*host.score);
}

// Bar 4 starts a tick later than bar 3 ends, as no stamping writes it: deleting bar 2 moves it up, and undo gives
// that start back as it was, not as stamping would write it.
TEST(CommitBarRun, BarsAfterTheRunThatStampingWouldMoveComeBackAsTheyWere)
{
    Json document = quarterScore(4);
    Json& last = document["song"]["measureHeaders"][3];
    last["start"] = last["start"].get<int>() + 1;
    for (Json& track : document["song"]["tracks"])
        for (Json& voice : track["measures"][3]["voices"])
            for (Json& beat : voice["beats"])
                beat["start"] = beat["start"].get<int>() + 1;
    RecordingHost host(std::move(document));
    host.page().cursorBar = 1;
    const std::string before = host.score->document.dump();
    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    ASSERT_EQ(host.score->barCount, 3);
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
    host.stack.redo();
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
}

// Whole bars 2 and 3 of a four-bar score of quarters selected, as Control+Shift+arrows leave them.
void selectBarsTwoAndThree(ScorePage& page)
{
    page.selectionAnchor = page.selectionOrigin = SelectionPoint{1, 4800};
    page.selectionEnd = SelectionPoint{2, 12479};
    page.selectionActive = page.wholeBarSelection = page.keyboardSelection = true;
}

// Bars 2 and 3 selected again before the edit, its undo and its redo: each of them turns the selection off where
// bars moved or a bar's header changed, since the selected bars are no longer the ones the user chose, and leaves it
// where only notes inside the bars changed, as an edit of the measures does, which also plays the bar at the cursor.
TEST(CommitBarRun, EachApplyTurnsTheSelectionOffWhereBarsMovedOrAHeaderChangedAndKeepsItOverNotesChanged)
{
    struct Case {
        const char* name;
        std::function<void(RecordingHost&)> edit;
        bool kept;
    };
    const auto commitEdited = [](const std::function<void(Json&)>& change) {
        return [change](RecordingHost& host) {
            Json document = host.score->document;
            change(document);
            tesk::editing::commitBarRun(host, QStringLiteral("Edit"), std::move(document),
                                        tesk::editing::BarRun{0, 0, 0}, tesk::editing::pageCursor(host.page()));
        };
    };
    const Case cases[] = {
        {"bar 2 deleted", [](RecordingHost& host) { tesk::editing::barCommand(host, QStringLiteral("Bar_Delete")); },
         false},
        {"a repeat opened on bar 3",
         commitEdited([](Json& document) { document["song"]["measureHeaders"][2]["isRepeatOpen"] = true; }), false},
        {"a fret changed in bar 3", commitEdited([](Json& document) {
             document["song"]["tracks"][0]["measures"][2]["voices"][0]["beats"][0]["notes"][0]["value"] = 7;
         }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host(quarterScore(4));
        const std::shared_ptr<tesk::Score> live = host.score;
        ScorePage& page = host.page();
        page.cursorBar = 1;
        selectBarsTwoAndThree(page);
        c.edit(host);
        ASSERT_EQ(host.stack.index, 1);
        EXPECT_EQ(host.score, live) << "moved in place, not installed";
        const auto auditioned = [&host] {
            const bool played = std::any_of(host.journal.begin(), host.journal.end(),
                                            [](const std::string& entry) { return entry.starts_with("audition "); });
            host.journal.clear();
            return played;
        };
        EXPECT_EQ(page.selectionActive, c.kept) << "after the edit";
        EXPECT_EQ(auditioned(), c.kept) << "after the edit";
        selectBarsTwoAndThree(page);
        host.stack.undo();
        EXPECT_EQ(page.selectionActive, c.kept) << "after its undo";
        EXPECT_EQ(auditioned(), c.kept) << "after its undo";
        selectBarsTwoAndThree(page);
        host.stack.redo();
        EXPECT_EQ(page.selectionActive, c.kept) << "after its redo";
        EXPECT_EQ(auditioned(), c.kept) << "after its redo";
    }
}

}
