// The rhythm commands on the cursor beat, on the current duration when the cursor stands on no beat, and over a
// range as one "Change selected rhythm" step that moves the range with its beats; bars are never refitted, and a
// tuplet number the interface does not offer changes nothing.
#include "entry_fixture.h"

#include "editing/document_access.h"
#include "editing/rhythm_commands.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace tesk::testing;
using tesk::Json;

// The labels the interface gives the commands.
void labelRhythmActions(RecordingHost& host)
{
    const std::pair<const char*, const char*> texts[] = {
        {"Rhythm_Half", "Half"},       {"Rhythm_Quarter", "Quarter"},   {"Rhythm_Eighth", "Eighth"},
        {"Rhythm_Dotted", "Dotted"},   {"Rhythm_Rest", "Rest"},         {"Rhythm_Tuplet_3", "3-tuplet"},
        {"Rhythm_Tuplet_6", "6-tuplet"}, {"Rhythm_Tuplet_9", "9-tuplet"}, {"Beat_Insert", "Insert Beat"},
        {"Beat_Delete", "Delete Beat"}};
    for (const auto& [id, text] : texts)
        host.actionTexts.insert(QLatin1String(id), QLatin1String(text));
}

// Each beat has its own value on string 1, so a text such as 4(1:3) identifies the third beat
// wherever it ends up.
Json fullBar()
{
    return barsOf({{quarter({note(1, 1)}), quarter({note(1, 2)}), quarter({note(1, 3)}), quarter({note(1, 4)})}});
}

// The score is a function that the test calls itself, so each case starts from a freshly built
// document and not from one shared through the parameter.
struct CursorRhythmCase {
    const char* name;
    std::function<Json()> score;
    // An index one past the last beat, such as 4 in fullBar, puts the cursor on no beat.
    int beat;
    std::vector<const char*> ids;
    const char* voice;          // afterwards
    const char* entryDuration;  // afterwards, from a quarter
    QStringList labels;
};

class CursorRhythm : public ::testing::TestWithParam<CursorRhythmCase> {};

TEST_P(CursorRhythm, ChangesTheCursorBeatOrTheEntryDuration)
{
    const CursorRhythmCase& c = GetParam();
    RecordingHost host(c.score());
    labelRhythmActions(host);
    const std::string original = host.score->document.dump();
    placeCursor(host, 0, c.beat);
    // The commands run in order on the same host, so a later one works on the beat and entry
    // duration the earlier one left.
    for (const char* id : c.ids)
        tesk::editing::rhythmCommand(host, QLatin1String(id));
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), c.voice);
    EXPECT_EQ(durationText(host.entry().entryDuration), c.entryDuration);
    EXPECT_EQ(undoLabels(host.stack), c.labels);
    expectConsistent(*host.score);
    // The index reaches 0 once every recorded step is taken back. The document must then have the
    // same text as before the first command, so a step that restores only part of its change fails
    // here.
    while (host.stack.index > 0)
        host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), original);
}

