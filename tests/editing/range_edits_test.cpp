// The keyboard range: Shift+arrows grow and shrink it by beats, Control+Shift+arrows by bars, and over it "X" and
// "O" follow the all-or-mixed rule and Backspace or Delete removes the selected beats, each as one undo step.
#include "entry_fixture.h"

#include "editing/document_access.h"
#include "editing/range_edits.h"
#include "editing/rhythm_commands.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Two 4/4 bars of four quarters each, frets 1 to 8 on string 1; bar 1 starts at tick 960, bar 2 at 4800.
Json eightQuarters()
{
    // A quarter is 960 ticks, so the beats of bar 1 start at 960, 1920, 2880 and 3840, and its
    // last tick is 4799. Bar 2 ends at 8639 in the same way.
    return barsOf({{quarter({note(1, 1)}), quarter({note(1, 2)}), quarter({note(1, 3)}), quarter({note(1, 4)})},
                   {quarter({note(1, 5)}), quarter({note(1, 6)}), quarter({note(1, 7)}), quarter({note(1, 8)})}});
}

// One key press as editSelection receives it; a case plays its presses in order on the same host.
struct Stretch {
    int key;
    Qt::KeyboardModifiers modifiers;
};

// The cursor's starting place and the keys, then the page state expected after the last key. Bars
// and beats are 0-based. The anchor is the side where the range began and the end is the side that
// follows the cursor, so the end may lie before the anchor.
struct StretchCase {
    const char* name;
    int bar;
    int beat;
    std::vector<Stretch> keys;
    SelectionPoint anchor;
    SelectionPoint end;
    bool wholeBar;
    int cursorBar;
    int cursorBeat;
};

constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers controlShift = Qt::ShiftModifier | Qt::ControlModifier;

class KeyboardRange : public ::testing::TestWithParam<StretchCase> {};

TEST_P(KeyboardRange, RunsFromTheOriginToTheCursor)
{
    const StretchCase& c = GetParam();
    RecordingHost host(eightQuarters());
    placeCursor(host, c.bar, c.beat);
    // State carries over from key to key: the first press only selects the beat or bar under the
    // cursor, and the later ones move the cursor and stretch the range.
    for (const Stretch& stretch : c.keys)
        tesk::editing::editSelection(host, stretch.key, stretch.modifiers);
    const ScorePage& page = host.page();
    EXPECT_TRUE(page.selectionActive);
    EXPECT_EQ(page.selectionAnchor.bar, c.anchor.bar);
    EXPECT_EQ(page.selectionAnchor.tick, c.anchor.tick);
    EXPECT_EQ(page.selectionEnd.bar, c.end.bar);
    EXPECT_EQ(page.selectionEnd.tick, c.end.tick);
    EXPECT_EQ(page.wholeBarSelection, c.wholeBar);
    EXPECT_EQ(page.cursorBar, c.cursorBar);
    EXPECT_EQ(page.cursorBeat, c.cursorBeat);
    // Selecting is not an edit, so nothing may reach the undo stack.
    EXPECT_TRUE(host.stack.entries.empty());
}

