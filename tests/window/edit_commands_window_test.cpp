// The bar, track and voice commands through the window: the overview, the track list and the modified mark
// follow each edit and its undo, failures show in the "Bar editing" box, the rhythm and effect actions show the
// cursor beat, and an edited score saves as a verified ".gp5" file that reads back as edited.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/status/track_overview.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Two tracks "Lead" and "Bass" over four bars: notes in bar 1 of Lead and bar 2 of Bass, a marker "Verse" on
// bar 3, lyrics on Bass starting in bar 2; in bar 4 Lead's second voice plays a half note on strings 2 and 3.
std::shared_ptr<tesk::Score> songScore()
{
    // Track and bar indices in the document count from 0, but trackChoice and startingMeasure
    // count from 1: the 2 in each means the track at index 1 and the bar at index 1.
    ScoreBuilder builder;
    builder.track();
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.song()["tracks"][1]["name"] = "Bass";
    builder.song()["tracks"][1]["number"] = 2;
    // The unusual velocity and sound length let a later test tell values read from the note from
    // defaults: they must show as the "p" dynamic and as 50%.
    Json soft = note(1, 5);
    soft["velocity"] = 47;
    soft["durationPercent"] = 0.5;
    builder.bar().onTrack(0).beats(4, beat(duration(4), {soft}));
    builder.bar().onTrack(1).beats(4, beat(duration(4), {note(2, 3)}));
    builder.bar();
    Json marker = kind("Marker");
    marker["title"] = "Verse";
    // The marker can be set only now, because the header at index 2 belongs to the bar added just
    // above.
    builder.song()["measureHeaders"][2]["marker"] = marker;
    builder.bar().onTrack(0).voice(1).beat(beat(duration(2), {note(2, 7), note(3, 9)}));
    builder.song()["lyrics"]["trackChoice"] = 2;
    builder.song()["lyrics"]["lines"][0]["startingMeasure"] = 2;
    builder.song()["lyrics"]["lines"][0]["lyrics"] = "Hello there";
    return std::make_shared<tesk::Score>(builder.document());
}

// Each test gets its own fixture object, so the undo stack starts empty and the notices start
// clear. The window is declared last and is therefore destroyed first, before the notices and the
// folder it was given.
struct EditWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
        window->installScore(songScore(), true);
    }

    // Tracks, bars and beats count from 0 and strings from 1. The cursor fields are written
    // directly, so the views and the action states have to be brought up to date by the two calls
    // at the end; without them the checks on actions would read the state of the old position.
    void cursorTo(int track, int bar, int beat = 0, int string = 1)
    {
        window->selectTrack(track);
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = beat;
        window->scorePage->cursorString = string;
        window->syncViewsToCursor(false);
        window->refreshActionStates();
    }

    void dispatch(const char* id) { window->dispatch(QLatin1String(id), QLatin1String(id)); }

    // A column whose header has a tool tip gets a star, which is how the marker's column is
    // recognised: "3*" is bar 3 with "Verse" on it. A column without a header item reads "?".
    QStringList headerTexts() const
    {
        QStringList texts;
        for (int column = 0; column < window->trackOverview->columnCount(); ++column) {
            const QTableWidgetItem* item = window->trackOverview->horizontalHeaderItem(column);
            texts << (item != nullptr ? item->text() + (item->toolTip().isEmpty() ? "" : "*") : QStringLiteral("?"));
        }
        return texts;
    }

    // An id without an action counts as unchecked, so a negative check does not show that the
    // action exists.
    bool checked(const char* id) const
    {
        const QAction* action = window->actions.value(QLatin1String(id));
        return action != nullptr && action->isChecked();
    }
};

TEST_F(EditWindow, InsertingABarMovesTheOverviewColumnsAndUndoTakesThemBack)
{
    // The new bar goes in at index 1, before the cursor's bar, and everything from there on moves
    // by one: Bass's notes from index 1 to 2, the marker from 2 to 3, the lyrics' start from bar 2
    // to bar 3. The cursor keeps its index and so stands on the new bar.
    cursorTo(0, 1);
    dispatch("Bar_Insert");
    ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(window->score->barCount, 5);
    EXPECT_EQ(headerTexts(), (QStringList{"1", "2", "3", "4*", "5"}));
    const tesk::overview::NoteFlags inserted{{1, 0, 0, 0, 1}, {0, 0, 1, 0, 0}};
    EXPECT_EQ(window->trackOverview->barHasNotes, inserted);
    EXPECT_EQ(window->trackOverview->markerHeader->markers.at(0).bar, 3);
    EXPECT_EQ(window->scorePage->cursorBar, 1);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(window->score->document["song"]["lyrics"]["lines"][0]["startingMeasure"], 3);

    dispatch("Edit_Undo");
    EXPECT_EQ(headerTexts(), (QStringList{"1", "2", "3*", "4"}));
    // These are the flags of the installed score: Lead has notes in bars 1 and 4, the latter only
    // in its second voice, and Bass in bar 2.
    const tesk::overview::NoteFlags before{{1, 0, 0, 1}, {0, 1, 0, 0}};
    EXPECT_EQ(window->trackOverview->barHasNotes, before);
    EXPECT_FALSE(window->isWindowModified());
    dispatch("Edit_Redo");
    EXPECT_EQ(window->score->barCount, 5);
}

