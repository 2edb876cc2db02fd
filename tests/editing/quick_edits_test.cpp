#include "editing/effects/quick_edits.h"

#include "effects_fixture.h"
#include "formats/gp/read_score.h"
#include "model/defaults.h"
#include "tests/common/corpus_folder.h"
#include "tests/view/same_layout.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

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

TEST(QuickEdits, TieBeatLeavesOutTiesThatWouldHoldNothingAndSaysWhy)
{
    // Bar 1 beat 3 (fret 7 on string 1): string 2's last note is the chord on beat 1, which ends before beat 3;
    // voice 1 has nothing else to tie.
    EffectDesk desk(tieScore());
    desk.cursorTo(0, 2, 1);
    const std::string before = desk.bytes();
    desk.host.take();
    tesk::editing::tieBeatCommand(desk.host, duration(4));
    EXPECT_EQ(desk.bytes(), before) << "no tie that holds nothing is written";
    EXPECT_EQ(desk.steps(), 0U);
    EXPECT_TRUE(desk.host.saw(
        "message Nothing to tie to on string 2: the note before it ends before this beat."));

    // A chord on strings 1, 3 and 4 ends a beat before beat 3: the reason is said once, of all three notes.
    ScoreBuilder spread;
    spread.bar()
        .beat(beat(duration(4), {note(1, 5), note(3, 5), note(4, 5)}))
        .beat(beat(duration(4), {note(2, 6)}))
        .beat(beat(duration(4), {note(2, 6)}))
        .beat(rest(duration(4)));
    EffectDesk apart(spread.document());
    apart.cursorTo(0, 2, 2);
    apart.host.take();
    tesk::editing::tieBeatCommand(apart.host, duration(4));
    EXPECT_EQ(apart.steps(), 0U);
    EXPECT_TRUE(apart.host.saw("message Nothing to tie to on strings 1, 3 and 4: their notes end before this beat."));

    // With beat 2 a rest, Tie Beat there ties both notes of beat 1's chord on: both hold, nothing is left out.
    ScoreBuilder chord;
    chord.bar()
        .beat(beat(duration(4), {note(1, 5), note(2, 6)}))
        .beat(rest(duration(4)))
        .beat(beat(duration(4), {note(1, 7)}))
        .beat(rest(duration(4)));
    EffectDesk held(chord.document());
    held.cursorTo(0, 1, 1);
    held.host.take();
    tesk::editing::tieBeatCommand(held.host, duration(4));
    const Json& notes = held.beatAt(0, 1)["notes"];
    ASSERT_EQ(notes.size(), 2U);
    EXPECT_EQ(notes[0]["type"]["value"], 2);
    EXPECT_EQ(notes[1]["type"]["value"], 2);
    EXPECT_EQ(held.steps(), 1U);
    const std::vector<std::string> journal = held.host.take();
    EXPECT_TRUE(std::none_of(journal.begin(), journal.end(),
                             [](const std::string& entry) { return entry.rfind("message ", 0) == 0; }))
        << "nothing was left out";
}

TEST(QuickEdits, TieNoteTiesTheCursorNoteToTheOneBeforeIt)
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

TEST(QuickEdits, TieNoteWhereTheTieWouldHoldNothingSaysWhyAndChangesNothing)
{
    // On the tie score: string 2's last note is the chord on beat 1, which ends before beat 3; bar 2's first beat
    // comes after bar 1's closing rest; bar 2's second quarter, fret 2 on string 3, picks its own grace note.
    Json document = tieScore();
    document["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"][1]["notes"][0]["effect"]["grace"] =
        tesk::editing::defaults().at("GraceEffect");
    struct Case {
        const char* name;
        int bar, beat, string;
        std::string message;
    } const cases[] = {
        {"the note before ends a beat earlier", 0, 2, 2,
         "message Nothing to tie to: the note before it ends before this beat."},
        {"a rest comes first", 1, 0, 3,
         "message Nothing to tie to: a rest, a dead note or the start comes before it."},
        {"a grace note of its own", 1, 1, 3,
         "message Nothing to tie to: its grace note picks it again."},
        {"after the last beat, past the rest", 0, 4, 1,
         "message Nothing to tie to: a rest, a dead note or the start comes before it."},
    };
    for (const Case& c : cases) {
        EffectDesk desk(document);
        desk.cursorTo(c.bar, c.beat, c.string);
        const std::string before = desk.bytes();
        desk.host.take();
        tesk::editing::tieNoteCommand(desk.host, duration(4));
        EXPECT_EQ(desk.bytes(), before) << c.name;
        EXPECT_EQ(desk.steps(), 0U) << c.name << ": no undo step";
        EXPECT_TRUE(desk.host.saw(c.message)) << c.name;
        EXPECT_EQ(desk.host.page().cursorBeat, c.beat) << c.name << ": the cursor stays";
    }
}

