/*
 * Drives edits of one bar through a recording host and checks that the JSON document, the compiled
 * score records, the page's cursor and spacing cache, and the undo stack stay in step. An edit
 * enters either through commitSingleMeasure or as a measureEditCommand pushed on the stack; undo
 * and redo then replay it. The host's journal tells which views were refreshed and what was
 * auditioned. Refused edits must leave all of this state as it was.
 */
#include "editing/measure_commit.h"

#include "common/error_text.h"
#include "edit_host_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::Selection;

// A page whose spacing cache carries a mark in every bar: a bar spaced again loses it.
void markSpacing(ScorePage& page)
{
    // respacedBars looks for exactly this pair, so the two functions must change together.
    for (BarSpacing& bar : page.trackSpacing.bars)
        bar.dottedTuplets = {{-7, -7}};
}

// Lists the bars that no longer carry the mark. It is meaningful only after markSpacing, since a
// bar that was never marked counts as spaced again.
std::vector<int> respacedBars(const ScorePage& page)
{
    std::vector<int> bars;
    for (std::size_t b = 0; b < page.trackSpacing.bars.size(); ++b)
        if (page.trackSpacing.bars[b].dottedTuplets != std::vector<std::pair<int, int>>{{-7, -7}})
            bars.push_back(static_cast<int>(b));
    return bars;
}

// Takes the measure by value, so the caller's document stays untouched. The beat must exist in the
// first voice and have a note, because the fret goes into its first one.
Json withFret(Json measure, int beat, int fret)
{
    measure["voices"][0]["beats"][static_cast<std::size_t>(beat)]["notes"][0]["value"] = fret;
    return measure;
}

// Reads the compiled record rather than the JSON, so a test can tell whether both were updated.
int recordFret(const tesk::Score& score, int bar, int beat)
{
    return score.tracks[0].measures[static_cast<std::size_t>(bar)].beats[static_cast<std::size_t>(beat)].notes[0].fret;
}

TEST(CommitSingleMeasure, ReplacesOnlyThatBarAndKeepsThePagesOtherCaches)
{
    RecordingHost host(quarterScore(8));
    ScorePage& page = host.page();
    ASSERT_TRUE(page.layoutError.empty()) << page.layoutError;
    ASSERT_EQ(page.trackSpacing.bars.size(), 8u);
    // The cursor starts away from the edited beat, so both its move on commit and its return on
    // undo can be seen.
    page.cursorBar = 2;
    page.cursorBeat = 1;
    markSpacing(page);
    // If the commit rebuilt the track's measures in a new vector, this address would no longer
    // match.
    const tesk::Measure* firstRecord = host.score->tracks[0].measures.data();
    const Json before = host.score->document;

    Json edited = withFret(before["song"]["tracks"][0]["measures"][3], 2, 17);
    tesk::editing::commitSingleMeasure(host, QStringLiteral("Enter fret"), 0, 3, edited, Selection{0, 3, 0, 2, 1},
                                       true);
    EXPECT_EQ(respacedBars(page), std::vector<int>{3});
    EXPECT_EQ(host.score->tracks[0].measures.data(), firstRecord) << "the records stay in place";
    EXPECT_EQ(recordFret(*host.score, 3, 2), 17);
    EXPECT_EQ(host.score->document["song"]["tracks"][0]["measures"][3], edited);
    EXPECT_EQ(page.cursorBar, 3);
    EXPECT_EQ(page.cursorBeat, 2);
    EXPECT_EQ(host.stack.index, 1);
    EXPECT_TRUE(host.saw("cell 0 3"));
    EXPECT_TRUE(host.saw("views"));
    EXPECT_TRUE(host.saw("title"));
    EXPECT_TRUE(host.saw("focus"));
    // The tick is that of bar 3, beat 2: the score starts at 960, a bar of four quarters takes
    // 3840 and a quarter 960, which gives 960 + 11520 + 1920 = 14400.
    EXPECT_TRUE(host.saw("audition " + std::to_string(960 + 3 * 3840 + 2 * 960)));

    // The commit wiped the mark of bar 3, so the bars are marked again before undo is measured.
    markSpacing(page);
    host.stack.undo();
    EXPECT_EQ(respacedBars(page), std::vector<int>{3});
    EXPECT_EQ(host.score->document, before);
    EXPECT_EQ(recordFret(*host.score, 3, 2), 3);
    EXPECT_EQ(page.cursorBar, 2) << "undo restores the cursor of the moment of the commit";
    EXPECT_EQ(page.cursorBeat, 1);
    host.stack.redo();
    EXPECT_EQ(recordFret(*host.score, 3, 2), 17);
}

