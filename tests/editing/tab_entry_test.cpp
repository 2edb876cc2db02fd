// Keyboard tab entry through the commits: key sequences on small scores give the expected voice and undo steps,
// cursor keys walk over beats, strings and bars (adding rests and bars), a pitch finds its string, and a key that
// fails leaves score, history and cursor as they were.
#include "entry_fixture.h"

#include "editing/document_access.h"
#include "model/score.h"
#include "tests/model/score_builder.h"
#include "view/beep.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tesk::testing;
using tesk::Json;

// One key sequence with the voice and the undo labels it must leave. The score is a function, so
// each test gets a document of its own and no edit reaches another case.
struct EntryCase {
    const char* name;
    std::function<Json()> score;
    // Counts from 0 and may be one past the last beat, the append position: in
    // BackspaceAtTheAppendPositionDoesNothing the bar holds one beat and the cursor stands on beat
    // 1.
    int beat;    // the cursor beat in bar 1, string 1
    std::vector<Stroke> keys;
    // Written as beatsText gives it: "4(1:12)" is a quarter with fret 12 on string 1, "r4" a
    // quarter rest, "x7" a dead note at fret 7, "8." a dotted eighth and "4/3:2" a quarter in a
    // triplet. Commas part the notes of a chord.
    const char* voice;  // bar 1, voice 1, afterwards
    // The labels of the undo steps left at the end, oldest first. An empty list means the keys
    // must leave no step at all, also where a digit was entered before the number was refused.
    QStringList labels;
};

