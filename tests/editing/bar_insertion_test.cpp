/*
 * Runs bar and track edits through a recording host and checks what each leaves in the score
 * document, the built model, the page's cursor, the undo stack and the host's journal. A test
 * prepares a JSON document, hands it to the host, then calls commitInsertBar with explicit
 * positions, or barCommand and trackCommand, which work from the page's current bar and track.
 * Undo and redo run on the host's own stack, with text dumps as the reference. Cursors and
 * positions count bars from 0, while lyrics lines, messages and track numbers count from 1.
 */
#include "editing/bar_insertion.h"
#include "editing/bar_structure.h"

#include "common/error_text.h"
#include "edit_host_fixture.h"
#include "model/crash_record.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::Selection;

std::vector<int> headerStarts(const tesk::Score& score)
{
    std::vector<int> starts;
    for (const Json& header : score.document["song"]["measureHeaders"])
        starts.push_back(header["start"]);
    return starts;
}

// With 4/4 bars of 3840 ticks and a first tick of 960, four bars start at 960, 4800, 8640 and
// 12480. The new bar takes index 0, so the old opening bar with fret 0 is found at index 1, and
// the lyrics line goes from bar 1 to bar 2.
TEST(CommitInsertBar, InsertingAtTheStartMovesEveryLaterBarAndUndoAndRedoMoveTheBarOutAndIn)
{
    Json document = quarterScore(3);
    document["song"]["lyrics"]["lines"][0] = {{"$type", "LyricLine"}, {"startingMeasure", 1}, {"lyrics", "Hey"}};
    RecordingHost host(std::move(document));
    ScorePage& page = host.page();
    // The cursor starts away from the Selection passed to the commit, which moves it to bar 0.
    // Undo has to bring back this bar and beat, which a cursor left at 0 could not prove.
    page.cursorBar = 1;
    page.cursorBeat = 2;
    const std::string before = host.score->document.dump();

    tesk::editing::commitInsertBar(host, QStringLiteral("Insert a Bar"), 0, 0, Selection{0, 0, 0, 0, 1},
                                   std::nullopt);
    EXPECT_EQ(host.score->barCount, 4);
    EXPECT_EQ(headerStarts(*host.score), (std::vector<int>{960, 4800, 8640, 12480}));
    EXPECT_TRUE(host.score->tracks[0].measures[0].beats.empty());
    EXPECT_EQ(host.score->tracks[0].measures[1].beats[0].notes[0].fret, 0);
    EXPECT_EQ(host.score->document["song"]["lyrics"]["lines"][0]["startingMeasure"], 2);
    expectConsistent(*host.score);
    EXPECT_TRUE(host.saw("columns 0 +"));
    EXPECT_TRUE(host.saw("markers"));
    EXPECT_TRUE(host.saw("views"));
    EXPECT_EQ(page.cursorBar, 0);
    const std::string inserted = host.score->document.dump();
    EXPECT_EQ(page.rows.empty(), false);
    EXPECT_TRUE(page.layoutError.empty()) << page.layoutError;

    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_EQ(host.score->barCount, 3);
    expectConsistent(*host.score);
    EXPECT_TRUE(host.saw("columns 0 -"));
    EXPECT_EQ(page.cursorBar, 1);
    EXPECT_EQ(page.cursorBeat, 2);

    host.stack.redo();
    EXPECT_EQ(host.score->document.dump(), inserted);
    expectConsistent(*host.score);
}

// Position 2 equals the bar count and therefore appends. Template index 1 supplies 3/4 and the key
// value -3, and the new bar starts after one 4/4 and one 3/4 bar: 960 + 3840 + 2880 = 7680. The
// lyrics line sits on bar 2, in front of the insertion, so its number stays.
TEST(CommitInsertBar, AppendingLeavesTheLyricsAloneAndTakesTheTemplateBarsSignatures)
{
    Json document = quarterScore(2);
    document["song"]["measureHeaders"][1]["timeSignature"]["numerator"] = 3;
    document["song"]["measureHeaders"][1]["keySignature"]["value"][0] = -3;
    document["song"]["lyrics"]["lines"][0] = {{"$type", "LyricLine"}, {"startingMeasure", 2}, {"lyrics", "Hey"}};
    measureOf(document, 0, 1)["voices"][0]["beats"].erase(3);
    RecordingHost host(std::move(document));
    tesk::editing::commitInsertBar(host, QStringLiteral("Insert a Bar"), 2, 1, Selection{1, 2, 1, 0, 6},
                                   std::nullopt);
    const tesk::Measure& added = host.score->tracks[1].measures[2];
    EXPECT_EQ(added.numerator, 3);
    EXPECT_EQ(added.keyAccidentals, -3);
    EXPECT_EQ(added.start, 960 + 3840 + 2880);
    EXPECT_EQ(host.score->document["song"]["lyrics"]["lines"][0]["startingMeasure"], 2);
    EXPECT_EQ(host.page().currentTrack, 1);
    EXPECT_EQ(host.page().cursorBar, 2);
    expectConsistent(*host.score);
}

