#include "editing/effects/quick_edits.h"

#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Bar 0: a chord (string 1 fret 5, string 2 fret 6), then string 1 fret 5 alone, then string 1 fret 7, then a
// quarter rest; voice 2 holds two halves. Bar 1: four quarters on string 3.
Json tieScore()
{
    const Json q = duration(4);
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(q, {note(1, 5), note(2, 6)}))
        .beat(beat(q, {note(1, 5)}))
        .beat(beat(q, {note(1, 7)}))
        .beat(rest(q));
    builder.voice(1).beats(2, beat(duration(2), {note(5, 3)}));
    builder.bar().beats(4, beat(q, {note(3, 2)}));
    return builder.document();
}

TEST(QuickEdits, TieBeatTiesTheEmptyStrings)
{
    EffectDesk desk(tieScore());
    desk.cursorTo(0, 1, 1);
    const std::string before = desk.bytes();
    tesk::editing::tieBeatCommand(desk.host, duration(4));
    const Json& notes = desk.beatAt(0, 1)["notes"];
    ASSERT_EQ(notes.size(), 2U);
    EXPECT_EQ(notes[1]["string"], 2);
    EXPECT_EQ(notes[1]["value"], 6);
    EXPECT_EQ(notes[1]["type"]["value"], 2);
    desk.expectOneUndoStep(before, "tie beat");
}

TEST(QuickEdits, TieNoteThatOnlyTiesKeepsTheLayout)
{
    EffectDesk desk(tieScore());
    desk.cursorTo(0, 1, 1);
    const std::string before = desk.bytes();
    desk.host.take();
    tesk::editing::tieNoteCommand(desk.host, duration(4));
    EXPECT_EQ(desk.noteAt(0, 1)["type"]["value"], 2);
    EXPECT_TRUE(desk.host.saw("title")) << "the window title follows the edit";
    desk.expectOneUndoStep(before, "tie note");
}

TEST(QuickEdits, NotesChangedBeyondTies)
{
    const Json measure = tieScore()["song"]["tracks"][0]["measures"][0];
    const auto changed = [&](const std::function<void(Json& beats)>& change, int beatIndex) {
        Json after = measure;
        change(after["voices"][0]["beats"]);
        return tesk::editing::notesChangedBeyondTies(measure, after, 0, beatIndex);
    };
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        int beat;
        bool expected;
    } const cases[] = {
        {"only the type", [](Json& b) { b[1]["notes"][0]["type"]["value"] = 2; }, 1, false},
        {"another fret", [](Json& b) { b[2]["notes"][0]["value"] = 5; }, 2, true},
        {"a note added", [](Json& b) { b[1]["notes"].push_back(tieNoteOn(2, 6)); }, 1, true},
        {"a beat added", [](Json& b) { b.push_back(rest(duration(4))); }, 4, true},
        {"a cursor after the last beat", [](Json&) {}, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(changed(c.change, c.beat), c.expected) << c.name;
}

TEST(QuickEdits, CopyBeatToTheEnd)
{
    EffectDesk desk(tieScore());
    desk.cursorTo(1, 2, 3);
    const std::string before = desk.bytes();
    tesk::editing::copyBeatToEndCommand(desk.host);
    const Json& beats = desk.document()["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"];
    ASSERT_EQ(beats.size(), 5U);
    EXPECT_EQ(beats[4]["notes"], beats[2]["notes"]);
    desk.expectOneUndoStep(before, "copy beat");
}

TEST(QuickEdits, VoiceSwitchKeepsTheTick)
{
    EffectDesk desk(tieScore());
    desk.cursorTo(0, 2, 1);
    desk.select(0, 0, 0, 960);
    tesk::editing::switchVoice(desk.host, 1);
    ScorePage& page = desk.host.page();
    EXPECT_EQ(page.cursorVoice, 1);
    EXPECT_EQ(page.cursorBeat, 1) << "the half holding the third quarter";
    EXPECT_FALSE(page.selectionActive);

    // Voice 2 of bar 1 is empty: the cursor stands after its end and remembers the tick.
    desk.cursorTo(1, 3, 1);
    const std::int64_t tick = page.cursorTick();
    tesk::editing::switchVoice(desk.host, 1);
    EXPECT_EQ(page.cursorBeat, 0);
    EXPECT_EQ(page.rememberedTick, tick);
    EXPECT_EQ(page.cursorTick(), tick);
}

TEST(QuickEdits, SelectAllReachesTheEndOfAnOverfullLastBar)
{
    ScoreBuilder builder;
    builder.bar().beats(4, beat(duration(4), {note(1, 1)}));
    builder.bar().beats(5, beat(duration(4), {note(1, 2)}));
    EffectDesk desk(builder.document());
    desk.cursorTo(0, 1, 1);
    ASSERT_TRUE(tesk::editing::selectAll(desk.host));
    const ScorePage& page = desk.host.page();
    EXPECT_TRUE(page.selectionActive);
    EXPECT_TRUE(page.wholeBarSelection);
    EXPECT_EQ(page.selectionAnchor, (SelectionPoint{0, 960}));
    EXPECT_EQ(page.selectionEnd, (SelectionPoint{1, 960 + 3840 + 5 * 960 - 1}));
    EXPECT_EQ(page.cursorBeat, 1) << "the cursor stays";
}

}