// The table is a local static built on the first call, so the suite instantiated below gets it
// complete whatever the order in which the file's globals are set up.
const std::vector<EntryCase>& entryCases()
{
    // A number grows digit by digit. 1 then 2 gives 12 in one step, but a 3 after it makes 123,
    // and fret 7 comes back with no step left. After 6 and 4 (64, refused) a 3 is simply fret 3.
    // On drums two digits are the limit, so 3, 6, 2 gives 36 and then a separate 2. The strokes at
    // 899 and 900 pin both sides of the time window: the first still joins, the second no longer
    // does.
    static const std::vector<EntryCase> cases{
        {"TwoDigitsWithinTheWindowMakeOneFretInOneStep", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_1}, {Qt::Key_2, 899}}, "4(1:12)", {"Enter fret"}},
        {"ASecondDigitAfterTheWindowIsAFretOfItsOwn", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_1}, {Qt::Key_2, 900}}, "4(1:2)", {"Enter fret", "Enter fret"}},
        {"AThirdDigitMakesANumberNoFretHasAndTheWholeNumberGoes", [] { return barsOf({{quarter({note(1, 7)})}}); }, 0,
         {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_3}}, "4(1:7)", {}},
        {"PastTheLastFretTheNumberIsRefusedWhole", [] { return barsOf({{quarter({note(1, 7)})}}); }, 0,
         {{Qt::Key_2}, {Qt::Key_5}}, "4(1:7)", {}},
        {"TheLastFretOfALongerNeckIsAFret", [] { return withTrack(barsOf({{}}), "fretCount", 29); }, 0,
         {{Qt::Key_2}, {Qt::Key_9}}, "4(1:29)", {"Enter fret"}},
        {"ADigitAfterARefusedNumberStartsAfresh", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_6}, {Qt::Key_4}, {Qt::Key_3}}, "4(1:3)", {"Enter fret"}},
        // A fret under the capo sounds the capo, so a capo does not lower the highest fret.
        {"ACapoKeepsTheLastFret", [] { return withTrack(barsOf({{}}), "offset", 2); }, 0,
         {{Qt::Key_2}, {Qt::Key_4}}, "4(1:24)", {"Enter fret"}},
        {"DrumKeysCombineUpTo99", [] { return withTrack(barsOf({{}}), "isPercussionTrack", true); }, 0,
         {{Qt::Key_3}, {Qt::Key_6}}, "4(1:36)", {"Enter fret"}},
        {"DrumKeysHaveTwoDigits", [] { return withTrack(barsOf({{}}), "isPercussionTrack", true); }, 0,
         {{Qt::Key_3}, {Qt::Key_6}, {Qt::Key_2}}, "4(1:2)", {"Enter fret", "Enter fret"}},
        {"ADigitOnTheNextBeatStartsAfresh", [] { return barsOf({{quarter({note(1, 3)}), quarter({})}}); }, 1,
         {{Qt::Key_5}}, "4(1:3) 4(1:5)", {"Enter fret"}},
        {"ADeadNoteTakesTheEarlierFretOnItsString",
         [] { return barsOf({{quarter({note(1, 7)}), quarter({note(2, 5)})}}); }, 1,
         {{Qt::Key_X}}, "4(1:7) 4(1:x7,2:5)", {"Dead note"}},
        {"ADeadNoteWithoutAnEarlierOneIsFretZero", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_X}}, "4(1:x0)", {"Dead note"}},
        {"XOnADeadNoteMakesItNormal", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_X}, {Qt::Key_X}}, "4(1:0)", {"Dead note", "Dead note"}},
        {"ADigitOnADeadNoteMakesItNormal", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_X}, {Qt::Key_5}}, "4(1:5)", {"Dead note", "Enter fret"}},
        {"ADigitOnATieNoteMakesItNormal", [] { return barsOf({{quarter({note(1, 5)}), quarter({tied(1, 5)})}}); }, 1,
         {{Qt::Key_7}}, "4(1:5) 4(1:7)", {"Enter fret"}},
        {"BackspaceOnTheOnlyNoteLeavesARest", [] { return barsOf({{quarter({note(1, 5)})}}); }, 0,
         {{Qt::Key_Backspace}}, "r4", {"Delete note"}},
        {"DeleteKeepsTheOtherNotesOfTheChord", [] { return barsOf({{quarter({note(1, 5), note(3, 2)})}}); }, 0,
         {{Qt::Key_Delete}}, "4(3:2)", {"Delete note"}},
        {"DeletingANoteFreesTheTieThatFollowed",
         [] { return barsOf({{quarter({note(1, 5)}), quarter({tied(1, 5)})}}); }, 0,
         {{Qt::Key_Delete}}, "r4 4(1:5)", {"Delete note"}},
        {"BackspaceOnANoteLessBeatDeletesTheBeat", [] { return barsOf({{rest(duration(4)), quarter({note(1, 3)})}}); },
         0, {{Qt::Key_Backspace}}, "4(1:3)", {"Delete Beat"}},
        {"BackspaceAtTheAppendPositionDoesNothing", [] { return barsOf({{quarter({note(1, 3)})}}); }, 1,
         {{Qt::Key_Backspace}}, "4(1:3)", {}},
        {"BackspaceOnAnEmptyStringDoesNothing", [] { return barsOf({{quarter({note(2, 3)})}}); }, 0,
         {{Qt::Key_Backspace}}, "4(2:3)", {}},
        {"PlusOnASixtyFourthKeepsIt", [] { return barsOf({{beat(duration(64), {note(1, 1)})}}); }, 0,
         {{Qt::Key_Plus}}, "64(1:1)", {}},
        {"MinusOnAWholeNoteKeepsIt", [] { return barsOf({{beat(duration(1), {note(1, 1)})}}); }, 0,
         {{Qt::Key_Minus}}, "1(1:1)", {}},
        {"MinusMakesTheCursorBeatLonger", [] { return barsOf({{quarter({note(1, 1)})}}); }, 0,
         {{Qt::Key_Minus}}, "2(1:1)", {"Half"}},
        {"EqualsMakesItShorterKeepingTheDot", [] { return barsOf({{beat(duration(4, true), {note(1, 1)})}}); }, 0,
         {{Qt::Key_Equal}}, "8.(1:1)", {"Eighth"}},
        {"StarDotsTheCursorBeat", [] { return barsOf({{quarter({note(1, 1)})}}); }, 0,
         {{Qt::Key_Asterisk}}, "4.(1:1)", {"Dotted"}},
        {"SlashMakesATripletOfTheCurrentNumber", [] { return barsOf({{quarter({note(1, 1)})}}); }, 0,
         {{Qt::Key_Slash}}, "4/3:2(1:1)", {"Triplet"}},
        {"EnterAddsARestOfTheEntryDuration", [] { return barsOf({{}}); }, 0,
         {{Qt::Key_Enter}}, "r4", {"Add empty beat"}},
        {"RightOnAnEmptyPlaceholderBeatMakesItARest", [] { return barsOf({{emptyBeat()}}); }, 0,
         {{Qt::Key_Right}}, "r4", {"Add empty beat"}},
        {"UnhandledKeysDoNothing", [] { return barsOf({{quarter({note(1, 1)})}}); }, 0,
         {{Qt::Key_A}, {Qt::Key_Space}, {Qt::Key_Period}}, "4(1:1)", {}},
    };
    return cases;
}