// What a tie holds on is what it sounds: a harmonic of the note's own is an attack no held note takes on, so Tie
// Note leaves it off and says so (canon.gp5 bar 203: the pinch-harmonic 14 after a palm-muted open B becomes the open
// B held on); a grace note of the note's fret is its attack, which the tie then holds on, one attack in all.
TEST(QuickEdits, TieNoteTakesOffAHarmonicTheHeldNoteCannotTakeOnAndHoldsAGraceOfItsFret)
{
    const QString path = corpusFolder() + "/gp5/canon.gp5";
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString();
    EffectDesk canon(tesk::gp::readFile(path));
    canon.cursorTo(202, 0, 2);
    ASSERT_EQ(canon.noteAt(202, 0)["effect"]["harmonic"]["type"], 4) << "the pinch harmonic, as the file has it";
    const std::string before = canon.bytes();
    canon.host.take();
    tesk::editing::tieNoteCommand(canon.host, duration(4));
    const Json& tied = canon.noteAt(202, 0);
    EXPECT_EQ(tied["type"]["value"], 2);
    EXPECT_EQ(tied["value"], 0) << "the open string it holds on";
    EXPECT_TRUE(tied["effect"]["harmonic"].is_null());
    EXPECT_TRUE(canon.host.saw("message Tied without its pinch harmonic: a tie sounds as the note it holds."));
    canon.expectOneUndoStep(before, "tie note");

    // tieScore's bar 2 quarters on string 3, the second given a grace note at its own fret 2.
    Json document = tieScore();
    Json grace = tesk::editing::defaults().at("GraceEffect");
    grace["fret"] = 2;
    document["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"][1]["notes"][0]["effect"]["grace"] = grace;
    EffectDesk desk(document);
    desk.cursorTo(1, 1, 3);
    const std::string untied = desk.bytes();
    tesk::editing::tieNoteCommand(desk.host, duration(4));
    EXPECT_EQ(desk.noteAt(1, 1)["type"]["value"], 2);
    EXPECT_FALSE(desk.noteAt(1, 1)["effect"]["grace"].is_null()) << "its grace stays";
    desk.expectOneUndoStep(untied, "tie note");
}

TEST(QuickEdits, TieNoteItsUndoAndRedoLeaveThePageAsAFreshLayoutDrawsIt)
{
    struct Case {
        const char* name;
        const char* file;
        tesk::editing::Selection cursor; // track, bar, voice, beat, string; 0-based but the string
    } const cases[] = {
        {"faulty.gp track 2 bar 77: the tie after an artificial harmonic, under the texts Up and Whammy Down",
         "gp/faulty.gp", {1, 76, 0, 12, 2}},
        {"canon.gp5 bar 184: the tie that carries the first beat's vibrato on", "gp5/canon.gp5", {0, 183, 0, 1, 1}},
        {"canon.gp5 track 6 bar 221: the tie after a bar left short, its vibrato carried from the bar before",
         "gp5/canon.gp5", {5, 220, 0, 0, 2}},
        {"canon.gp5 bar 203: the pinch harmonic tied to the open string before it, its harmonic taken off",
         "gp5/canon.gp5", {0, 202, 0, 0, 2}},
    };
    // A fatal failure ends its own case only, so that every case reports.
    const auto check = [](const Case& c) {
        const QString path = corpusFolder() + "/" + c.file;
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString();
        EffectDesk desk(tesk::gp::readFile(path));
        ScorePage& page = desk.host.page();
        page.setCurrentTrack(c.cursor.track);
        desk.cursorTo(c.cursor.bar, c.cursor.beat, c.cursor.string, c.cursor.voice, c.cursor.track);
        page.relayout(false);
        const std::string before = desk.bytes();
        tesk::editing::tieNoteCommand(desk.host, duration(4));
        ASSERT_EQ(desk.steps(), 1U);
        ASSERT_NE(desk.bytes(), before);
        ASSERT_NO_FATAL_FAILURE(expectLaidOutAfresh(page, "tie note"));
        desk.host.stack.undo();
        ASSERT_EQ(desk.bytes(), before);
        ASSERT_NO_FATAL_FAILURE(expectLaidOutAfresh(page, "undo"));
        desk.host.stack.redo();
        ASSERT_NO_FATAL_FAILURE(expectLaidOutAfresh(page, "redo"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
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