// The dot and the same tuplet number work as switches: a second call gives the plain beat back,
// yet both calls stay on the undo stack. Another tuplet number replaces the old one, so 5:4
// becomes 3:2. A quarter command on a dotted quarter keeps the dot and records no step, while the
// entry duration ends up dotted as well. Ids match by exact spelling and case. GoogleTest builds
// the test names from the case names, so these must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Ids, CursorRhythm,
    ::testing::Values(
        CursorRhythmCase{"AnEighthLeavesTheBarShort", fullBar, 1, {"Rhythm_Eighth"}, "4(1:1) 8(1:2) 4(1:3) 4(1:4)", "8",
                   {"Eighth"}},
        CursorRhythmCase{"AHalfLeavesTheBarOverfull", fullBar, 1, {"Rhythm_Half"}, "4(1:1) 2(1:2) 4(1:3) 4(1:4)", "2",
                   {"Half"}},
        CursorRhythmCase{"TheDotTwiceGivesTheBeatBack", fullBar, 0, {"Rhythm_Dotted", "Rhythm_Dotted"},
                   "4(1:1) 4(1:2) 4(1:3) 4(1:4)", "4", {"Dotted", "Dotted"}},
        CursorRhythmCase{"ATripletTwiceIsPlainAgain", [] { return barsOf({{beat(duration(8), {note(1, 1)})}}); }, 0,
                   {"Rhythm_Tuplet_3", "Rhythm_Tuplet_3"}, "8(1:1)", "8", {"3-tuplet", "3-tuplet"}},
        CursorRhythmCase{"ATripletReplacesAQuintuplet",
                   [] { return barsOf({{beat(duration(8, false, 5, 4), {note(1, 1)})}}); }, 0, {"Rhythm_Tuplet_3"},
                   "8/3:2(1:1)", "8/3:2", {"3-tuplet"}},
        CursorRhythmCase{"NineIsNineInTheTimeOfEight", fullBar, 0, {"Rhythm_Tuplet_9"}, "4/9:8(1:1) 4(1:2) 4(1:3) 4(1:4)",
                   "4/9:8", {"9-tuplet"}},
        CursorRhythmCase{"SixIsSixInTheTimeOfFour", fullBar, 0, {"Rhythm_Tuplet_6"}, "4/6:4(1:1) 4(1:2) 4(1:3) 4(1:4)",
                   "4/6:4", {"6-tuplet"}},
        CursorRhythmCase{"NumbersTheInterfaceDoesNotOfferChangeNothing", fullBar, 0,
                   {"Rhythm_Tuplet_0", "Rhythm_Tuplet_4", "Rhythm_Tuplet_-3", "Rhythm_Tuplet_99", "Rhythm_Tuplet_x",
                    "Rhythm_tuplet_3", "Rhythm_Eighths"},
                   "4(1:1) 4(1:2) 4(1:3) 4(1:4)", "4", {}},
        CursorRhythmCase{"TheSameValueRecordsNothingButIsTaken", [] { return barsOf({{beat(duration(4, true), {note(1, 1)})}}); },
                   0, {"Rhythm_Quarter"}, "4.(1:1)", "4.", {}},
        CursorRhythmCase{"AfterTheLastBeatOnlyTheEntryDurationChanges", fullBar, 4, {"Rhythm_Eighth", "Rhythm_Dotted"},
                   "4(1:1) 4(1:2) 4(1:3) 4(1:4)", "8.", {}},
        CursorRhythmCase{"ARestAfterTheLastBeatIsAppended", [] { return barsOf({{quarter({note(1, 1)})}}); }, 1,
                   {"Rhythm_Rest"}, "4(1:1) r4", "4", {"Rest"}},
        CursorRhythmCase{"ARestOnAnEmptyBeatTakesTheEntryDuration", [] { return barsOf({{emptyBeat()}}); }, 0,
                   {"Rhythm_Rest"}, "r4", "4", {"Rest"}},
        CursorRhythmCase{"ABeatInsertedBeforeANoteIsARestOfItsDuration",
                   [] { return barsOf({{beat(duration(8), {note(1, 1)})}}); }, 0, {"Beat_Insert"}, "r8 8(1:1)", "8",
                   {"Insert Beat"}},
        CursorRhythmCase{"ANoteValueOnANotelessNormalBeatMakesARest",
                   [] { return barsOf({{beat(duration(4), {}, 1)}}); }, 0, {"Rhythm_Eighth"}, "r8", "8", {"Eighth"}},
        CursorRhythmCase{"DeletingTheOnlyBeatEmptiesTheVoiceAndFreesTheTie",
                   [] { return barsOf({{beat(duration(1), {note(1, 5)})}, {quarter({tied(1, 5)})}}); }, 0,
                   {"Beat_Delete"}, "", "4", {"Delete Beat"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST registers under CursorRhythm and the parameterised cases under Ids/CursorRhythm, so
// GoogleTest sees two suites and their fixtures do not conflict.
TEST(CursorRhythm, LaterBeatsStartEarlierAndTheTieAfterADeletedBeatIsFreed)
{
    RecordingHost host(fullBar());
    placeCursor(host, 0, 1);
    tesk::editing::rhythmCommand(host, QStringLiteral("Rhythm_Eighth"));
    const Json& beats = measureOf(host.score->document, 0, 0)["voices"][0]["beats"];
    // The changed beat starts at 1920 and now lasts 480, so the third starts at 2400 and the
    // fourth at 3360, each 480 earlier than before.
    EXPECT_EQ(beats[2]["start"], 960 + 960 + 480);
    EXPECT_EQ(beats[3]["start"], 960 + 960 + 480 + 960);
    EXPECT_EQ(host.score->tracks[0].measures[0].beats.size(), 4u) << "no beat moves into another bar";

    // The variable tied hides the helper of the same name already inside its own initialiser,
    // which is why the helper is written with its namespace here.
    RecordingHost tied(barsOf({{beat(duration(1), {note(1, 5)})}, {quarter({tesk::testing::tied(1, 5)})}}));
    placeCursor(tied, 0, 0);
    tesk::editing::rhythmCommand(tied, QStringLiteral("Beat_Delete"));
    // The tied note lost the note it continued, so it becomes a struck note that keeps its value
    // 5.
    EXPECT_EQ(beatsText(measureOf(tied.score->document, 0, 1), 0), "4(1:5)");
}

// With the piano roll on, a note value sets what is entered next and leaves the beat under the
// cursor and the undo stack alone.
TEST(CursorRhythm, ThePianoRollLayoutChangesOnlyTheEntryDuration)
{
    RecordingHost host(fullBar());
    host.pianoRoll = true;
    placeCursor(host, 0, 0);
    tesk::editing::rhythmCommand(host, QStringLiteral("Rhythm_Sixteenth"));
    EXPECT_EQ(durationText(host.entry().entryDuration), "16");
    EXPECT_TRUE(host.stack.entries.empty());
    // The entry duration is a sixteenth by now, but the rest keeps the quarter of the beat it
    // replaces.
    tesk::editing::rhythmCommand(host, QStringLiteral("Rhythm_Rest"));
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "r4 4(1:2) 4(1:3) 4(1:4)")
        << "a rest still acts on the page";
}

// Three eighths and a half in one 4/4 bar; the range runs over the eighths.
Json eighthsAndHalf(int tripletsAlready, int dottedAlready)
{
    std::vector<Json> beats;
    // Both counts run from the front: tripletsAlready = 2 makes beats 0 and 1 triplets in 3:2 and
    // leaves beat 2 plain.
    for (int i = 0; i < 3; ++i)
        beats.push_back(beat(duration(8, i < dottedAlready, i < tripletsAlready ? 3 : 1, i < tripletsAlready ? 2 : 1),
                             {note(1, i + 1)}));
    beats.push_back(beat(duration(2), {note(2, 7)}));
    ScoreBuilder builder;
    builder.bar();
    for (const Json& each : beats)
        builder.beat(each);
    return builder.take();
}

struct RangeRhythmCase {
    const char* name;
    std::function<Json()> score;
    std::vector<int> keys;
    const char* voice;
};

class RangeRhythm : public ::testing::TestWithParam<RangeRhythmCase> {};

// Runs the keys over a range that starts at the first beat and includes the third, while the half
// note after it must stay as it is in each case.
TEST_P(RangeRhythm, ActsOnTheWholeSelectionAndKeepsIt)
{
    const RangeRhythmCase& c = GetParam();
    RecordingHost host(c.score());
    const std::string original = host.score->document.dump();
    placeCursor(host, 0, 0);
    ScorePage& page = host.page();
    page.selectionAnchor = {0, 960};
    // The end is read from the document because dots and triplets move the third beat: it starts
    // at 1920 after two plain eighths, at 1600 after two triplets and at 2160 after one dotted
    // eighth.
    page.selectionEnd = {0, measureOf(host.score->document, 0, 0)["voices"][0]["beats"][2]["start"].get<int>()};
    page.selectionActive = true;
    // A second key relies on the range having followed its beats. After the first slash the third
    // eighth starts at 1600 and the half at 1920, so an end left at 1920 would pull the half into
    // the next change.
    for (const int key : c.keys)
        tesk::editing::editSelection(host, key, Qt::NoModifier);
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), c.voice);
    EXPECT_TRUE(page.selectionActive);
    // One step for each key, however many beats it changes.
    EXPECT_EQ(undoLabels(host.stack), QStringList(c.keys.size(), QStringLiteral("Change selected rhythm")));
    expectConsistent(*host.score);
    while (host.stack.index > 0)
        host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), original);
}

