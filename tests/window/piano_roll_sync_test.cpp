// How the piano-roll pane follows the window, without a window: the cursor's track, voice and bar, the
// transposition, the length of new notes and the preferences shown with the layout.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "app/preferences.h"
#include "model/score.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "window/navigation/piano_roll_sync.h"

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace rollSync = tesk::pianoRollSync;

// Builds four bars of whole notes: track 0 has string 1 in voice 0 and string 6 in voice 1, track
// 1 has string 2. The fret equals the bar index, and each voice holds one note per bar, so item 0
// of a shown voice is the note of bar 0.
std::shared_ptr<tesk::Score> syncedScore()
{
    ScoreBuilder builder;
    builder.track(4);
    for (int bar = 0; bar < 4; ++bar) {
        builder.bar();
        builder.onTrack(0).beat(beat(duration(1), {note(1, bar)}));
        builder.onTrack(0).voice(1).beat(beat(duration(1), {note(6, bar)}));
        builder.onTrack(1).voice(0).beat(beat(duration(1), {note(2, bar)}));
    }
    return std::make_shared<tesk::Score>(builder.document());
}

struct PianoRollSync : ::testing::Test {
    std::shared_ptr<tesk::Score> score = syncedScore();
    // Equal in content but a separate object, so a swap hands the view a different pointer. The
    // view gets raw pointers; these members keep both scores alive and, declared before the view,
    // outlive it.
    std::shared_ptr<tesk::Score> spare = syncedScore();
    std::unique_ptr<PianoRollView> view;

    void SetUp() override
    {
        // Qt needs its application object before any widget is constructed.
        windowApplication();
        view = std::make_unique<PianoRollView>(score.get(), 0, 0, nullptr);
        // Starts with the flag cleared, so the first step is judged as a plain move and not as the
        // arrival of a new score.
        view->scoreReplaced = false;
    }

    PianoRollCanvas& canvas() const { return *view->canvas(); }
};

TEST_F(PianoRollSync, TheCursorBringsAVoiceTrackOrNewScoreAlongButNotAMoveWithinTheShownOne)
{
    struct Step {
        const char* name;
        rollSync::Cursor cursor;
        int transposition;
        bool replaceScore;
        int track;
        int voice;
        int cursorMeasure;
    };
    // The steps share one view and depend on their order. The first asks for bar 2 but expects 0,
    // as track 0, voice 0 is already shown; the fourth keeps track 1, voice 0, so only the
    // replaced score can bring the cursor from bar 3 to bar 1.
    const Step steps[] = {
        {"a move within the shown track and voice leaves the canvas cursor", {0, 0, 2}, 0, false, 0, 0, 0},
        {"another voice", {0, 1, 2}, 0, false, 0, 1, 2},
        {"another track", {1, 0, 3}, 0, false, 1, 0, 3},
        {"a new score", {1, 0, 1}, 0, true, 1, 0, 1},
        {"a bar past the end is the last", {1, 0, 1}, 0, true, 1, 0, 3},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.replaceScore) {
            std::swap(score, spare);
            view->setScore(score.get());
        }
        rollSync::Cursor cursor = step.cursor;
        // Overrides the bar in the last row of the table: 40 must be clamped to 3, the last index
        // of four bars.
        if (index++ == 4)
            cursor.bar = 40;
        rollSync::followCursor(*view, cursor, step.transposition);
        EXPECT_EQ(canvas().track(), step.track);
        EXPECT_EQ(canvas().voice(), step.voice);
        EXPECT_EQ(canvas().cursorMeasure(), step.cursorMeasure);
        // Checked only where a score was replaced: following the cursor must use up the flag.
        EXPECT_FALSE(view->scoreReplaced && step.replaceScore);
    }
    rollSync::followCursor(*view, {1, 0, 1}, 5);
    EXPECT_EQ(canvas().transposition(), 5);
    // Bar 0 has fret 0 on string 2, so the pitch is 50 + 0 + 5 = 55.
    EXPECT_EQ(canvas().items()[0].pitch, 50 + 5);  // the builder's four strings: 55 50 45 40
}

