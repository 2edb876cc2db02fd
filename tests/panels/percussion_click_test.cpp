// A drum pad played into the score: the note goes to the free string nearest the pad's string, or leaves the
// cursor tick from both voices when it sounds there, each as one undo step that undo takes back byte for byte;
// nothing happens on a pitched track, during playback or a load, and a commit that fails leaves everything as it
// was.
#include "panels/percussion_click.h"

#include "editing/edit_host_fixture.h"
#include "editing/entry_fixture.h"
#include "model/score.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::panels::PercussionClick;

// Turns a finished document into a drum track by its flag alone; strings and notes stay as they
// were built.
Json drums(Json document)
{
    return withTrack(std::move(document), "isPercussionTrack", true);
}

// One bar of a drum track with the beats of both voices.
Json drumBar(std::initializer_list<Json> first, std::initializer_list<Json> second = {})
{
    // Voice 1 is selected even when the second list is empty; the loop then adds no beats to it.
    ScoreBuilder builder;
    builder.bar();
    for (const Json& each : first)
        builder.beat(each);
    builder.voice(1);
    for (const Json& each : second)
        builder.beat(each);
    return drums(builder.take());
}

// One click and what it must leave behind. The voices are written as text: "4(5:38,6:36)" is a
// quarter with drum 38 on string 5 and 36 on string 6, and "r4" is a quarter rest.
struct ClickCase {
    const char* name;
    // A function and not a document, so each score is built when its case runs, inside that case's
    // trace.
    std::function<Json()> score;
    int beat;  // cursor beat of voice 1 in bar 1
    int note;
    int string;
    PercussionClick result;
    const char* first;   // voice 1 afterwards
    const char* second;  // voice 2 afterwards
    // The labels of the undo steps the click adds; an empty list means that the document must stay
    // unchanged.
    QStringList labels;
};

// A measure may hold a single voice, so the second one is read only after its presence is checked.
std::string secondVoice(const Json& measure)
{
    return measure["voices"].size() > 1 ? beatsText(measure, 1) : "";
}

TEST(PercussionClick, PadClicksEnterOrRemoveTheirNoteAtTheCursor)
{
    // A sounding drum is found by its number and not by the pad's string: the pad for string 2
    // still removes the 38 on string 5. A free string is chosen by distance: with 5 taken, 4 and 6
    // are both one away and 4 wins.
    const std::vector<ClickCase> cases = {
        {"AnEmptyBeatTakesTheSnareOnItsString", [] { return drums(barsOf({{quarter({})}})); }, 0, 38, 5,
         PercussionClick::Entered, "4(5:38)", "", {"Enter fret"}},
        {"ATakenStringSendsTheNoteToTheNearestFreeOneTheLowerNumberWinning",
         [] { return drums(barsOf({{quarter({note(5, 36)})}})); }, 0, 38, 5, PercussionClick::Entered,
         "4(4:38,5:36)", "", {"Enter fret"}},
        {"PastTheLastBeatTheNoteGoesIntoANewBeat", [] { return drums(barsOf({{quarter({note(6, 36)})}})); }, 1, 38,
         5, PercussionClick::Entered, "4(6:36) 4(5:38)", "", {"Enter fret"}},
        {"TheSnareLeavesBothVoicesAndTheKickStays",
         [] { return drumBar({quarter({note(5, 38), note(6, 36)})}, {quarter({note(3, 38)})}); }, 0, 38, 5,
         PercussionClick::Removed, "4(6:36)", "r4", {"Delete drum notes"}},
        {"TheOnlyNoteGoneLeavesARest", [] { return drums(barsOf({{quarter({note(5, 38)})}})); }, 0, 38, 2,
         PercussionClick::Removed, "r4", "", {"Delete drum notes"}},
        {"OnlyTheCursorTickLosesItsSnare",
         [] { return drums(barsOf({{quarter({note(5, 38)}), quarter({note(5, 38)})}})); }, 1, 38, 5,
         PercussionClick::Removed, "4(5:38) r4", "", {"Delete drum notes"}},
        {"ASnareOfTheOtherVoiceStartingLaterIsNotTouched",
         [] { return drumBar({beat(duration(2), {note(6, 36)})}, {quarter({}), quarter({note(5, 38)})}); }, 0, 38,
         5, PercussionClick::Entered, "2(5:38,6:36)", "r4 4(5:38)", {"Enter fret"}},
        {"EveryStringTakenRefusesQuietly",
         [] {
             // All six strings are taken and none holds 38, so the click finds nothing to remove
             // and no string to enter on.
             return drums(barsOf({{quarter({note(1, 49), note(2, 51), note(3, 42), note(4, 45), note(5, 40),
                                            note(6, 36)})}}));
         },
         0, 38, 5, PercussionClick::Refused, "4(1:49,2:51,3:42,4:45,5:40,6:36)", "", {}},
        {"APitchedTrackIgnoresThePads", [] { return barsOf({{quarter({note(5, 3)})}}); }, 0, 38, 5,
         PercussionClick::Ignored, "4(5:3)", "", {}},
    };
    for (const ClickCase& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingHost host(test.score());
        placeCursor(host, 0, test.beat, 1);
        // The range, the notation cursor and a pending digit are set beforehand, so the checks
        // below can tell a click that clears them from one that leaves them alone.
        host.page().selectionActive = true;
        host.page().cursorInNotation = true;
        host.entry().pendingFretDigit = 4;
        // Taken before the click as the full text of the document, the measure for both a refused
        // click and an undo.
        const std::string before = host.score->document.dump();

        EXPECT_EQ(tesk::panels::clickPercussionNote(host, test.note, test.string), test.result);

        const Json& measure = host.score->document["song"]["tracks"][0]["measures"][0];
        EXPECT_EQ(beatsText(measure, 0), test.first);
        // An empty expectation means that the second voice is not compared in this case.
        if (*test.second != '\0') {
            EXPECT_EQ(secondVoice(measure), test.second);
        }
        EXPECT_EQ(undoLabels(host.stack), test.labels);
        // The overrides held for the one key only.
        EXPECT_EQ(host.entry().pitchOverride, -1);
        EXPECT_EQ(host.entry().preferredString, -1);
        // An ignored click returns before touching the page state, so the checks after this block,
        // which expect that state cleared, do not apply to it.
        if (test.result == PercussionClick::Ignored) {
            EXPECT_TRUE(host.page().selectionActive) << "an ignored click leaves the range alone";
            continue;
        }
        // A refused click gets here as well: it clears the range and the notation flag although it
        // enters nothing.
        EXPECT_FALSE(host.page().selectionActive);
        EXPECT_FALSE(host.page().cursorInNotation);
        EXPECT_EQ(host.pendingDigit, -1);
        // Only the refused case still has no labels at this point; it made no undo step, so there
        // is nothing to undo or redo.
        if (test.labels.isEmpty()) {
            EXPECT_EQ(host.score->document.dump(), before);
            continue;
        }
        // One step, which undo takes back to the same bytes and redo gives again.
        const std::string after = host.score->document.dump();
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), before);
        host.stack.redo();
        EXPECT_EQ(host.score->document.dump(), after);
        // Checked last, so it covers the score as the redo left it.
        expectConsistent(*host.score);
    }
}