// Only the TEST_P below uses this fixture. The plain TESTs named EntryKeys further down derive
// from ::testing::Test, and as the parameterized ones run as "Keys/EntryKeys", the two kinds don't
// clash. A filter of "EntryKeys.*" picks the plain ones alone.
class EntryKeys : public ::testing::TestWithParam<EntryCase> {};

// Plays the strokes through the same key entry as the other tests, then compares voice, labels and
// consistency before undoing to the start.
TEST_P(EntryKeys, GiveTheVoiceAndOneUndoStepPerChange)
{
    const EntryCase& c = GetParam();
    RecordingHost host(c.score());
    // The steps of these actions are expected under the action's own text, so the table's "Delete
    // Beat", "Half", "Eighth", "Dotted" and "Triplet" must match what is inserted here. A new case
    // that reaches another such action needs its text too.
    host.actionTexts.insert(QStringLiteral("Beat_Delete"), QStringLiteral("Delete Beat"));
    host.actionTexts.insert(QStringLiteral("Rhythm_Half"), QStringLiteral("Half"));
    host.actionTexts.insert(QStringLiteral("Rhythm_Eighth"), QStringLiteral("Eighth"));
    host.actionTexts.insert(QStringLiteral("Rhythm_Dotted"), QStringLiteral("Dotted"));
    host.actionTexts.insert(QStringLiteral("Rhythm_Tuplet_3"), QStringLiteral("Triplet"));
    const std::string original = host.score->document.dump();
    // The host's clock and press share this time, so a stroke's delay decides whether digits join,
    // not how fast the test runs.
    std::int64_t now = 0;
    useTestClock(host, now);
    placeCursor(host, 0, c.beat);
    press(host, now, c.keys);

    // Track, bar and voice are counted from 0 here, so this reads bar 1, voice 1 of the first
    // track.
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), c.voice);
    EXPECT_EQ(undoLabels(host.stack), c.labels);
    expectConsistent(*host.score);
    // Every step is taken back exactly.
    while (host.stack.index > 0)
        host.stack.undo();
    // Comparing the dumped text also catches a change beatsText doesn't show. For a case without
    // steps the loop above does nothing, and this proves that the refused keys left the document
    // alone.
    EXPECT_EQ(host.score->document.dump(), original);
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Keys, EntryKeys, ::testing::ValuesIn(entryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One cursor key pressed at a given place, with the place, the bar count and the undo labels
// expected afterwards.
struct WalkCase {
    const char* name;
    std::function<Json()> score;
    int bar;
    // Counted from 0, like the bar. A beat equal to the number of beats in the voice is the append
    // position, one past its end.
    int beat;
    int key;
    int bars;        // afterwards
    int cursorBar;   // afterwards
    // May also be the append position: a voice of two quarters left with Right from beat 1 ends on
    // beat 2, with no rest added yet.
    int cursorBeat;  // afterwards
    // The first bar is checked even when the walk starts in the second, so an unwanted rest in the
    // bar the cursor enters or leaves shows up.
    const char* firstBar;  // bar 1, voice 1, afterwards
    QStringList labels;
};

const std::vector<WalkCase>& walkCases()
{
    // Four quarters leave no room in the bar, so Right on the last of them has to go to a next
    // bar.
    const auto full = [] { return barsOf({{quarter({note(1, 1)}), quarter({}), quarter({}), quarter({})}}); };
    // What Right adds depends on the room left. With three quarters and the cursor at the append
    // position, beat 3, the missing rest and a new bar come as one step and the cursor lands on
    // bar 1, beat 0. With one quarter there, only a rest is added and the cursor goes on to beat
    // 2. If a next bar already exists, crossing into it records nothing.
    static const std::vector<WalkCase> cases{
        {"RightPastAFullLastBarAddsABar", full, 0, 3, Qt::Key_Right, 2, 1, 0, "4(1:1) r4 r4 r4", {"Insert a Bar"}},
        {"RightAtTheEndOfAnAlmostFullLastBarAddsTheRestAndTheNextBar",
         [] { return barsOf({{quarter({note(1, 1)}), quarter({}), quarter({})}}); }, 0, 3, Qt::Key_Right, 2, 1, 0,
         "4(1:1) r4 r4 r4", {"Add empty beat and next bar"}},
        {"RightWithRoomLeftAddsARestAndStaysInTheBar", [] { return barsOf({{quarter({note(1, 1)})}}); }, 0, 1,
         Qt::Key_Right, 1, 0, 2, "4(1:1) r4", {"Add empty beat"}},
        {"RightOnTheLastBeatOfAShortVoiceGoesToTheAppendPosition",
         [] { return barsOf({{quarter({note(1, 1)}), quarter({})}}); }, 0, 1, Qt::Key_Right, 1, 0, 2, "4(1:1) r4", {}},
        {"RightOnAFullBarCrossesIntoTheNext", [] { return barsOf({{beat(duration(1), {note(1, 1)})}, {}}); }, 0, 0,
         Qt::Key_Right, 2, 1, 0, "1(1:1)", {}},
        {"LeftOnTheFirstBeatOfTheScoreStays", full, 0, 0, Qt::Key_Left, 1, 0, 0, "4(1:1) r4 r4 r4", {}},
        {"LeftCrossesToTheLastBeatOfThePreviousBar",
         [] { return barsOf({{quarter({}), quarter({}), quarter({}), quarter({})}, {quarter({})}}); }, 1, 0,
         Qt::Key_Left, 2, 0, 3, "r4 r4 r4 r4", {}},
        {"LeftIntoAnEmptyVoiceStandsOnBeatZero", [] { return barsOf({{}, {quarter({})}}); }, 1, 0, Qt::Key_Left, 2, 0,
         0, "", {}},
    };
    return cases;
}

class CursorWalk : public ::testing::TestWithParam<WalkCase> {};

// Each case is a single key on a fresh host. The labels tell a plain move from one that edits:
// both may end on the same beat, but only the edit leaves a step.
TEST_P(CursorWalk, MovesOverBeatsAndBarsAddingRestsAndBars)
{
    const WalkCase& c = GetParam();
    RecordingHost host(c.score());
    placeCursor(host, c.bar, c.beat);
    tesk::editing::editSelection(host, c.key, Qt::NoModifier);
    EXPECT_EQ(host.score->barCount, c.bars);
    EXPECT_EQ(host.page().cursorBar, c.cursorBar);
    EXPECT_EQ(host.page().cursorBeat, c.cursorBeat);
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), c.firstBar);
    EXPECT_EQ(undoLabels(host.stack), c.labels);
    expectConsistent(*host.score);
}