TEST_F(PianoRollSync, ATrackChangeTakesTheTrackItsTranspositionAndTheBarsStart)
{
    canvas().showCursorAt(0, 960);
    rollSync::followTrack(*view, {0, 0, 2}, 0);
    EXPECT_EQ(canvas().cursorMeasure(), 0);  // nothing changed, nothing asked
    // The same call that was ignored above now moves the cursor, because a pending sync overrides
    // the unchanged track and voice. It is cleared once served.
    view->pendingCursorSync = true;
    rollSync::followTrack(*view, {0, 0, 2}, 0);
    EXPECT_EQ(canvas().cursorMeasure(), 2);
    EXPECT_FALSE(view->pendingCursorSync);
    rollSync::followTrack(*view, {1, 1, 3}, -2);
    EXPECT_EQ(canvas().track(), 1);
    EXPECT_EQ(canvas().voice(), 1);
    EXPECT_EQ(canvas().transposition(), -2);
    // Bar 0 starts at tick 960 and each bar lasts 3840, so bar 3 starts at 12480.
    EXPECT_EQ(canvas().cursorTick(), 960 + 3 * 3840);
}

TEST_F(PianoRollSync, NewNotesTakeTheEntryDurationsTicks)
{
    // With 960 ticks to a quarter, a dotted sixteenth is 240 + 120 = 360 and an eighth triplet 480
    // * 2 / 3 = 320. An empty object falls back to 240, a sixteenth.
    const std::pair<Json, int> cases[] = {
        {duration(4), 960}, {duration(16, true), 360}, {duration(8, false, 3, 2), 320}, {Json::object(), 240}};
    for (const auto& [value, ticks] : cases)
        EXPECT_EQ(rollSync::insertionLength(value), ticks) << value.dump();
    rollSync::setInsertionLength(*view, 960);
    EXPECT_EQ(canvas().insertionLength(), 960);
    // Zero is raised to one tick, so a new note cannot have an empty length.
    rollSync::setInsertionLength(*view, 0);
    EXPECT_EQ(canvas().insertionLength(), 1);
}

TEST_F(PianoRollSync, ShowingTheLayoutAppliesThePreferencesWithoutNotice)
{
    Preferences preferences;
    preferences.pianoRollHorizontalZoom = 150;
    preferences.pianoRollVerticalZoom = 80;
    preferences.alternateTrackOpacity = 40;
    int notices = 0;
    view->zoomChanged = [&notices](int, int) { ++notices; };
    // Sets a playhead first, so that the -1 expected below proves that showing the layout removed
    // it.
    view->setPlayhead(2000, false);
    rollSync::showLayout(*view, score.get(), preferences, {1, 0, 2}, 3, 480);
    // Preferences hold whole percentages, the view holds factors: 150 becomes 1.5.
    EXPECT_DOUBLE_EQ(view->horizontalZoom(), 1.5);
    EXPECT_DOUBLE_EQ(view->verticalZoom(), 0.8);
    EXPECT_EQ(notices, 0);
    EXPECT_DOUBLE_EQ(canvas().ghostOpacity, 0.4);
    EXPECT_EQ(canvas().track(), 1);
    EXPECT_EQ(canvas().transposition(), 3);
    EXPECT_EQ(canvas().insertionLength(), 480);
    EXPECT_EQ(canvas().cursorMeasure(), 2);
    EXPECT_EQ(canvas().playheadTick(), -1);

    // Runs from track 1, bar 2, so both the track and the bar have to change to reach the start.
    rollSync::resetToStart(*view);
    EXPECT_EQ(canvas().track(), 0);
    EXPECT_EQ(canvas().cursorMeasure(), 0);
    EXPECT_EQ(canvas().cursorTick(), 960);
    EXPECT_EQ(view->scrollArea()->horizontalScrollBar()->value(), 0);
}

}