TEST(CommitSingleMeasure, AnUnchangedOrRefusedMeasureChangesNothing)
{
    RecordingHost host(quarterScore(4));
    ScorePage& page = host.page();
    page.cursorBar = 1;
    const Json before = host.score->document;
    // Empties the journal of what the setup wrote, so the checks below see the commit alone.
    host.take();

    tesk::editing::commitSingleMeasure(host, QStringLiteral("Enter fret"), 0, 2,
                                       before["song"]["tracks"][0]["measures"][2], Selection{0, 2, 0, 0, 1}, true);
    EXPECT_EQ(host.stack.entries.size(), 0u);
    EXPECT_TRUE(host.take().empty()) << "not even the focus moves";

    Json refused = before["song"]["tracks"][0]["measures"][2];
    refused["voices"][0]["beats"][0]["notes"][0]["string"] = 9;  // the track has six strings
    // The error has to surface before the first change: document, stack, cursor and journal are
    // all compared with their state before the call.
    EXPECT_EQ(errorOf([&] {
                  tesk::editing::commitSingleMeasure(host, QStringLiteral("Enter fret"), 0, 2, refused,
                                                     Selection{0, 2, 0, 0, 1}, true);
              }),
              "Score value out of bounds");
    EXPECT_EQ(host.score->document, before);
    EXPECT_EQ(host.stack.entries.size(), 0u);
    EXPECT_EQ(page.cursorBar, 1);
    EXPECT_TRUE(host.take().empty());
}