// A position may run from 0 to the bar count, so 3 would append here and 4 is refused, while a
// template must be an existing bar, 0 to 2. A negative template is refused as well, although
// insertBar on a bare document accepts one as the bar before the position.
TEST(CommitInsertBar, RefusesPositionsOutsideTheScoreBeforeAnythingChanged)
{
    struct Case {
        const char* name;
        int position;
        int templateBar;
        const char* message;
    } const cases[] = {
        {"negative position", -1, 0, "Cannot insert a bar at this position."},
        {"position past the end", 4, 0, "Cannot insert a bar at this position."},
        {"negative template", 1, -1, "Cannot insert a bar at this position."},
        {"template equal to the bar count", 1, 3, "Cannot insert a bar at this position."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host(quarterScore(3));
        const Json before = host.score->document;
        EXPECT_EQ(errorOf([&] {
                      tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), c.position, c.templateBar,
                                                     Selection{}, std::nullopt);
                  }),
                  c.message);
        EXPECT_EQ(host.score->document, before);
        EXPECT_EQ(host.stack.entries.size(), 0u);
        EXPECT_FALSE(tesk::crashDiagnostics::state().active.load()) << "the breadcrumbs are idle again";
    }
}

TEST(CommitInsertBar, AScoreAtTheBarLimitAndATooLongTimelineAreRefused)
{
    RecordingHost host(quarterScore(2));
    // Changes the model's count alone; the document still holds two headers. The limit is
    // therefore read from barCount, and reaching it gives the same message as a bad position,
    // unlike the separate text that insertBar throws.
    host.score->barCount = 100000;
    EXPECT_EQ(errorOf([&] {
                  tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 0, 0, Selection{}, std::nullopt);
              }),
              "Cannot insert a bar at this position.");
    host.score->barCount = 2;
    // The last bar now ends exactly at 2147483647, the largest 32-bit int. An appended bar would
    // start on that tick and need 3840 more, so it is refused before the document changes.
    host.score->document["song"]["measureHeaders"][1]["start"] = 2147483647 - 3840;
    const Json before = host.score->document;
    EXPECT_EQ(errorOf([&] {
                  tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 2, 1, Selection{}, std::nullopt);
              }),
              "Score timeline exceeds its supported length.");
    EXPECT_EQ(host.score->document, before);
}

// The replacement is a whole measure for track 0, bar index 1, copied from the document with the
// fret in its last quarter changed from 1 to 12. It goes into the same command as the appended
// bar, so one undo takes both back.
TEST(CommitInsertBar, AReplacementIsUndoneWithTheInsertionInOneStep)
{
    RecordingHost host(quarterScore(2));
    const std::string before = host.score->document.dump();
    Json finished = measureOf(host.score->document, 0, 1);
    finished["voices"][0]["beats"][3]["notes"][0]["value"] = 12;
    tesk::editing::MeasureReplacement replacement{0, 1, finished};
    tesk::editing::commitInsertBar(host, QStringLiteral("Add empty beat and next bar"), 2, 1,
                                   Selection{0, 2, 0, 0, 1}, replacement);
    EXPECT_EQ(host.score->tracks[0].measures[1].beats[3].notes[0].fret, 12);
    EXPECT_TRUE(host.saw("cell 0 1"));
    EXPECT_EQ(host.stack.entries.size(), 1u);
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_EQ(host.score->tracks[0].measures[1].beats[3].notes[0].fret, 1);

    // Track 2, bar 2 and track -1 are out of range. Bar 2 is the telling one, since it would exist
    // once the insertion was done: the replacement's bar is checked against the score as it stands
    // before.
    for (const tesk::editing::MeasureReplacement& wrong :
         {tesk::editing::MeasureReplacement{2, 0, finished}, tesk::editing::MeasureReplacement{0, 2, finished},
          tesk::editing::MeasureReplacement{-1, 0, finished}}) {
        EXPECT_EQ(errorOf([&] {
                      tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 2, 1, Selection{}, wrong);
                  }),
                  "Invalid measure for bar insertion.");
        EXPECT_EQ(host.score->document.dump(), before);
    }
}