// A beat range stores the start tick of its first and last beat; a bar range stores a bar's first
// tick and a bar's last tick. When beats turn at 2880, the anchor stays there and the end goes on
// to 1920. When bars turn, the anchor changes edge: from bar 2 leftwards it sits on 8639, the far
// end of that bar, so that both bars stay fully covered.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardRange,
    ::testing::Values(
        StretchCase{"TheFirstShiftRightSelectsTheCursorBeat", 0, 1, {{Qt::Key_Right, shift}}, {0, 1920}, {0, 1920},
                  false, 0, 1},
        StretchCase{"ASecondTakesTheNextBeat", 0, 1, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, {0, 1920},
                  {0, 2880}, false, 0, 2},
        StretchCase{"ItCrossesIntoTheNextBar", 0, 3, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, {0, 3840},
                  {1, 4800}, false, 1, 0},
        StretchCase{"BackPastTheOriginTheRangeTurns", 0, 2,
                  {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}},
                  {0, 2880}, {0, 1920}, false, 0, 1},
        StretchCase{"PastTheLastBeatOfTheScoreNothingMoves", 1, 3, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
                  {1, 7680}, {1, 7680}, false, 1, 3},
        StretchCase{"ControlShiftSelectsTheWholeBar", 0, 2, {{Qt::Key_Right, controlShift}}, {0, 960}, {0, 4799}, true,
                  0, 2},
        StretchCase{"AndThenTheNextBar", 0, 2, {{Qt::Key_Right, controlShift}, {Qt::Key_Right, controlShift}}, {0, 960},
                  {1, 8639}, true, 1, 0},
        StretchCase{"BarsBackPastTheOriginTurnToo", 1, 0, {{Qt::Key_Left, controlShift}, {Qt::Key_Left, controlShift}},
                  {1, 8639}, {0, 960}, true, 0, 0},
        StretchCase{"InTheFirstBarControlShiftLeftChangesNothing", 0, 1,
                  {{Qt::Key_Left, controlShift}, {Qt::Key_Left, controlShift}}, {0, 960}, {0, 4799}, true, 0, 1},
        StretchCase{"SwitchingFromBeatsToBarsStartsANewRange", 0, 1,
                  {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, controlShift}}, {0, 960},
                  {0, 4799}, true, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardRange, ARightWithoutShiftClearsItAndMoves)
{
    // The Shift press selects beat 1 and leaves the cursor on it, so the plain Right that follows
    // moves on by one beat to index 1.
    RecordingHost host(eightQuarters());
    placeCursor(host, 0, 0);
    tesk::editing::editSelection(host, Qt::Key_Right, shift);
    tesk::editing::editSelection(host, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(host.page().selectionActive);
    // The keyboard flag has to go along with the range, or a later Shift press could take up the
    // old origin again.
    EXPECT_FALSE(host.page().keyboardSelection);
    EXPECT_EQ(host.page().cursorBeat, 1);
}

// A range set as the mouse or the keys would leave it.
void selectRange(RecordingHost& host, SelectionPoint anchor, SelectionPoint end, bool wholeBar)
{
    // Only these four fields are set; keyboardSelection and selectionOrigin stay as the host made
    // them.
    ScorePage& page = host.page();
    page.selectionAnchor = anchor;
    page.selectionEnd = end;
    page.selectionActive = true;
    page.wholeBarSelection = wholeBar;
}

Json deadOn(int string, int fret)
{
    Json result = note(string, fret);
    // Type value 3 is the dead note, which beatsText writes as an "x" before the fret.
    result["type"]["value"] = 3;
    return result;
}

// The velocity is a parameter so that a test can tell a ghost note left as it was from one that
// was made softer.
Json ghostOn(int string, int fret, int velocity = 95)
{
    Json result = note(string, fret);
    result["effect"]["ghostNote"] = true;
    result["velocity"] = velocity;
    return result;
}

// Sets one of the two accent flags, never both, so that each can be seen to lower the velocity by
// its own amount.
Json accented(int string, int fret, bool heavy)
{
    Json result = note(string, fret);
    result["effect"][heavy ? "heavyAccentuatedNote" : "accentuatedNote"] = true;
    return result;
}

// The score is a function, so each case builds its document when it runs. No labels means that no
// undo step is expected.
struct ToggleCase {
    const char* name;
    std::function<Json()> score;
    int key;
    bool wholeBar;
    // Beats are separated by spaces: "4(1:x2,2:x2)" is a quarter with dead notes at fret 2 on
    // strings 1 and 2. Parentheses round a fret mark a ghost note, "t" marks a tie, and "r4" is a
    // quarter rest.
    const char* voice0;  // afterwards
    const char* voice1;
    QStringList labels;
};

// The range runs over beats 2 and 3 of bar 1 (ticks 1920 to 2880).
class RangeToggles : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(RangeToggles, FollowTheAllOrMixedRule)
{
    const ToggleCase& c = GetParam();
    RecordingHost host(c.score());
    // Kept as text so that the undo at the end can be checked against every value in the document,
    // not only those beatsText shows.
    const std::string original = host.score->document.dump();
    placeCursor(host, 0, 1);
    // The end is the start tick of beat 3, and that beat still belongs to the range. With wholeBar
    // set, the same ticks stand for all of bar 1.
    selectRange(host, {0, 1920}, {0, 2880}, c.wholeBar);
    tesk::editing::editSelection(host, c.key, Qt::NoModifier);
    const Json& measure = measureOf(host.score->document, 0, 0);
    EXPECT_EQ(beatsText(measure, 0), c.voice0);
    EXPECT_EQ(beatsText(measure, 1), c.voice1);
    EXPECT_EQ(undoLabels(host.stack), c.labels);
    EXPECT_TRUE(host.page().selectionActive) << "the range stays";
    expectConsistent(*host.score);
    // Where nothing was recorded the loop does not run, and the comparison below then proves that
    // the key left the document untouched.
    while (host.stack.index > 0)
        host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), original);
}