TEST_F(EditWindow, MixedEditsUndoneToTheStartShowNoModifiedMark)
{
    // The dumped text is compared at the end, so the undo steps must restore the whole document
    // and not just the parts checked on the way.
    const std::string original = window->score->document.dump();
    cursorTo(1, 3);
    dispatch("Bar_InsertAfter");
    dispatch("Bar_Delete");
    cursorTo(1, 0);
    // The lyrics belong to Bass, so their track number follows the move from 2 to 1. Removing that
    // track then leaves 0, meaning no track, where removing Lead would have left the 1 in place.
    dispatch("Track_MoveUp");
    EXPECT_EQ(window->trackTable->item(0, 1)->text(), QStringLiteral("Bass"));
    EXPECT_EQ(window->score->document["song"]["lyrics"]["trackChoice"], 1);
    dispatch("Track_Remove");
    EXPECT_EQ(window->score->tracks.size(), 1u);
    EXPECT_EQ(window->trackTable->rowCount(), 1);
    EXPECT_EQ(window->score->document["song"]["lyrics"]["trackChoice"], 0);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    // Undoing until the index is 0 keeps the test independent of how many steps the edits made.
    while (window->undoStack.index > 0)
        dispatch("Edit_Undo");
    EXPECT_EQ(window->score->document.dump(), original);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->trackTable->rowCount(), 2);
    EXPECT_EQ(window->trackOverview->rowCount(), 2);
}

TEST_F(EditWindow, RefusalsShowInTheBarEditingBoxAndBarClearAsksForItsBars)
{
    // A bar here is 3840 ticks long, so a bar after this one would start exactly at 2147483647,
    // the largest signed 32-bit value, and end beyond it.
    window->score->document["song"]["measureHeaders"][3]["start"] = 2147483647 - 3840;
    // The document was edited in place, so a new score is built from a copy of it to make the
    // parsed tracks and bars agree.
    window->installScore(std::make_shared<tesk::Score>(Json(window->score->document)), true);
    cursorTo(0, 3);
    dispatch("Bar_InsertAfter");
    EXPECT_EQ(notices, QStringList{"Bar editing: Score timeline exceeds its supported length."});
    EXPECT_EQ(window->score->barCount, 4);
    // A refused command must leave no undo step behind.
    EXPECT_EQ(window->undoStack.entries.size(), 0u);

    // The refusal's text is cleared, or it would be taken for a notice from Bar_Clear below.
    notices.clear();
    QStringList asked;
    // The script answers the dialog in the user's place; rejecting it plays the part of Cancel.
    window->modalRunner.setScript([&asked](QDialog& dialog) {
        asked << dialog.windowTitle();
        dialog.reject();
    });
    const std::string before = window->score->document.dump();
    dispatch("Bar_Clear");
    EXPECT_EQ(asked, QStringList{"Clear Bars"});
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_EQ(window->score->document.dump(), before) << "a cancelled dialog clears nothing";
}

TEST_F(EditWindow, TheOnlyBarAndTheOnlyTrackStay)
{
    // With one bar and one track, each of the three commands would empty the score or has nowhere
    // to move to. They do nothing quietly: no undo step and no notice.
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(1, 0)}));
    window->installScore(std::make_shared<tesk::Score>(builder.document()), true);
    cursorTo(0, 0);
    dispatch("Bar_Delete");
    dispatch("Track_Remove");
    dispatch("Track_MoveDown");
    EXPECT_EQ(window->undoStack.entries.size(), 0u);
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(EditWindow, MovingANoteToTheActiveVoiceIsOneStepAndAClashIsReported)
{
    // The cursor is on string 3 of bar 4, where Lead has notes only in the second voice: fret 7 on
    // string 2 and fret 9 on string 3.
    cursorTo(0, 3, 0, 3);
    ASSERT_TRUE(window->actions.value(QStringLiteral("Voice_MoveNoteToActive"))->isEnabled());
    dispatch("Voice_MoveNoteToActive");
    // A measure lists the beats of its voices together, so the move shows as a second beat: fret 9
    // alone in voice 0, and the other note left in its old beat. The reference is not used after
    // the undo, where the measure is looked up again.
    const tesk::Measure& bar = window->score->tracks[0].measures[3];
    ASSERT_EQ(bar.beats.size(), 2u);
    EXPECT_EQ(bar.beats[0].voice, 0);
    EXPECT_EQ(bar.beats[0].notes.at(0).fret, 9);
    EXPECT_EQ(bar.beats[1].notes.size(), 1u);

    // The moved note is back in the second voice after the undo, and moving onto a used string is refused.
    dispatch("Edit_Undo");
    EXPECT_EQ(window->score->tracks[0].measures[3].beats.size(), 1u);
    Json edited = window->score->document;
    // The first voice gets a half note on string 2, at the same tick as the second voice's note on
    // that string, so moving that one would put two notes on one string.
    edited["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"] =
        Json::array({[] {
            Json b = beat(duration(2), {note(2, 1)});
            // The start is set by hand to match bar 4: the first bar starts at tick 960 and three
            // bars of 3840 follow, giving 12480.
            b["start"] = 960 + 3 * 3840;
            return b;
        }()});
    window->commitDocument(QStringLiteral("Setup"), edited, MainWindow::Selection{0, 3, 0, 0, 2});
    cursorTo(0, 3, 0, 2);
    // The setup is an undo step of its own, so the count is taken after it.
    const int steps = window->undoStack.index;
    dispatch("Voice_MoveNoteToActive");
    EXPECT_EQ(window->undoStack.index, steps);
    // This refusal goes to the status bar and not to a notice box.
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("That string already contains a note in the active voice."));
}