TEST(CommitInsertBar, UndoRestoresTheCursorClampedAndReleasesAHeldWarning)
{
    RecordingHost host(quarterScore(3));
    ScorePage& page = host.page();
    page.cursorBar = 2;
    page.cursorVoice = 0;
    page.cursorString = 6;
    // A held warning is a flag on a measure together with the host's remembered Selection pointing
    // at it, here track 0, bar index 1. Inserting at 3 leaves that index alone, so the same
    // measure can be looked up afterwards to see the flag cleared.
    host.score->tracks[0].measures[1].suppressMismatchWarning = true;
    host.remembered = Selection{0, 1, 0, 0, 1};
    tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 3, 2, Selection{1, 3, 1, 0, 6}, std::nullopt);
    EXPECT_TRUE(host.saw("released"));
    EXPECT_FALSE(host.score->tracks[0].measures[1].suppressMismatchWarning);
    EXPECT_EQ(page.currentTrack, 1);
    EXPECT_EQ(page.cursorVoice, 1);
    host.stack.undo();
    EXPECT_EQ(page.currentTrack, 0);
    EXPECT_EQ(page.cursorBar, 2);
    EXPECT_EQ(page.cursorString, 6);
}

TEST(CommitInsertBar, NothingHappensWhilePlaybackRunsOrShowsItsPosition)
{
    RecordingHost host(quarterScore(2));
    host.isPlaying = true;
    tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 0, 0, Selection{}, std::nullopt);
    host.isPlaying = false;
    // Playback has stopped, yet the page still shows a playback position, and that alone blocks
    // the edit. Both calls return quietly instead of throwing.
    host.page().playbackTick = 960;
    tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 0, 0, Selection{}, std::nullopt);
    EXPECT_EQ(host.score->barCount, 2);
    EXPECT_EQ(host.stack.entries.size(), 0u);
}

TEST(CommitInsertBar, TheBreadcrumbsNameTheInsertionItsRedoAndTheStage)
{
    RecordingHost host(quarterScore(2));
    auto& crash = tesk::crashDiagnostics::state();
    std::vector<std::array<int, 3>> seen;
    // The record is idle again once the edit returns, so it is sampled from inside, when the host
    // is told that columns shifted. The commit gets there through the command's redo, which is why
    // the first sample has an operation, 2, and a nested one, 4; undo comes straight from the
    // stack and gives 3 with nothing nested.
    host.onColumnsShifted = [&] { seen.push_back({crash.operation.load(), crash.nestedOperation.load(), crash.stage.load()}); };
    tesk::editing::commitInsertBar(host, QStringLiteral("Insert"), 1, 0, Selection{}, std::nullopt);
    host.stack.undo();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::array<int, 3>{2, 4, 8})) << "Insert bar, Redo insert bar, Updating overview";
    EXPECT_EQ(seen[1], (std::array<int, 3>{3, 0, 8})) << "Undo insert bar";
    EXPECT_FALSE(crash.active.load());
    EXPECT_EQ(crash.operation.load(), 0);
}

// Inserting after index 2 of three bars appends at index 3 and puts the cursor on the new bar's
// first beat. Deleting that bar leaves indices 0 to 2, so the cursor, which would point past the
// end, falls back to 2.
TEST(BarCommand, InsertAfterTheLastBarAppendsAndDeletingTheLastBarMovesTheCursorBack)
{
    RecordingHost host(quarterScore(3));
    ScorePage& page = host.page();
    page.cursorBar = 2;
    page.cursorBeat = 3;
    tesk::editing::barCommand(host, QStringLiteral("Bar_InsertAfter"));
    EXPECT_EQ(host.score->barCount, 4);
    EXPECT_EQ(page.cursorBar, 3);
    EXPECT_EQ(page.cursorBeat, 0);
    EXPECT_EQ(host.stack.entries.back().command->text(), QStringLiteral("Insert a Bar"));

    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    EXPECT_EQ(host.score->barCount, 3);
    EXPECT_EQ(page.cursorBar, 2);
    EXPECT_EQ(host.stack.entries.back().command->text(), QStringLiteral("Delete Bar"));
    expectConsistent(*host.score);

    RecordingHost single(quarterScore(1));
    tesk::editing::barCommand(single, QStringLiteral("Bar_Delete"));
    EXPECT_EQ(single.score->barCount, 1);
    EXPECT_EQ(single.stack.entries.size(), 0u);
}