// Beat 2 has one dead and one plain note, which makes the range mixed. The second half note of
// voice 2 starts at 2880, inside the range, so the bar also shows that a beat range leaves the
// other voice alone.
Json mixedBar()
{
    ScoreBuilder builder;
    builder.bar()
        .beat(quarter({note(1, 1)}))
        .beat(quarter({deadOn(1, 2), note(2, 2)}))
        .beat(quarter({deadOn(1, 3)}))
        .beat(quarter({note(1, 4)}));
    builder.voice(1).beat(beat(duration(2), {note(4, 9)})).beat(beat(duration(2), {note(4, 7)}));
    return builder.take();
}

// Each note within the range is dead, the chord included, so "X" has to turn them back to normal.
// The rests around them must stay rests.
Json deadBar()
{
    return barsOf({{quarter({}), quarter({deadOn(1, 2), deadOn(2, 2)}), quarter({deadOn(1, 3)}), quarter({})}});
}

// All notes in the range are ghosts, so "O" takes the flag away.
Json ghostBar()
{
    return barsOf({{quarter({}), quarter({ghostOn(1, 2, 40)}), quarter({ghostOn(1, 3, 50)}), quarter({})}});
}

// One ghost note among two accented ones is a mixed range, so "O" makes ghosts of the others and
// must not take the flag from the one that has it.
Json accentBar()
{
    return barsOf({{quarter({}), quarter({accented(1, 2, false), ghostOn(2, 2)}), quarter({accented(1, 3, true)}),
                    quarter({})}});
}