TEST_F(EditWindow, TheRhythmEffectAndDynamicActionsShowTheCursorNote)
{
    // The cursor is on the second quarter of bar 1, whose note carries velocity 47 and half its
    // sound length.
    cursorTo(0, 0, 1, 1);
    EXPECT_TRUE(checked("Rhythm_Quarter"));
    EXPECT_FALSE(checked("Rhythm_Eighth"));
    EXPECT_TRUE(checked("Dynamic_p")) << "velocity 47";
    EXPECT_EQ(window->entryVelocity, 47);
    EXPECT_TRUE(checked("Voice_Edit_1"));
    const QAction* sound = window->actions.value(QStringLiteral("Note_SoundDuration"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->text(), QStringLiteral("50%"));
    // The button is found through its default action, the link by which a tool button shows an
    // action's text.
    QToolButton* soundButton = nullptr;
    for (QToolButton* button : window->findChildren<QToolButton*>())
        if (button->defaultAction() == sound)
            soundButton = button;
    ASSERT_NE(soundButton, nullptr);
    EXPECT_EQ(soundButton->text(), QStringLiteral("50%"));
    EXPECT_EQ(soundButton->toolButtonStyle(), Qt::ToolButtonTextOnly);
    // The text needs 24 pixels of room beyond its own width, so the percentage is not cut off.
    EXPECT_GE(soundButton->width(), soundButton->fontMetrics().horizontalAdvance(QStringLiteral("50%")) + 24);
    const QAction* tempo = window->actions.value(QStringLiteral("Tempo_StartingTempo"));
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->iconText(), QString::number(window->score->tempo));

    // The bar's header marks follow the cursor too.
    cursorTo(0, 2);
    EXPECT_FALSE(checked("Dynamic_p")) << "no note: the entry velocity stays";
    EXPECT_EQ(window->entryVelocity, 47);
    EXPECT_EQ(sound->text(), QStringLiteral("100%"));
}

TEST_F(EditWindow, AnEditedScoreSavesVerifiedAndReadsBackAsEdited)
{
    // The empty bar goes in front of bar 1, so Lead's notes move to index 1, Bass's to index 2 and
    // the marker to index 3. Bass then moves up, which is why the checks on the reread score find
    // it at index 0 and Lead at index 1.
    cursorTo(0, 0);
    dispatch("Bar_Insert");
    cursorTo(1, 0);
    dispatch("Track_MoveUp");
    ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    const QString path = folder.filePath(QStringLiteral("edited.gp5"));
    window->saveTo(path);
    // The save is still running when saveTo returns, and events have to be processed for it to
    // finish. The deadline of 30 seconds keeps a stuck save from hanging the test.
    const QDeadlineTimer deadline(30000);
    while (window->saving && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    EXPECT_FALSE(window->isWindowModified());

    const tesk::Score reread(tesk::gp::readFile(path));
    // The counts are asserted, not just expected, because the lines below index into these lists.
    ASSERT_EQ(reread.barCount, 5);
    ASSERT_EQ(reread.tracks.size(), 2u);
    EXPECT_EQ(reread.tracks[0].name, "Bass");
    EXPECT_TRUE(reread.tracks[1].measures[0].beats.empty()) << "the inserted bar is empty";
    EXPECT_EQ(reread.tracks[1].measures[1].beats.at(0).notes.at(0).fret, 5);
    EXPECT_EQ(reread.tracks[0].measures[2].beats.at(0).notes.at(0).fret, 3);
    EXPECT_EQ(reread.tracks[1].measures[3].markerTitle, "Verse");
    EXPECT_EQ(reread.document["song"]["lyrics"]["trackChoice"], 1);
    EXPECT_EQ(reread.document["song"]["lyrics"]["lines"][0]["startingMeasure"], 3);
}

}