TEST(BarCommand, DeletingABarRepairsTheTiesThatCrossedIt)
{
    // Bar 1 ends with frets 3 and 4, bar 2 (deleted) plays fret 5, bar 3 opens with ties of frets 3 and 5.
    ScoreBuilder builder;
    builder.bar().beats(3, rest(duration(4))).beat(beat(duration(4), {note(1, 3), note(2, 4)}));
    builder.bar().beat(beat(duration(1), {note(2, 5)}));
    Json tieThree = note(1, 3);
    // Type value 2 marks a note held on from the previous one on its string, 1 a note that is
    // struck.
    tieThree["type"]["value"] = 2;
    Json tieFive = note(2, 5);
    tieFive["type"]["value"] = 2;
    builder.bar().beat(beat(duration(1), {tieThree, tieFive}));
    RecordingHost host(builder.take());
    host.page().cursorBar = 1;
    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    // Index 1 now holds the former bar 3, whose ties are judged against the notes ending bar 1.
    // String 1 has fret 3 on both sides and stays 2; string 2 goes from fret 4 to fret 5, so there
    // is nothing to hold and it becomes 1.
    const tesk::Measure& joined = host.score->tracks[0].measures[1];
    EXPECT_EQ(joined.beats[0].notes[0].type, 2) << "fret 3 is still continued";
    EXPECT_EQ(joined.beats[0].notes[1].type, 1) << "string 2 now follows fret 4";
    host.stack.undo();
    EXPECT_EQ(host.score->barCount, 3);
}

// Delete Bar on a bar with a sign says that the sign went and which jump it left with nowhere to go, with their bars
// in the tool tip; Undo brings them back.
TEST(BarCommand, DeletingABarWithASignSaysItWentAndWhichJumpItLeftWithNowhereToGo)
{
    // Four bars: a Coda on bar 1, a Da Coda after bar 3.
    Json document = quarterScore(4);
    document["song"]["measureHeaders"][0]["direction"] = {{"$type", "DirectionSign"}, {"name", "Coda"}};
    document["song"]["measureHeaders"][2]["fromDirection"] = {{"$type", "DirectionSign"}, {"name", "Da Coda"}};
    RecordingHost host(document);
    const std::string before = host.score->document.dump();
    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    ASSERT_EQ(host.score->barCount, 3);
    EXPECT_TRUE(host.saw("message Deleting the bar took off Coda: Da Coda jumps nowhere."));
    // Coda is named with the bar it stood on, 1, while Da Coda gets its bar after the deletion, 2
    // instead of 3. The tool tip is journalled last and uses no-break spaces within names and
    // before bar numbers.
    EXPECT_EQ(host.journal.back(), "tip Deleting the bar took off Coda\u00A0(bar\u00A01): Da\u00A0Coda\u00A0(bar\u00A02) jumps nowhere.");
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);

    // The bar after it carries no sign: nothing to say.
    host.page().cursorBar = 3;
    host.take();
    tesk::editing::barCommand(host, QStringLiteral("Bar_Delete"));
    ASSERT_EQ(host.score->barCount, 3);
    for (const std::string& entry : host.take())
        EXPECT_FALSE(entry.starts_with("message ") || entry.starts_with("tip ")) << entry;
}

// The new bar joins an ending when the bars on both sides belong to the same one. The first ending
// covers bars 3 and 4, with the repeat closing on 4, and the second starts at bar 5: an insertion
// between 3 and 4 gets 1, while one before 3 or between 4 and 5 gets 0.
TEST(BarCommand, ABarInsertedInsideAnEndingBelongsToIt)
{
    struct Case {
        const char* name;
        int cursorBar;  // 1-based
        const char* id;
        int ending;
        int closingBar;  // 1-based, after the insertion
    } const cases[] = {
        {"before the ending's last bar", 4, "Bar_Insert", 1, 5},
        {"after the ending's first bar", 3, "Bar_InsertAfter", 1, 5},
        {"before the ending's first bar", 3, "Bar_Insert", 0, 5},
        {"after the bar closing the repeat", 4, "Bar_InsertAfter", 0, 4},
        {"before the second ending", 5, "Bar_Insert", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host(twoEndings());
        const std::string before = host.score->document.dump();
        host.page().cursorBar = c.cursorBar - 1;
        tesk::editing::barCommand(host, QLatin1String(c.id));
        const int added = host.page().cursorBar;
        EXPECT_EQ(host.score->document["song"]["measureHeaders"][added]["repeatAlternative"], c.ending);
        for (const tesk::Track& track : host.score->tracks)
            EXPECT_EQ(track.measures[static_cast<std::size_t>(added)].repeatAlternative, c.ending);
        std::vector<int> closes;
        for (const tesk::Measure& bar : host.score->tracks[0].measures)
            closes.push_back(bar.repeatClose);
        std::vector<int> closing(7, -1);
        closing[static_cast<std::size_t>(c.closingBar - 1)] = 1;
        EXPECT_EQ(closes, closing) << "the repeat close stays on its bar";
        expectConsistent(*host.score);
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), before);
    }
}