// The first click takes 38 out of both voices, the second puts it back only in the cursor's voice,
// on the pad's string 5. The second voice keeps its rest, so two clicks are not the same as an
// undo; each adds a step of its own.
TEST(PercussionClick, ASecondClickEntersTheRemovedSnareAgain)
{
    RecordingHost host(drumBar({quarter({note(5, 38), note(6, 36)})}, {quarter({note(3, 38)})}));
    placeCursor(host, 0, 0, 1);
    // The second click depends on the state the first one leaves, so a wrong result stops the test
    // here.
    ASSERT_EQ(tesk::panels::clickPercussionNote(host, 38, 5), PercussionClick::Removed);
    ASSERT_EQ(tesk::panels::clickPercussionNote(host, 38, 5), PercussionClick::Entered);
    const Json& measure = host.score->document["song"]["tracks"][0]["measures"][0];
    EXPECT_EQ(beatsText(measure, 0), "4(5:38,6:36)");
    EXPECT_EQ(beatsText(measure, 1), "r4");
    EXPECT_EQ(undoLabels(host.stack), (QStringList{"Delete drum notes", "Enter fret"}));
}

TEST(PercussionClick, NothingChangesWhileTheScoreCannotBeEdited)
{
    struct Case {
        const char* name;
        // Puts the host into one state in which clicks must be ignored.
        std::function<void(RecordingHost&)> block;
    };
    const std::vector<Case> cases = {
        {"Playing", [](RecordingHost& host) { host.isPlaying = true; }},
        {"LoadingOrSaving", [](RecordingHost& host) { host.busy = true; }},
        {"PlaybackPositionShown", [](RecordingHost& host) { host.page().playbackTick = 960; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordingHost host(drums(barsOf({{quarter({note(5, 38)}), quarter({})}})));
        // Beat 0 holds the snare and beat 1 is empty, so both branches are tried: without the
        // block the click would remove on the first and enter on the second.
        for (const int beat : {0, 1}) {
            placeCursor(host, 0, beat, 1);
            // Applied after the cursor is placed, so placing it cannot lift the block.
            test.block(host);
            const std::string before = host.score->document.dump();
            EXPECT_EQ(tesk::panels::clickPercussionNote(host, 38, 5), PercussionClick::Ignored);
            EXPECT_EQ(host.score->document.dump(), before);
            EXPECT_TRUE(host.stack.entries.empty());
        }
    }
}

TEST(PercussionClick, ACommitThatFailsLeavesScoreHistoryAndRangeAsTheyWere)
{
    // A voice already holding the most beats a bar may hold: the beat the click would add is refused by the model.
    ScoreBuilder builder;
    // The beats have the indices 0 to 4095; the cursor at 4096 stands just past the last one,
    // where a click has to add a beat of its own.
    builder.bar().beats(4096, beat(duration(64), {note(6, 36)}));
    RecordingHost host(drums(builder.take()));
    placeCursor(host, 0, 4096, 1);
    host.page().selectionActive = true;
    const std::string before = host.score->document.dump();

    // Unlike a click that finds no free string, a failing commit is not turned into a result: the
    // exception reaches the caller.
    EXPECT_THROW(tesk::panels::clickPercussionNote(host, 38, 5), std::exception);

    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_TRUE(host.stack.entries.empty());
    // The range is still active, though a click that enters, removes or is refused clears it: a
    // failed commit must not cost the user the selection.
    EXPECT_TRUE(host.page().selectionActive);
    // The overrides set for this one entry must be reset on the way out of an exception too, or
    // the next typed note would take the pad's pitch and string.
    EXPECT_EQ(host.entry().pitchOverride, -1);
    EXPECT_EQ(host.entry().preferredString, -1);
}

}