INSTANTIATE_TEST_SUITE_P(Keys, CursorWalk, ::testing::ValuesIn(walkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// String 1 is the top one, so Up lowers the number. From 1 upwards and from 6 downwards the cursor
// stays where it is instead of wrapping round, unlike the notation cursor in the next test.
TEST(CursorWalk, UpAndDownStopAtTheOuterStrings)
{
    RecordingHost host(barsOf({{}}));
    const struct {
        int from;
        int key;
        int to;
    } steps[] = {{1, Qt::Key_Up, 1}, {6, Qt::Key_Down, 6}, {2, Qt::Key_Down, 3}, {4, Qt::Key_Up, 3}};
    for (const auto& step : steps) {
        placeCursor(host, 0, 0, step.from);
        tesk::editing::editSelection(host, step.key, Qt::NoModifier);
        EXPECT_EQ(host.page().cursorString, step.to) << "from string " << step.from;
    }
}

// Steps count staff positions, seven to the octave, with 35 for C5. Up from 42 goes round to 26
// and Down from 26 back to 42. Step 31 is F4, which G major sharpens, so reaching it from either
// side gives alteration 1, while the steps at both ends stay natural.
TEST(CursorWalk, TheNotationCursorWrapsWithinTheStaffAndTakesTheKeysAccidental)
{
    Json document = barsOf({{}});
    // The key has to be in the document before the host is built from it.
    document["song"]["measureHeaders"][0]["keySignature"]["value"] = Json::array({1, 0});  // G major: F sharp
    RecordingHost host(std::move(document));
    ScorePage& page = host.page();
    page.cursorInNotation = true;
    const struct {
        int from;
        int key;
        int to;
        int accidental;
    } steps[] = {{42, Qt::Key_Up, 26, 0}, {26, Qt::Key_Down, 42, 0}, {30, Qt::Key_Up, 31, 1}, {32, Qt::Key_Down, 31, 1}};
    for (const auto& step : steps) {
        page.cursorStep = step.from;
        // Set again for every step, because the move is expected to clear it. Otherwise the check
        // below would pass on what the step before had left.
        page.cursorHasStep = true;
        tesk::editing::editSelection(host, step.key, Qt::NoModifier);
        EXPECT_EQ(page.cursorStep, step.to) << "from step " << step.from;
        EXPECT_EQ(page.cursorAlteration, step.accidental) << "from step " << step.from;
        EXPECT_FALSE(page.cursorHasStep);
    }
}

// The pending value is the whole number typed so far, not the last digit, and -1 stands for none.
// It has to outlive the commit that each digit makes, or 1 and 2 could not become 12.
TEST(EntryKeys, ThePendingDigitSurvivesTheCommitAndMovesClearIt)
{
    RecordingHost host(barsOf({{quarter({}), quarter({})}}));
    std::int64_t now = 0;
    useTestClock(host, now);
    placeCursor(host, 0, 0);
    press(host, now, {{Qt::Key_1}});
    EXPECT_EQ(host.entry().pendingFretDigit, 1);
    press(host, now, {{Qt::Key_2}});
    EXPECT_EQ(host.entry().pendingFretDigit, 12) << "a third digit would make a number of its own";
    // The 4 comes too late to join the 12 and starts a number of its own. X is no digit, so it
    // ends that number and nothing is left pending.
    press(host, now, {{Qt::Key_4, 1000}, {Qt::Key_X}});
    EXPECT_EQ(host.entry().pendingFretDigit, -1);
}

// Two limits can refuse a fret: the track's fret count and the highest MIDI note. Both must leave
// the note, the history and the pending number in the same state, with one beep and a message that
// names the limit.
TEST(EntryKeys, AFretTheStringCannotHoldIsRefusedWithABeepAndItsLimit)
{
    struct Case {
        const char* name;
        const char* key;
        Json value;
        int fret;
        const char* message;
    };
    // The second case raises the fret count to 99 so that only the pitch can stop fret 70. String
    // 1 sounds 64 when open, so fret 70 would be 134, and the highest fret is 127 - 64 = 63.
    const Case cases[] = {
        {"past the last fret", "fretCount", 24, 25, "Fret 25 is beyond the 24 frets of this track."},
        {"past MIDI note 127", "fretCount", 99, 70,
         "Fret 70 on string 1 would sound above MIDI note 127; the highest fret there is 63."},
    };
    for (const Case& c : cases) {
        RecordingHost host(withTrack(barsOf({{quarter({note(1, 3)})}}), c.key, c.value));
        placeCursor(host, 0, 0);
        // The forced fret replaces the one the key stands for: Key_0 is pressed below, yet the
        // messages speak of frets 25 and 70.
        host.entry().forcedFret = c.fret;
        // A number is left half typed on purpose, so that the check for -1 shows the refusal
        // clearing it.
        host.entry().pendingFretDigit = 2;
        // The count isn't tied to this host and goes on from case to case, so only the difference
        // is compared.
        const int beeps = tesk::beepCount();
        tesk::editing::editSelection(host, Qt::Key_0, Qt::NoModifier);
        EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "4(1:3)") << c.name;
        EXPECT_TRUE(host.stack.entries.empty()) << c.name;
        EXPECT_EQ(host.entry().pendingFretDigit, -1) << c.name;
        EXPECT_EQ(tesk::beepCount(), beeps + 1) << c.name;
        EXPECT_TRUE(host.saw(std::string("message ") + c.message)) << c.name;
    }
}

// With their actions disabled, the two keys must not get round that by editing the note directly.
TEST(EntryKeys, XAndOWaitForTheirCommands)
{
    RecordingHost host(barsOf({{quarter({note(1, 3)})}}));
    host.disabledActions = {QStringLiteral("NoteEffect_DeadNote"), QStringLiteral("NoteEffect_GhostNote")};
    placeCursor(host, 0, 0);
    tesk::editing::editSelection(host, Qt::Key_X, Qt::NoModifier);
    tesk::editing::editSelection(host, Qt::Key_O, Qt::NoModifier);
    EXPECT_TRUE(host.stack.entries.empty());
}

TEST(EntryKeys, NothingIsEditedWhileLoadingOrPlaying)
{
    RecordingHost host(barsOf({{}}));
    placeCursor(host, 0, 0);
    host.busy = true;
    tesk::editing::editSelection(host, Qt::Key_5, Qt::NoModifier);
    // Busy is switched off again so that the second key is held back by playback alone.
    host.busy = false;
    host.page().playbackTick = 960;
    // Without playback, Right would move or add a rest in this empty bar. The beat is checked too,
    // because a plain move would leave no step to notice.
    tesk::editing::editSelection(host, Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(host.stack.entries.empty());
    EXPECT_EQ(host.page().cursorBeat, 0);
}

struct GhostCase {
    const char* name;
    int velocity;
    bool accent;
    bool heavy;
    int ghostVelocity;
};

class GhostNotes : public ::testing::TestWithParam<GhostCase> {};

// Making a note a ghost note turns its accents into a lower velocity and clears both flags. The
// second O takes away only the ghost flag.
TEST_P(GhostNotes, PlaySofterForTheirAccentAndKeepItWhenTheFlagGoes)
{
    const GhostCase& c = GetParam();
    Json played = note(1, 5);
    played["velocity"] = c.velocity;
    played["effect"]["accentuatedNote"] = c.accent;
    played["effect"]["heavyAccentuatedNote"] = c.heavy;
    RecordingHost host(barsOf({{quarter({played})}}));
    placeCursor(host, 0, 0);
    // Looks the note up again on each call and returns a copy, so no reference into the document
    // is held across an edit.
    const auto cursorNote = [&] { return measureOf(host.score->document, 0, 0)["voices"][0]["beats"][0]["notes"][0]; };

    tesk::editing::editSelection(host, Qt::Key_O, Qt::NoModifier);
    EXPECT_TRUE(cursorNote()["effect"]["ghostNote"].get<bool>());
    EXPECT_EQ(cursorNote()["velocity"], c.ghostVelocity);
    EXPECT_FALSE(cursorNote()["effect"]["accentuatedNote"].get<bool>());
    EXPECT_FALSE(cursorNote()["effect"]["heavyAccentuatedNote"].get<bool>());
    tesk::editing::editSelection(host, Qt::Key_O, Qt::NoModifier);
    EXPECT_FALSE(cursorNote()["effect"]["ghostNote"].get<bool>());
    // The velocity isn't given back: an accented 95 that became 79 stays at 79 once the ghost flag
    // is gone.
    EXPECT_EQ(cursorNote()["velocity"], c.ghostVelocity);
    EXPECT_EQ(undoLabels(host.stack), (QStringList{"Ghost note", "Ghost note"}));
}

// An accent costs 16 and a heavy one 32: 95 becomes 79 or 63. From 40 the heavy accent alone would
// lead to 8, so the floor of 15 applies.
INSTANTIATE_TEST_SUITE_P(Velocity, GhostNotes,
                         ::testing::Values(GhostCase{"Plain", 95, false, false, 95},
                                           GhostCase{"Accented", 95, true, false, 79},
                                           GhostCase{"HeavilyAccented", 95, false, true, 63},
                                           GhostCase{"HeavyAccentNeverBelow15", 40, true, true, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pitch to enter, with what already sounds on the beat and the string asked for, and the voice
// it should give.
struct PitchCase {
    const char* name;
    int capo;
    std::vector<Json> chord;  // notes already sounding at the cursor beat
    // The sounding MIDI note, not a fret: 64 is the open first string.
    int pitch;
    // A string number, or -1 for no preference, in which case the lowest fret decides.
    int preferred;
    const char* voice;  // afterwards; unchanged when the pitch finds no string
};

class PlacedPitches : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PlacedPitches, GoToAFreeStringWithinTheFrets)
{
    const PitchCase& c = GetParam();
    Json chord = quarter({});
    for (const Json& each : c.chord)
        chord["notes"].push_back(each);
    // A beat without notes has to be marked as a rest (2) and one with notes as normal (1), so
    // that the starting score agrees with its own content.
    chord["status"]["value"] = c.chord.empty() ? 2 : 1;
    RecordingHost host(withTrack(barsOf({{chord}}), "offset", c.capo));
    placeCursor(host, 0, 0, 1);
    // The override makes the key enter this pitch instead of fret 0. The string then comes from
    // the search, not from the cursor, which stands on string 1 in all cases.
    host.entry().pitchOverride = c.pitch;
    host.entry().preferredString = c.preferred;
    tesk::editing::editSelection(host, Qt::Key_0, Qt::NoModifier);
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), c.voice);
    // A pitch is complete in itself, so a digit typed next must not be joined to it.
    EXPECT_EQ(host.entry().pendingFretDigit, -1);
}

// The open strings 1, 2 and 3 sound 64, 59 and 55, so pitch 64 is fret 0, 5 or 9 on them. 89 would
// need fret 25 on string 1, one too many. Frets are counted from the nut also under a capo: with a
// capo of 2, pitch 65 is too low for string 1 and goes to string 2 at 65 - 59 = fret 6.
INSTANTIATE_TEST_SUITE_P(
    Strings, PlacedPitches,
    ::testing::Values(PitchCase{"TheLowestFretWins", 0, {}, 64, -1, "4(1:0)"},
                      PitchCase{"APreferredStringWinsOverALowerFret", 0, {}, 64, 3, "4(3:9)"},
                      PitchCase{"TheNearestFreeStringToThePreferredOne", 0, {note(3, 1)}, 64, 3, "4(2:5,3:1)"},
                      PitchCase{"AnUsedStringIsSkipped", 0, {note(1, 3)}, 64, -1, "4(1:3,2:5)"},
                      PitchCase{"BelowEveryStringChangesNothing", 0, {}, 39, -1, "r4"},
                      PitchCase{"AboveEveryFretChangesNothing", 0, {}, 89, -1, "r4"},
                      PitchCase{"EveryStringUsedChangesNothing",
                                0,
                                {note(1, 0), note(2, 0), note(3, 0), note(4, 0), note(5, 0), note(6, 0)},
                                60,
                                -1,
                                "4(1:0,2:0,3:0,4:0,5:0,6:0)"},
                      // Under a capo of 2 the first string sounds 66 at the least, written at fret 2 as the tab
                      // shows every note at the capo.
                      PitchCase{"ACapoKeepsLowerPitchesOffItsStrings", 2, {}, 65, -1, "4(2:6)"},
                      PitchCase{"ThePitchOfTheCapoIsWrittenAtTheCapoFret", 2, {}, 66, -1, "4(1:2)"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the cursor in the notation, a digit key only triggers the entry: 7 is pressed, but the step
// and its alteration give the pitch, which lands on fret 2. The tab cursor follows to the string
// that was chosen.
TEST(PlacedPitches, TheNotationCursorEntersItsPitchAndMarksTheNote)
{
    RecordingHost host(barsOf({{}}));
    placeCursor(host, 0, 0, 1);
    ScorePage& page = host.page();
    page.cursorInNotation = true;
    page.cursorStep = 35;  // middle C
    page.cursorAlteration = 1;
    page.cursorHasStep = false;
    tesk::editing::editSelection(host, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "4(2:2)");  // C sharp, 61, on the B string
    EXPECT_EQ(page.cursorString, 2);
    EXPECT_TRUE(page.cursorHasStep);
    EXPECT_EQ(host.entry().pendingFretDigit, -1);
}

// The notation cursor stands for the pitch written on its step in the track's own part: C sharp 5 written (the
// third space, with a sharp) sounds C sharp 4 on a guitar, C sharp 5 on a piano and B4 on a B-flat clarinet.
TEST(PlacedPitches, TheNotationCursorEntersThePitchTheTracksPartWritesThere)
{
    struct Case {
        const char* name;
        Json writtenTranspose;  // null: a guitar's octave
        const char* voice;      // bar 1, voice 1, afterwards
    };
    // The written note is 73 in every case, and the transposition is taken off it: 73 - 12 = 61 is
    // below the first string and goes to string 2, fret 2, while 73 and 73 - 2 = 71 are frets 9
    // and 7 on string 1.
    const Case cases[] = {
        {"a guitar sounds an octave lower: 61 on the B string", nullptr, "4(2:2)"},
        {"a piano sounds as written: 73 on the top string", 0, "4(1:9)"},
        {"a B-flat clarinet sounds a major second lower: 71", 2, "4(1:7)"},
    };
    for (const Case& c : cases) {
        RecordingHost host(withTrack(barsOf({{}}), "writtenTranspose", c.writtenTranspose));
        placeCursor(host, 0, 0, 1);
        ScorePage& page = host.page();
        page.cursorInNotation = true;
        page.cursorStep = 35;  // C5 on the staff
        page.cursorAlteration = 1;
        page.cursorHasStep = false;
        tesk::editing::editSelection(host, Qt::Key_7, Qt::NoModifier);
        EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), c.voice) << c.name;
    }
}

// The rests needed to reach the position can't be made, so the entry throws. It must do so before
// anything is changed, or half an edit would remain without a step to undo it.
TEST(EntryFailure, AGapNoRestsCoverLeavesScoreHistoryAndCursorAsTheyWere)
{
    RecordingHost host(barsOf({{quarter({note(1, 3)})}}));
    ScorePage& page = host.page();
    placeCursor(host, 0, 1, 2);
    // A free position 20 ticks after the voice's end: no run of rests is that short.
    page.rememberedTick = 960 + 960 + 20;
    page.rememberedBar = 0;
    page.rememberedVoice = 0;
    const std::string original = host.score->document.dump();
    // The inner catch checks the message and throws on, since EXPECT_THROW sees only the type and
    // would otherwise report that nothing was thrown.
    EXPECT_THROW(
        {
            try {
                tesk::editing::editSelection(host, Qt::Key_5, Qt::NoModifier);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "This voice position cannot be represented by GP5 rests.");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(host.score->document.dump(), original);
    EXPECT_TRUE(host.stack.entries.empty());
    // The free position also survives the failure, whereas a successful entry resets it to -1, as
    // the next test shows.
    EXPECT_EQ(page.rememberedTick, 960 + 960 + 20);
    EXPECT_EQ(page.cursorBeat, 1);
    EXPECT_EQ(page.cursorString, 2);
}

// The voice ends at tick 1920 and the position is 2880. One quarter rest fills the 960 ticks
// between, and the new beat follows as beat 2 with the fret on the cursor's string.
TEST(EntryFailure, ADigitAtAFreePositionPlacesItsBeatThere)
{
    RecordingHost host(barsOf({{quarter({note(1, 3)})}}));
    ScorePage& page = host.page();
    placeCursor(host, 0, 1, 2);
    page.rememberedTick = 960 + 960 + 960;  // a quarter after the voice's end
    page.rememberedBar = 0;
    page.rememberedVoice = 0;
    tesk::editing::editSelection(host, Qt::Key_5, Qt::NoModifier);
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "4(1:3) r4 4(2:5)");
    EXPECT_EQ(page.cursorBeat, 2);
    // The position has become a real beat, so nothing stays remembered that could send the next
    // digit back to it.
    EXPECT_EQ(page.rememberedTick, -1);
}

}