// One note without the mark is enough for the key to set it on all; only when every note has it
// does the key take it away. The mixed bar runs twice with the same ticks: as a beat range it
// changes beats 2 and 3 of voice 1, as a bar range all beats of both voices.
INSTANTIATE_TEST_SUITE_P(
    Keys, RangeToggles,
    ::testing::Values(
        ToggleCase{"XOnAMixedRangeMakesEveryNoteDead", mixedBar, Qt::Key_X, false,
                   "4(1:1) 4(1:x2,2:x2) 4(1:x3) 4(1:4)", "2(4:9) 2(4:7)", {"Dead notes"}},
        ToggleCase{"XOnAnAllDeadRangeMakesThemNormal", deadBar, Qt::Key_X, false, "r4 4(1:2,2:2) 4(1:3) r4", "",
                   {"Dead notes"}},
        ToggleCase{"AWholeBarRangeReachesBothVoices", mixedBar, Qt::Key_X, true,
                   "4(1:x1) 4(1:x2,2:x2) 4(1:x3) 4(1:x4)", "2(4:x9) 2(4:x7)", {"Dead notes"}},
        ToggleCase{"OOnAnAllGhostRangeTakesTheFlagAway", ghostBar, Qt::Key_O, false, "r4 4(1:2) 4(1:3) r4", "",
                   {"Ghost notes"}},
        ToggleCase{"OOnAMixedRangeMakesEveryNoteAGhost", accentBar, Qt::Key_O, false,
                   "r4 4(1:(2),2:(2)) 4(1:(3)) r4", "", {"Ghost notes"}},
        ToggleCase{"ARangeWithoutNotesRecordsNothing", [] { return barsOf({{quarter({}), quarter({}), quarter({})}}); },
                   Qt::Key_X, false, "r4 r4 r4", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeToggles, GhostNotesPlaySofterForTheirAccentsAndLoseThem)
{
    RecordingHost host(accentBar());
    placeCursor(host, 0, 1);
    selectRange(host, {0, 1920}, {0, 2880}, false);
    tesk::editing::editSelection(host, Qt::Key_O, Qt::NoModifier);
    const Json& beats = measureOf(host.score->document, 0, 0)["voices"][0]["beats"];
    // The accented note ends at 79 and the heavily accented one at 63, a further 16 lower, while
    // the note that already was a ghost keeps its 95.
    EXPECT_EQ(beats[1]["notes"][0]["velocity"], 79);
    EXPECT_EQ(beats[1]["notes"][1]["velocity"], 95) << "already a ghost note, without accent";
    EXPECT_EQ(beats[2]["notes"][0]["velocity"], 63);
    // The accent flags must be cleared with the same key press, as the lower velocity stands in
    // their place.
    EXPECT_FALSE(beats[1]["notes"][0]["effect"]["accentuatedNote"].get<bool>());
    EXPECT_FALSE(beats[2]["notes"][0]["effect"]["heavyAccentuatedNote"].get<bool>());
}

TEST(RangeDelete, RemovesTheSelectedBeatsRepairsTiesAndClearsTheRange)
{
    // The tie on beat 3 holds the note on beat 2, which is about to go. Voice 2 has a tie of its
    // own, to show that the repair does not touch ties whose note remains.
    ScoreBuilder builder;
    builder.bar().beat(quarter({note(1, 1)})).beat(quarter({note(1, 2)})).beat(quarter({tied(1, 2)})).beat(quarter({}));
    builder.voice(1).beat(beat(duration(2), {note(2, 4)})).beat(beat(duration(2), {tied(2, 4)}));
    RecordingHost host(builder.take());
    const std::string original = host.score->document.dump();
    placeCursor(host, 0, 1);
    // Anchor and end on the same tick select exactly one beat.
    selectRange(host, {0, 1920}, {0, 1920}, false);
    tesk::editing::editSelection(host, Qt::Key_Backspace, Qt::NoModifier);
    const Json& measure = measureOf(host.score->document, 0, 0);
    EXPECT_EQ(beatsText(measure, 0), "4(1:1) 4(1:2) r4") << "the tie whose note went is a plain note now";
    EXPECT_EQ(beatsText(measure, 1), "2(2:4) 2(2:t4)") << "the other voice keeps its beats and its tie";
    EXPECT_EQ(undoLabels(host.stack), QStringList{"Delete selected beats"});
    EXPECT_FALSE(host.page().selectionActive);
    // The index is unchanged, but the beats behind the deleted one moved up, so index 1 is now the
    // former beat 3.
    EXPECT_EQ(host.page().cursorBeat, 1) << "on the beat that followed the deleted one";
    expectConsistent(*host.score);
    // A single undo has to bring back both the deleted beat and the tie that was made plain.
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), original);
}

TEST(RangeDelete, AWholeBarRangeEmptiesBothVoicesAndTheBeatDeleteCommandTakesTheSameRoad)
{
    RecordingHost host(mixedBar());
    // The command's own text differs from the label expected below, so the label shows that the
    // range's delete ran and not the one for a single beat.
    host.actionTexts.insert(QStringLiteral("Beat_Delete"), QStringLiteral("Delete Beat"));
    placeCursor(host, 0, 0);
    selectRange(host, {0, 960}, {0, 4799}, true);
    tesk::editing::rhythmCommand(host, QStringLiteral("Beat_Delete"));
    // An empty text means that the voice has no beats left at all; a rest would read as "r4".
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "");
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 1), "");
    EXPECT_EQ(undoLabels(host.stack), QStringList{"Delete selected beats"});
    expectConsistent(*host.score);
}

}