TEST(CommitSingleMeasure, TheLengthWarningIsHeldOnlyWhileTheCursorStaysInTheBar)
{
    struct Case {
        const char* name;
        Selection after;
        bool held;
    } const cases[] = {
        {"cursor in the edited bar", {0, 1, 0, 0, 1}, true},
        {"cursor moved to the next bar", {0, 2, 0, 0, 1}, false},
        {"cursor on another track", {1, 1, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host(quarterScore(4));
        Json shorter = host.score->document["song"]["tracks"][0]["measures"][1];
        // Three quarters remain in a bar of four, which sets durationMismatch in every case; only
        // the suppression depends on where the cursor goes.
        shorter["voices"][0]["beats"].erase(3);
        tesk::editing::commitSingleMeasure(host, QStringLiteral("Delete"), 0, 1, shorter, c.after, false);
        const tesk::Measure& record = host.score->tracks[0].measures[1];
        EXPECT_TRUE(record.durationMismatch);
        EXPECT_EQ(record.suppressMismatchWarning, c.held);
        EXPECT_FALSE(host.saw("audition 960"));
    }
}

TEST(CommitSingleMeasure, WithThePianoRollAsEditingViewTheBarIsOnlyMarkedForLayout)
{
    RecordingHost host(quarterScore(4));
    // With this flag the commit takes another path: bar 2 becomes invalid in the cache but keeps
    // its mark, because no spacing is computed for it.
    host.pianoRoll = true;
    ScorePage& page = host.page();
    markSpacing(page);
    tesk::editing::commitSingleMeasure(host, QStringLiteral("Piano roll"), 0, 2,
                                       withFret(host.score->document["song"]["tracks"][0]["measures"][2], 0, 11),
                                       Selection{0, 2, 0, 0, 1}, false);
    EXPECT_TRUE(host.saw("changed 0 2"));
    EXPECT_EQ(page.trackSpacing.valid[2], 0) << "stale, not laid out";
    EXPECT_TRUE(respacedBars(page).empty());
}

TEST(ApplyMeasure, ACommandInstallsBothStatesWithItsCursorFields)
{
    RecordingHost host(quarterScore(4));
    ScorePage& page = host.page();
    // Bar, beat and string all differ from what the command will set, so none of the later checks
    // can pass by accident.
    page.cursorBar = 0;
    page.cursorBeat = 3;
    page.cursorString = 4;
    host.scroll = 250;
    const Json before = host.score->document["song"]["tracks"][0]["measures"][1];
    Json after = before;
    // Erasing index 2 twice removes the last two beats, because the old beat 3 moves down to 2
    // after the first call.
    after["voices"][0]["beats"].erase(2);
    after["voices"][0]["beats"].erase(2);
    // The Before fields are installed by undo and the After fields by redo. beatAfter is 3
    // although only beats 0 and 1 remain, so the cursor has to be clamped to 2.
    tesk::editing::MeasureCursor fields;
    fields.voice = 0;
    fields.beatBefore = 3;
    fields.beatAfter = 3;
    fields.stringBefore = 2;
    fields.stringAfter = 5;
    // Pushing applies the command at once, so its after state is already in place for the checks
    // below.
    host.stack.push(tesk::editing::measureEditCommand(host, QStringLiteral("Rhythm"), 0, 1, before, after, fields,
                                                      true, true));
    EXPECT_EQ(page.cursorBar, 1);
    EXPECT_EQ(page.cursorBeat, 2) << "clamped to just after the last of the two beats left";
    EXPECT_EQ(page.cursorString, 5);
    EXPECT_EQ(host.scroll, 250) << "the scroll position survives";
    EXPECT_TRUE(host.saw("track 0"));
    EXPECT_TRUE(host.saw("duration"));
    EXPECT_TRUE(host.saw("rhythm"));
    EXPECT_TRUE(host.saw("status"));
    EXPECT_TRUE(host.score->tracks[0].measures[1].suppressMismatchWarning) << "held while the cursor stays";
    host.take();

    // During playback the undo must have the playback plan made again and must not sound the
    // edited beat.
    host.isPlaying = true;
    host.stack.undo();
    EXPECT_EQ(page.cursorBeat, 3);
    EXPECT_EQ(page.cursorString, 2);
    EXPECT_EQ(host.score->document["song"]["tracks"][0]["measures"][1], before);
    EXPECT_TRUE(host.saw("replan"));
    // rfind with position 0 matches only at the start of an entry, so this is a prefix test.
    for (const std::string& entry : host.journal)
        EXPECT_EQ(entry.rfind("audition", 0), std::string::npos) << "no audition while playing";
}

TEST(ApplyMeasure, AMeasureThatDoesNotCompileLeavesEverythingAsItWas)
{
    RecordingHost host(quarterScore(3));
    const Json document = host.score->document;
    Json before = document["song"]["tracks"][0]["measures"][1];
    Json after = before;
    after["voices"][0]["beats"][0]["notes"][0]["velocity"] = 500;
    host.page().cursorBar = 2;
    // Building and pushing the command both sit inside the lambda, so it does not matter which of
    // them reports the error.
    EXPECT_EQ(errorOf([&] {
                  host.stack.push(tesk::editing::measureEditCommand(host, QStringLiteral("Dynamic"), 0, 1, before,
                                                                    after, {}, false, true));
              }),
              "Score value out of bounds");
    EXPECT_EQ(host.score->document, document);
    EXPECT_EQ(host.stack.entries.size(), 0u);
    EXPECT_EQ(host.page().cursorBar, 2);
}

TEST(MacroScope, AnExceptionStillClosesTheGroupSoUndoWorks)
{
    RecordingHost host(quarterScore(3));
    const Json before = host.score->document;
    const Json measure = before["song"]["tracks"][0]["measures"][0];
    EXPECT_EQ(errorOf([&] {
                  // The scope's destructor runs while the exception unwinds, before errorOf
                  // returns. The one command already applied therefore ends up in a closed group
                  // that a single undo can revert.
                  MemoryUndoStack::MacroScope group(host.stack, QStringLiteral("Piano roll: effect"));
                  host.stack.push(tesk::editing::measureEditCommand(host, QStringLiteral("one"), 0, 0, measure,
                                                                    withFret(measure, 0, 20), {}, true, false));
                  throw std::runtime_error("a later step failed");
              }),
              "a later step failed");
    EXPECT_EQ(host.stack.openMacro, nullptr);
    ASSERT_EQ(host.stack.entries.size(), 1u);
    host.stack.undo();
    EXPECT_EQ(host.score->document, before);

    // Only the scope that opened the group may close it; otherwise edits made after a nested
    // helper returns would become separate undo steps.
    MemoryUndoStack::MacroScope outer(host.stack, QStringLiteral("outer"));
    {
        MemoryUndoStack::MacroScope inner(host.stack, QStringLiteral("inner"));
    }
    EXPECT_NE(host.stack.openMacro, nullptr) << "an inner scope leaves the outer group open";
}

}
