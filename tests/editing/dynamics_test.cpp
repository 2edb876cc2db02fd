// Dynamics as note velocities: at the cursor note, or the whole cursor beat with apply-to-chord, or over a range
// (every note of both voices with a whole-bar range), each one "Note dynamic" step; the level becomes the velocity
// of the notes entered next; a level name that is not one of the eight changes nothing at all.
#include "entry_fixture.h"

#include "editing/document_access.h"
#include "editing/dynamics.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Keeps the order of the notes array, so a chord can be compared position by position with an
// expected list.
std::vector<int> velocities(const Json& beat)
{
    std::vector<int> found;
    for (const Json& note : beat["notes"])
        found.push_back(note["velocity"].get<int>());
    return found;
}

// One beat with a chord on strings 1, 2 and 3. The tests below count on its notes starting at
// velocity 95, so a note still at 95 is one the command left alone.
Json chordBar()
{
    return barsOf({{quarter({note(1, 0), note(2, 1), note(3, 0)})}});
}

TEST(Dynamics, TheCursorNoteOrWithApplyToChordTheWholeBeat)
{
    for (const bool toChord : {false, true}) {
        RecordingHost host(chordBar());
        host.toChord = toChord;
        // String 2 is the middle note of the chord, so without apply-to-chord only index 1 may
        // change: 95, 79, 95.
        placeCursor(host, 0, 0, 2);
        const std::string original = host.score->document.dump();
        tesk::editing::dynamicCommand(host, QStringLiteral("Dynamic_mf"));
        const Json& beat = measureOf(host.score->document, 0, 0)["voices"][0]["beats"][0];
        EXPECT_EQ(velocities(beat), toChord ? (std::vector<int>{79, 79, 79}) : (std::vector<int>{95, 79, 95}))
            << "apply to chord " << toChord;
        EXPECT_EQ(undoLabels(host.stack), QStringList{"Note dynamic"});
        EXPECT_EQ(host.entry().entryVelocity, 79);
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), original);
        EXPECT_EQ(host.page().cursorString, 2) << "undo leaves the cursor where it is";
    }
}

TEST(Dynamics, OverAWholeBarRangeEveryNoteOfBothVoicesTakesTheLevel)
{
    ScoreBuilder builder;
    // Type value 3 makes this a dead note. It sits in the range to show that its velocity is
    // written like that of an ordinary note.
    Json deadNote = note(2, 3);
    deadNote["type"]["value"] = 3;
    builder.bar().beat(quarter({note(1, 5), deadNote})).beat(rest(duration(2, true)));
    builder.voice(1).beat(beat(duration(1), {note(4, 2)}));
    builder.bar().beat(beat(duration(1), {tied(1, 5)}));
    builder.bar().beat(beat(duration(1), {note(1, 9)}));
    RecordingHost host(builder.take());
    placeCursor(host, 0, 0);
    ScorePage& page = host.page();
    // The ticks lie one 4/4 bar of 3840 apart, filled by a quarter (960) and a dotted half (2880).
    // The end is only the start of bar 1; the whole-bar flag below brings in the rest of both bars
    // and the second voice.
    page.selectionAnchor = {0, 960};
    page.selectionEnd = {1, 4800};
    page.selectionActive = true;
    page.wholeBarSelection = true;
    tesk::editing::dynamicCommand(host, QStringLiteral("Dynamic_fff"));
    Json& document = host.score->document;
    EXPECT_EQ(velocities(measureOf(document, 0, 0)["voices"][0]["beats"][0]), (std::vector<int>{127, 127}));
    EXPECT_EQ(velocities(measureOf(document, 0, 0)["voices"][1]["beats"][0]), std::vector<int>{127});
    EXPECT_EQ(velocities(measureOf(document, 0, 1)["voices"][0]["beats"][0]), std::vector<int>{127});
    EXPECT_EQ(velocities(measureOf(document, 0, 2)["voices"][0]["beats"][0]), std::vector<int>{95}) << "outside";
    EXPECT_EQ(undoLabels(host.stack), QStringList{"Note dynamic"});
    EXPECT_TRUE(page.selectionActive);
}

TEST(Dynamics, EveryLevelIsSixteenStepsFromFifteen)
{
    // The names must stay in rising order, because the index is the level in the formula below: mf
    // at 4 gives 15 + 64 = 79, fff at 7 gives 15 + 112 = 127.
    const char* names[] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
    for (int level = 0; level < 8; ++level) {
        RecordingHost host(chordBar());
        placeCursor(host, 0, 0, 1);
        tesk::editing::dynamicCommand(host, QStringLiteral("Dynamic_") + QLatin1String(names[level]));
        EXPECT_EQ(measureOf(host.score->document, 0, 0)["voices"][0]["beats"][0]["notes"][0]["velocity"],
                  15 + 16 * level)
            << names[level];
    }
}

TEST(Dynamics, UnknownNamesChangeNothingAndNoNoteStillSetsTheEntryVelocity)
{
    RecordingHost host(chordBar());
    placeCursor(host, 0, 0, 1);
    // Wrong case, an empty level, a misspelling, and an id that shares the prefix but names no
    // level.
    for (const char* id : {"Dynamic_MF", "Dynamic_", "Dynamic_mff", "Dynamic_ApplyToChord"})
        tesk::editing::dynamicCommand(host, QLatin1String(id));
    EXPECT_EQ(host.entry().entryVelocity, 95);
    EXPECT_TRUE(host.stack.entries.empty());

    placeCursor(host, 0, 1, 1);  // after the last beat
    tesk::editing::dynamicCommand(host, QStringLiteral("Dynamic_pp"));
    EXPECT_TRUE(host.stack.entries.empty());
    // pp is level 1, so 15 + 16 = 31, stored even though there was no note to change and no undo
    // step was made.
    EXPECT_EQ(host.entry().entryVelocity, 31);
    // The notes typed next take it.
    host.entry().pendingFretDigit = -1;
    // The key has to create beat 1, since the cursor stands past the last one, and the new note
    // must carry 31 instead of the earlier 95.
    tesk::editing::editSelection(host, Qt::Key_5, Qt::NoModifier);
    EXPECT_EQ(measureOf(host.score->document, 0, 0)["voices"][0]["beats"][1]["notes"][0]["velocity"], 31);
}

}
