// The piano roll inside the window: View > Piano Roll shows the cursor's track and voice of a real score, every
// installed score reaches it, navigation moves its cursor, undo steps refresh it, the wheel zooms it and the track
// list's size step and multitrack buttons shape it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

#include "editing/score_edit_command.h"
#include "model/score.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/common/corpus_folder.h"
#include "tests/model/score_builder.h"
#include "tests/window/piano_roll_window_fixture.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/files/score_files.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Three bars of four quarters on a six-string track and a second track of four strings.
std::shared_ptr<tesk::Score> rollTracks()
{
    ScoreBuilder builder;
    builder.track(4);
    for (int bar = 0; bar < 3; ++bar) {
        builder.bar();
        builder.onTrack(0).beats(4, beat(duration(4), {note(1, bar)}));
        builder.onTrack(1).beats(2, beat(duration(2), {note(2, bar + 3)}));
    }
    builder.song()["tracks"][1]["isPercussionTrack"] = false;
    return std::make_shared<tesk::Score>(builder.document());
}

struct PianoRollWindow : PianoRollWindowFixture {};

TEST_F(PianoRollWindow, ViewPianoRollShowsTheCursorsTrackAndVoiceOfARealScore)
{
    window->installScore(tesk::scoreFiles::loadScore(corpusFolder() + QStringLiteral("/gp5/full-song.gp5")), true);
    ASSERT_GE(window->score->tracks.size(), 2u);
    window->selectTrack(1);
    window->scorePage->cursorVoice = 1;
    trigger("View_PianoRoll");
    EXPECT_EQ(window->editorViews->currentWidget(), window->pianoRoll);
    EXPECT_TRUE(window->pianoRoll->isVisible());
    EXPECT_EQ(canvas().score(), window->score.get());
    EXPECT_EQ(canvas().track(), 1);
    EXPECT_EQ(canvas().voice(), 1);
    EXPECT_TRUE(canvas().hasFocus());

    window->scorePage->cursorVoice = 0;
    window->syncViewsToCursor(false);
    EXPECT_EQ(canvas().voice(), 0);
    EXPECT_FALSE(canvas().items().isEmpty());
    // Its bars are the compiled track's, note for note.
    PianoRollCanvas fresh;
    fresh.setScore(window->score.get());
    fresh.setViewState(1, 0, canvas().insertionLength(), canvas().transposition(), 1.0, 1.0);
    ASSERT_EQ(fresh.items().size(), canvas().items().size());
    for (qsizetype i = 0; i < fresh.items().size(); ++i)
        EXPECT_EQ(PianoRollCanvas::keyOf(fresh.items()[i]), PianoRollCanvas::keyOf(canvas().items()[i]));
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(PianoRollWindow, EveryInstalledScoreReachesThePianoRollEvenWhileThePageIsShown)
{
    EXPECT_EQ(window->editorViews->currentIndex(), 0);
    auto first = rollTracks();
    window->installScore(first, true);
    EXPECT_EQ(window->pianoRoll->score(), first.get());
    EXPECT_EQ(canvas().score(), first.get());
    EXPECT_EQ(canvas().items().size(), 12);
    window->newScore();
    EXPECT_EQ(window->pianoRoll->score(), window->score.get());
    EXPECT_EQ(canvas().track(), 0);
    EXPECT_TRUE(canvas().items().isEmpty());
}

// A bass line on the low strings (E1 to G1) and a melody high on the neck (C6 to D#6): whichever the score holds,
// the piano roll opens with its notes on screen, not on empty rows with only the arrows that point beyond its
// edges; the first time it is shown, and for a score opened while it is shown.
TEST_F(PianoRollWindow, ThePianoRollOpensOnTheTracksNotes)
{
    struct Case {
        const char* name;
        std::vector<int> tuning;
        int string;
        int firstFret;  // four quarters on that string, fret after fret
    };
    const Case cases[] = {
        {"low notes of a bass", {43, 38, 33, 28, 23, 18}, 4, 0},
        {"a melody high on the neck", {64, 59, 55, 50, 45, 40}, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        for (std::size_t s = 0; s < c.tuning.size(); ++s)
            builder.song()["tracks"][0]["strings"][s]["value"] = c.tuning[s];
        for (int bar = 0; bar < 2; ++bar) {
            builder.bar();
            for (int beatIndex = 0; beatIndex < 4; ++beatIndex)
                builder.beat(beat(duration(4), {note(c.string, c.firstFret + beatIndex)}));
        }
        window->installScore(std::make_shared<tesk::Score>(builder.document()), true);
        trigger("View_PianoRoll");
        const QDeadlineTimer settled(300);
        while (!settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(canvas().items().size(), 8);
        const QScrollArea& area = *window->pianoRoll->scrollArea();
        const QRect shown(0, area.verticalScrollBar()->value(), area.viewport()->width(), area.viewport()->height());
        for (const PianoRollCanvas::NoteItem& item : canvas().items())
            EXPECT_TRUE(shown.contains(QPoint(shown.left() + 1, int(item.rect.center().y())))) << "pitch " << item.pitch;
    }
}

TEST_F(PianoRollWindow, BarAndFileNavigationMoveTheCanvasCursor)
{
    window->installScore(rollTracks(), true);
    trigger("View_PianoRoll");
    trigger("Bar_Next");
    EXPECT_EQ(canvas().cursorMeasure(), 1);
    EXPECT_EQ(canvas().cursorTick(), 4800);
    trigger("Navigate_FileEnd");
    EXPECT_EQ(canvas().cursorMeasure(), 2);
    EXPECT_EQ(canvas().cursorTick(), 960 + 3 * 3840 - 1);
    EXPECT_TRUE(canvas().selection.isEmpty());
    trigger("Navigate_SelectFileStart");
    EXPECT_EQ(canvas().cursorMeasure(), 0);
    EXPECT_EQ(canvas().cursorTick(), 960);
    EXPECT_EQ(canvas().selection.size(), 12);
    trigger("Track_Next");
    EXPECT_EQ(canvas().track(), 1);
    EXPECT_EQ(canvas().items().size(), 6);
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(PianoRollWindow, ScoreTranspositionFollowsThePreferencesExceptOnDrums)
{
    ScoreBuilder builder;
    builder.track(6).bar();
    builder.song()["tracks"][1]["isPercussionTrack"] = true;
    // A guitar tuned a whole step down shows its pitches as written in standard tuning.
    for (std::size_t string = 0; string < 6; ++string)
        builder.song()["tracks"][0]["strings"][string]["value"] =
            builder.song()["tracks"][0]["strings"][string]["value"].get<int>() - 2;
    window->installScore(std::make_shared<tesk::Score>(builder.document()), true);
    window->preferences.fixedTransposition = false;
    EXPECT_EQ(window->scoreTransposition(0), 2);
    EXPECT_EQ(window->scoreTransposition(1), 0);
    EXPECT_EQ(window->scoreTransposition(2), 0);
    EXPECT_EQ(window->scoreTransposition(-1), 0);
    window->preferences.fixedTransposition = true;
    window->preferences.transpositionSemitones = -3;
    EXPECT_EQ(window->scoreTransposition(0), -3);
    EXPECT_EQ(window->scoreTransposition(1), 0);

    trigger("View_PianoRoll");
    EXPECT_EQ(canvas().transposition(), -3);
    EXPECT_EQ(window->pianoRoll->transposition, -3);
    // Taking the drum track takes its transposition with it.
    window->selectTrack(1);
    EXPECT_EQ(canvas().track(), 1);
    EXPECT_EQ(canvas().transposition(), 0);
}

TEST_F(PianoRollWindow, UndoStepsRefreshTheBarsTheyChangedOrTheWholeScore)
{
    window->installScore(rollTracks(), true);
    trigger("View_PianoRoll");
    tesk::Score& live = *window->score;
    const auto push = [this] {
        window->undoStack.push(new ScoreEditCommand(QStringLiteral("Edit"), [](bool) {}, 0));
    };
    live.tracks[0].measures[1].beats[0].notes[0].fret = 9;
    window->changedMeasures = {{0, 1}};
    push();
    EXPECT_EQ(canvas().items()[4].pitch, 73);
    EXPECT_TRUE(window->changedMeasures.empty());

    // A step that names no bars hands over the whole score again, unless an edit already did.
    live.tracks[0].measures[2].beats[0].notes[0].fret = 10;
    window->pianoRollUpdated = true;
    push();
    EXPECT_EQ(canvas().items()[8].pitch, 66);
    EXPECT_FALSE(window->pianoRollUpdated);
    push();
    EXPECT_EQ(canvas().items()[8].pitch, 74);
}

TEST_F(PianoRollWindow, TheWheelOverThePianoRollZoomsItAndRemembersTheZoom)
{
    window->installScore(rollTracks(), true);
    trigger("View_PianoRoll");
    QWheelEvent wheel(QPointF(40, 40), QPointF(40, 40), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&canvas(), &wheel);
    EXPECT_DOUBLE_EQ(window->pianoRoll->horizontalZoom(), 1.05);
    EXPECT_EQ(window->preferences.pianoRollHorizontalZoom, 105);
    QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("PianoRoll/HorizontalZoom")).toInt(), 105);
    // The zoom taken from the preferences when the layout is shown again.
    trigger("View_PageMode");
    trigger("View_PianoRoll");
    EXPECT_DOUBLE_EQ(window->pianoRoll->horizontalZoom(), 1.05);
}

TEST_F(PianoRollWindow, TheTrackListsSizeStepAndMultitrackButtonsShapeThePianoRoll)
{
    window->installScore(rollTracks(), true);
    trigger("View_PianoRoll");
    window->preferences.timelineSize = 0;
    window->applyTrackListMetrics();
    const QWidget* column = window->pianoRoll->findChild<QWidget*>(QStringLiteral("PianoRollKeyboardColumn"));
    const QWidget* corner = window->pianoRoll->findChild<QWidget*>(QStringLiteral("PianoRollRulerCorner"));
    ASSERT_NE(column, nullptr);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(column->minimumWidth(), 125);
    EXPECT_EQ(column->maximumWidth(), 125);
    EXPECT_EQ(corner->minimumSize(), QSize(125, 24));
    EXPECT_EQ(corner->maximumSize(), QSize(125, 24));

    trigger("View_Multitrack");
    EXPECT_TRUE(canvas().multitrack());
    EXPECT_EQ(canvas().ghosts().size(), 6);
    window->scorePage->excludedTracks = {1};
    window->updateMultitrackToggles();
    EXPECT_TRUE(canvas().ghosts().isEmpty());
}

TEST_F(PianoRollWindow, CommitsAndTheirUndoRefreshThePianoRoll)
{
    window->installScore(rollTracks(), true);
    trigger("View_PianoRoll");
    ASSERT_EQ(canvas().items().size(), 12);

    // One measure: the bar's notes are collected again from what the commit left.
    Json bar = window->score->document["song"]["tracks"][0]["measures"][1];
    bar["voices"][0]["beats"][0]["notes"][0]["value"] = 7;
    window->commitSingleMeasure(QStringLiteral("Enter fret"), 0, 1, bar, {0, 1, 0, 0, 1}, false);
    EXPECT_EQ(canvas().items()[4].pitch, 71);
    window->undoStack.undo();
    EXPECT_EQ(canvas().items()[4].pitch, 65);
    window->undoStack.redo();
    EXPECT_EQ(canvas().items()[4].pitch, 71);

    // A whole document: the other track's ghosts and the shown bars follow.
    trigger("View_Multitrack");
    Json document = window->score->document;
    document["song"]["tracks"][1]["measures"][2]["voices"][0]["beats"][0]["notes"][0]["value"] = 9;
    window->commitDocument(QStringLiteral("Transpose"), document, {0, 2, 0, 0, 1});
    EXPECT_EQ(canvas().score(), window->score.get());
    bool found = false;
    for (const PianoRollCanvas::GhostNote& ghost : canvas().ghosts())
        found = found || (ghost.tick == 960 + 2 * 3840 && ghost.pitch == 50 + 9 + window->scoreTransposition(1));
    EXPECT_TRUE(found);

    // Bars inserted and deleted in place.
    trigger("Bar_Insert");
    EXPECT_EQ(canvas().measureX().size(), 4u);
    trigger("Edit_Undo");
    EXPECT_EQ(canvas().measureX().size(), 3u);
    trigger("Bar_Delete");
    EXPECT_EQ(canvas().measureX().size(), 2u);
    trigger("Edit_Undo");
    EXPECT_EQ(canvas().measureX().size(), 3u);
    EXPECT_EQ(canvas().items()[4].pitch, 71);
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(PianoRollWindow, CommitsMadeWhileThePageIsShownAreThereWhenThePianoRollComesBack)
{
    window->installScore(rollTracks(), true);
    ASSERT_FALSE(window->pianoRoll->isVisible());
    Json bar = window->score->document["song"]["tracks"][0]["measures"][1];
    bar["voices"][0]["beats"][0]["notes"][0]["value"] = 7;
    window->commitSingleMeasure(QStringLiteral("Enter fret"), 0, 1, bar, {0, 1, 0, 0, 1}, false);
    trigger("View_PianoRoll");
    ASSERT_EQ(canvas().items().size(), 12);
    EXPECT_EQ(canvas().items()[4].pitch, 71);

    // An undo while the page is shown again, then a bar inserted in front of the edited one.
    trigger("View_PageMode");
    window->undoStack.undo();
    window->setCursorBar(0);
    trigger("Bar_Insert");
    trigger("View_PianoRoll");
    ASSERT_EQ(canvas().measureX().size(), 4u);
    ASSERT_EQ(canvas().items().size(), 12);
    EXPECT_EQ(canvas().items()[4].measure, 2);
    EXPECT_EQ(canvas().items()[4].pitch, 65);
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(PianoRollWindow, NewNotesTakeTheEntryDuration)
{
    window->installScore(rollTracks(), true);
    trigger("View_PianoRoll");
    window->entryDuration = tesk::testing::duration(8);
    window->syncRhythm(false);
    EXPECT_EQ(canvas().insertionLength(), 480);
    window->entryDuration = tesk::testing::duration(4, true);
    window->syncViewsToCursor(false);
    EXPECT_EQ(canvas().insertionLength(), 1440);
}

}