// A mixed range is first made uniform: if a single beat lacks the triplet or dot, all of them get
// it. Only when each beat has it does the key take it away, so two stars on a range with one dot
// end with no dots at all, not with the old mix.
INSTANTIATE_TEST_SUITE_P(
    Keys, RangeRhythm,
    ::testing::Values(
        RangeRhythmCase{"SlashMakesEveryBeatATriplet", [] { return eighthsAndHalf(0, 0); }, {Qt::Key_Slash},
                  "8/3:2(1:1) 8/3:2(1:2) 8/3:2(1:3) 2(2:7)"},
        RangeRhythmCase{"SlashAgainMakesThemPlain", [] { return eighthsAndHalf(0, 0); }, {Qt::Key_Slash, Qt::Key_Slash},
                  "8(1:1) 8(1:2) 8(1:3) 2(2:7)"},
        RangeRhythmCase{"TwoTripletsOfThreeMakeAllTriplets", [] { return eighthsAndHalf(2, 0); }, {Qt::Key_Slash},
                  "8/3:2(1:1) 8/3:2(1:2) 8/3:2(1:3) 2(2:7)"},
        RangeRhythmCase{"StarDotsAMixedRange", [] { return eighthsAndHalf(0, 1); }, {Qt::Key_Asterisk},
                  "8.(1:1) 8.(1:2) 8.(1:3) 2(2:7)"},
        RangeRhythmCase{"StarAgainTakesEveryDotAway", [] { return eighthsAndHalf(0, 1); },
                  {Qt::Key_Asterisk, Qt::Key_Asterisk}, "8(1:1) 8(1:2) 8(1:3) 2(2:7)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeRhythm, EighthsOverABarMoveTheAnchorsAndTheEntryDuration)
{
    RecordingHost host(fullBar());
    placeCursor(host, 0, 0);
    ScorePage& page = host.page();
    page.selectionAnchor = {0, 960};
    // 3840 is the start of the fourth quarter; the end names the last selected beat by its start,
    // not by where it stops.
    page.selectionEnd = {0, 960 + 3 * 960};
    page.selectionActive = true;
    tesk::editing::rhythmCommand(host, QStringLiteral("Rhythm_Eighth"));
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "8(1:1) 8(1:2) 8(1:3) 8(1:4)");
    // Four eighths add up to 1920 of the bar's 3840 ticks. The gap stays open, and no rests are
    // added to close it.
    std::int64_t filled = 0;
    for (const tesk::Beat& each : host.score->tracks[0].measures[0].beats)
        filled += each.ticks;
    EXPECT_EQ(host.score->tracks[0].measures[0].length - filled, 1920) << "the bar ends 1920 ticks short";
    EXPECT_EQ(page.selectionAnchor, (SelectionPoint{0, 960}));
    // The fourth beat moved from 3840 to 960 + 3 * 480 = 2400, and the end moved with it. The
    // anchor stays because nothing before the first beat changed.
    EXPECT_EQ(page.selectionEnd, (SelectionPoint{0, 960 + 1440}));
    EXPECT_EQ(durationText(host.entry().entryDuration), "8");
    EXPECT_EQ(undoLabels(host.stack), QStringList{"Change selected rhythm"});
}

TEST(RangeRhythm, ARestOverTheRangeTakesTheNotesAndRepairsTheTies)
{
    // The range covers the first two quarters only. The tied third lies outside it but continues
    // the second, whose note the rest removes, so it has to become a struck note with value 2.
    RecordingHost host(barsOf({{quarter({note(1, 1)}), quarter({note(1, 2)}), quarter({tied(1, 2)}), quarter({})}}));
    placeCursor(host, 0, 0);
    ScorePage& page = host.page();
    page.selectionAnchor = {0, 960};
    page.selectionEnd = {0, 1920};
    page.selectionActive = true;
    tesk::editing::rhythmCommand(host, QStringLiteral("Rhythm_Rest"));
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "r4 r4 4(1:2) r4");
}

TEST(RangeRhythm, PlusClearsTheRangeAndChangesOnlyTheCursorBeat)
{
    RecordingHost host(fullBar());
    host.actionTexts.insert(QStringLiteral("Rhythm_Eighth"), QStringLiteral("Eighth"));
    // The cursor stands on the second beat, not on an edge of the range, so the result shows that
    // the key follows the cursor and not the selection.
    placeCursor(host, 0, 1);
    ScorePage& page = host.page();
    page.selectionAnchor = {0, 960};
    page.selectionEnd = {0, 960 + 3 * 960};
    page.selectionActive = true;
    tesk::editing::editSelection(host, Qt::Key_Plus, Qt::NoModifier);
    EXPECT_FALSE(page.selectionActive);
    EXPECT_EQ(beatsText(measureOf(host.score->document, 0, 0), 0), "4(1:1) 8(1:2) 4(1:3) 4(1:4)");
    // The step carries the label of the single command and not the one for a range.
    EXPECT_EQ(undoLabels(host.stack), QStringList{"Eighth"});
}

}