TEST(BarCommand, AnEmptyBarInsertedBetweenANoteAndItsTieHasTheNoteStruckAgain)
{
    // Bar 1 ends with frets 3 and 4 on strings 1 and 2; bar 2 holds both on, then holds fret 3 on once more within
    // itself. The second track only rests.
    const auto tie = [](int string, int fret) {
        Json tied = note(string, fret);
        tied["type"]["value"] = 2;
        return tied;
    };
    ScoreBuilder builder;
    builder.track();
    builder.bar().beats(3, rest(duration(4))).beat(beat(duration(4), {note(1, 3), note(2, 4)}));
    builder.onTrack(1).beat(rest(duration(1)));
    builder.bar().onTrack(0).beat(beat(duration(4), {tie(1, 3), tie(2, 4)})).beat(beat(duration(4), {tie(1, 3)}));
    builder.beat(rest(duration(2)));
    builder.onTrack(1).beat(rest(duration(1)));
    RecordingHost host(builder.take());
    const std::string before = host.score->document.dump();

    host.page().cursorBar = 1;
    tesk::editing::barCommand(host, QStringLiteral("Bar_InsertAfter"));
    EXPECT_EQ(host.score->tracks[0].measures[1].beats[0].notes[0].type, 2) << "a bar after the ties leaves them";
    // Undo also returns the cursor to index 1, so the next command inserts in front of the ties.
    host.stack.undo();

    tesk::editing::barCommand(host, QStringLiteral("Bar_Insert"));
    const auto types = [&](int bar) {
        std::vector<int> found;
        for (const tesk::Beat& beat : host.score->tracks[0].measures[static_cast<std::size_t>(bar)].beats)
            for (const tesk::Note& note : beat.notes)
                found.push_back(note.type);
        return found;
    };
    // The ties have moved to index 2. Both opening notes now follow a bar without notes and turn
    // from 2 to 1, while the third still follows fret 3 within its own bar and stays 2.
    EXPECT_EQ(types(2), (std::vector<int>{1, 1, 2})) << "struck after the empty bar, then held on within the bar";
    const Json& moved = host.score->document["song"]["tracks"][0]["measures"][2]["voices"][0]["beats"];
    EXPECT_EQ(moved[0]["notes"][0]["type"]["value"], 1);
    EXPECT_EQ(moved[0]["notes"][1]["type"]["value"], 1);
    EXPECT_EQ(moved[1]["notes"][0]["type"]["value"], 2);
    EXPECT_TRUE(host.saw("cell 0 2"));
    EXPECT_FALSE(host.saw("cell 1 2")) << "the resting track keeps its bar";
    expectConsistent(*host.score);
    const std::string inserted = host.score->document.dump();

    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_EQ(types(1), (std::vector<int>{2, 2, 2}));
    host.stack.redo();
    EXPECT_EQ(host.score->document.dump(), inserted);
    EXPECT_EQ(types(2), (std::vector<int>{1, 1, 2}));
}

// Removing index 2 of three tracks leaves 1 as the highest index, so the current track drops to
// it. Moving that track up takes the selection along to index 0, and the track now in front
// carries number 1.
TEST(TrackCommand, RemovingTheLastTrackMakesTheNewLastTrackCurrent)
{
    RecordingHost host(quarterScore(2, 3));
    host.page().setCurrentTrack(2);
    tesk::editing::trackCommand(host, QStringLiteral("Track_Remove"));
    EXPECT_EQ(host.score->tracks.size(), 2u);
    EXPECT_EQ(host.page().currentTrack, 1);
    EXPECT_EQ(host.stack.entries.back().command->text(), QStringLiteral("Delete track"));
    tesk::editing::trackCommand(host, QStringLiteral("Track_MoveUp"));
    EXPECT_EQ(host.page().currentTrack, 0);
    EXPECT_EQ(host.score->document["song"]["tracks"][0]["number"], 1);
    host.busy = true;
    tesk::editing::trackCommand(host, QStringLiteral("Track_Remove"));
    EXPECT_EQ(host.score->tracks.size(), 2u) << "nothing while a load or a save runs";
}

}
