// The drum pads in the shown window: they light for the drum notes at the cursor, a click or a pad shortcut
// enters or removes the pad's note as one undo step that undo takes back byte for byte, the pad editor runs
// through the window's modal runner, and nothing changes on a pitched track, while a playback position shows or
// a save runs; a commit that fails beeps and leaves score and history as they were.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <set>
#include <string>

#include "editing/document_access.h"
#include "model/score.h"
#include "pianoroll/piano_roll_edit.h"
#include "panels/instrument_toolbar.h"
#include "panels/percussion_pads.h"
#include "tests/common/modal_script.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"
#include "tests/window/deferred_layout.h"
#include "tests/window/event_settling.h"
#include "tests/window/key_events.h"
#include "tests/window/quiet_window.h"
#include "view/beep.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Track 1 a drum kit, track 2 a guitar. Bar 1 of the drums: kick and snare with a closed hi-hat in the second
// voice, then a lone snare, then a rest.
std::shared_ptr<tesk::Score> drumScore(int extraBeats = 0)
{
    // Beats go to whichever track and voice were selected last. The chain goes back to voice 0
    // before it turns to the guitar, so the loop below, which selects only the track again, adds
    // its beats to the drums' first voice, after the half rest.
    ScoreBuilder builder;
    builder.track();
    builder.bar()
        .onTrack(0)
        .beat(beat(duration(4), {note(5, 38), note(6, 36)}))
        .beat(beat(duration(4), {note(5, 38)}))
        .beat(rest(duration(2)))
        .voice(1)
        .beat(beat(duration(4), {note(3, 42)}))
        .voice(0)
        .onTrack(1)
        .beat(beat(duration(1), {note(1, 5)}));
    for (int i = 0; i < extraBeats; ++i)
        builder.onTrack(0).beat(beat(duration(64), {note(6, 36)}));
    Json document = builder.take();
    // The flag is set in the JSON before the Score is built from it, so the Score never exists as
    // a pitched track. On the drum track a note's second number is the drum sound, such as 38, and
    // not a fret.
    document["song"]["tracks"][0]["isPercussionTrack"] = true;
    return std::make_shared<tesk::Score>(std::move(document));
}

// Runs a real window on a settings file in a temporary folder. The window is declared last and so
// is destroyed first, while the folder and the message list it was given still exist. Notices
// collect in messages, which most tests expect to be empty at the end.
struct PadWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    // Settings a test wants the window to start with must be in the file before this call. An
    // ASSERT that fails in here ends only this helper and not the calling test, which then goes on
    // with no score installed.
    void open(std::shared_ptr<tesk::Score> score = drumScore())
    {
        window = quietWindow(settingsPath(), messages);
        window->resize(1280, 900);
        ASSERT_TRUE(showActive(*window));
        window->installScore(std::move(score), true);
        settleEvents();
    }

    void showPads() { window->actions.value(QStringLiteral("View_DrumMachine"))->trigger(); }

    // Looks the panel up on each call. It throws when there is none, because ASSERT macros cannot
    // be used in a function that returns a value; GoogleTest reports the exception as a failure of
    // the running test.
    tesk::panels::PercussionPads& pads() const
    {
        auto* found = window->findChild<tesk::panels::PercussionPads*>(QStringLiteral("PercussionPads"));
        if (found == nullptr)
            throw std::runtime_error("no pads");
        return *found;
    }

    // Track, beat and voice count from 0, the string from 1. The page's cursor fields are assigned
    // directly, so the two window calls after them are what brings the pads and other views up to
    // date; without them litNotes() could still show the previous beat.
    void cursorTo(int track, int beat, int voice = 0)
    {
        window->selectTrack(track);
        window->scorePage->cursorBar = 0;
        window->scorePage->cursorVoice = voice;
        window->scorePage->cursorBeat = beat;
        window->scorePage->cursorString = 1;
        window->syncViewsToCursor(false);
        window->cursorMoved();
        settleEvents();
    }

    // Gathers the assigned notes of the lit pads. As a set it has no order, and two pads with the
    // same note count once.
    std::set<int> litNotes() const
    {
        std::set<int> lit;
        for (int i = 0; i < 16; ++i)
            if (pads().pad(i)->highlighted())
                lit.insert(pads().assignment(i).note);
        return lit;
    }

    // One voice of the drums' first bar as text, each beat as its duration followed by string:note
    // pairs. The opening bar reads "4(5:38,6:36) 4(5:38) r2": a quarter with snare and kick, a
    // quarter with the snare alone, and a half rest.
    std::string voice(int index) const
    {
        return beatsText(tesk::editing::measureAt(window->score->document, 0, 0), index);
    }

    // Reads the whole stack, oldest first, and does not stop at the current undo position, so
    // steps that were undone but can still be redone would be listed too.
    QStringList labels() const
    {
        QStringList texts;
        for (const auto& entry : window->undoStack.entries)
            texts << entry.command->text();
        return texts;
    }
};

TEST_F(PadWindow, PadsLightForTheDrumNotesAtTheCursorOfADrumTrackOnly)
{
    open();
    showPads();
    ASSERT_TRUE(window->percussionToolbar->isVisible());
    // The pads sit in their own instrument toolbar, fitted to them, with no stand-in text left.
    QToolBar* toolbar = window->percussionToolbar;
    EXPECT_NE(dynamic_cast<InstrumentToolbar*>(toolbar), nullptr);
    EXPECT_EQ(toolbar->windowTitle(), QStringLiteral("Drum Machine"));
    EXPECT_EQ(window->toolbars.value(QStringLiteral("Toolbar_Percussion")), toolbar);
    EXPECT_EQ(pads().parentWidget(), toolbar);
    // The toolbar is fitted to the pads, as the window shows it once its deferred layout has run.
    ASSERT_TRUE(runDeferredLayout(*window->toolbarHost));
    EXPECT_EQ(toolbar->maximumHeight(), pads().height() + 6);
    EXPECT_TRUE(toolbar->rect().contains(pads().geometry()));
    EXPECT_EQ(toolbar->maximumWidth(), toolbar->width());
    // QRect::right() is the last column inside the rectangle, hence the extra 1. With a toolbar
    // 300 wide and pads ending at column 295, 300 - 295 - 1 leaves 4 free columns, the most
    // allowed.
    EXPECT_LE(toolbar->width() - pads().geometry().right() - 1, 4) << "no empty room past the pads";
    for (QLabel* label : toolbar->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("not available yet")));
    struct Case {
        const char* name;
        int track;
        int beat;
        std::set<int> lit;
    };
    // The cursor stays in the first voice throughout, so note 42 in the first case shows that the
    // lights take in the other voice as well. The last case repeats the first, to show that the
    // pads light again after a rest and a guitar track have put them out.
    const Case cases[] = {
        {"KickSnareAndTheOtherVoicesHiHat", 0, 0, {36, 38, 42}},
        {"TheLoneSnare", 0, 1, {38}},
        {"ARestLightsNothing", 0, 2, {}},
        {"AGuitarTrackLightsNothing", 1, 0, {}},
        {"BackOnTheDrums", 0, 0, {36, 38, 42}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        cursorTo(test.track, test.beat);
        EXPECT_EQ(litNotes(), test.lit);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(PadWindow, APadClickRemovesItsNoteFromBothVoicesAndUndoGivesBackTheSameBytes)
{
    open();
    showPads();
    cursorTo(0, 0);
    const std::string before = window->score->document.dump();

    pads().pad(10)->click();  // closed hi-hat, in the second voice only
    EXPECT_EQ(voice(0), "4(5:38,6:36) 4(5:38) r2");
    // The second voice loses its only note but keeps its beat, which becomes a quarter rest, so
    // the voice's timing is unchanged.
    EXPECT_EQ(voice(1), "r4");
    pads().pad(9)->click();  // snare
    EXPECT_EQ(voice(0), "4(6:36) 4(5:38) r2");
    EXPECT_EQ(labels(), (QStringList{"Delete drum notes", "Delete drum notes"}));
    EXPECT_EQ(litNotes(), (std::set<int>{36}));
    // The keyboard must still belong to the score after a pad click, so that the next key edits
    // there.
    EXPECT_EQ(QApplication::focusWidget(), window->scorePage);

    // A second click enters the snare again, on the pad's string.
    pads().pad(9)->click();
    EXPECT_EQ(voice(0), "4(5:38,6:36) 4(5:38) r2");
    EXPECT_EQ(labels().last(), QStringLiteral("Enter fret"));
    EXPECT_EQ(litNotes(), (std::set<int>{36, 38}));

    const std::string edited = window->score->document.dump();
    // Three steps, one for each click: two deletions and one entry. Undoing them must give the
    // exact text of the document from before the first click, and redoing them the exact text from
    // after the last.
    for (int step = 0; step < 3; ++step)
        window->actions.value(QStringLiteral("Edit_Undo"))->trigger();
    EXPECT_EQ(window->score->document.dump(), before);
    for (int step = 0; step < 3; ++step)
        window->actions.value(QStringLiteral("Edit_Redo"))->trigger();
    EXPECT_EQ(window->score->document.dump(), edited);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(PadWindow, NothingChangesOnAGuitarTrackWhileAPlaybackPositionShowsOrASaveRuns)
{
    open();
    showPads();
    const std::string before = window->score->document.dump();
    struct Case {
        const char* name;
        int track;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    // Each block puts the window in one state that must refuse edits, and its unblock takes that
    // state away again, since all cases share one window. A playback tick of -1 means that no
    // position is shown.
    const Case cases[] = {
        {"GuitarTrack", 1, [] {}, [] {}},
        {"PlaybackPosition", 0, [&] { window->scorePage->playbackTick = 960; },
         [&] { window->scorePage->playbackTick = -1; }},
        {"Saving", 0, [&] { window->saving = true; }, [&] { window->saving = false; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cursor moves before the block is set, so the case tests only the refusal of the edit
        // and not how the cursor moves in a blocked window.
        cursorTo(test.track, 0);
        test.block();
        pads().pad(9)->click();
        // This is the same pad as pad(9): the action names count from 1, pad() from 0.
        window->actions.value(QStringLiteral("DrumMachine_Pad10"))->trigger();
        test.unblock();
        EXPECT_EQ(window->score->document.dump(), before);
        // The unchanged document alone would not prove a refusal on the drum track: the click
        // could take the snare out and the action put it back. Two such edits would still leave
        // entries here.
        EXPECT_TRUE(window->undoStack.entries.empty());
    }
}

TEST_F(PadWindow, PadShortcutsPlayThePadsWithTheirToolbarHidden)
{
    {
        // The inner scope matters: QSettings writes its changes out when it is destroyed, so the
        // file holds both shortcuts before the window reads it.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Shortcuts/DrumMachine_Pad10"), QStringLiteral("Ctrl+Alt+Shift+F5"));
        settings.setValue(QStringLiteral("Shortcuts/DrumMachine_Pad12"), QStringLiteral("Ctrl+Alt+Shift+F6"));
    }
    open();
    ASSERT_FALSE(window->percussionToolbar->isVisible());
    // Each key belongs to its pad alone, or neither would fire.
    for (const char* keys : {"Ctrl+Alt+Shift+F5", "Ctrl+Alt+Shift+F6"}) {
        QStringList owners;
        for (const QAction* action : window->findChildren<QAction*>())
            if (action->shortcuts().contains(QKeySequence(QLatin1String(keys))))
                owners << action->objectName();
        EXPECT_EQ(owners.size(), 1) << keys << ": " << owners.join(' ').toStdString();
    }
    ASSERT_NE(window->actions.value(QStringLiteral("DrumMachine_Pad1")), nullptr);
    // Beat 2 is the half rest. The first key turns it into a half note with the snare, 5:38, and
    // the second adds 3:46 to the same beat, each as its own undo step.
    cursorTo(0, 2);
    window->focusEditingView();
    settleEvents();
    strokeKey(window->scorePage, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    strokeKey(window->scorePage, Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(voice(0), "4(5:38,6:36) 4(5:38) 2(3:46,5:38)");
    EXPECT_EQ(labels(), (QStringList{"Enter fret", "Enter fret"}));
    // The same key again takes out only its own note, as a second click on the pad would, and
    // leaves 46 in the beat.
    strokeKey(window->scorePage, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(voice(0), "4(5:38,6:36) 4(5:38) 2(3:46)");
    EXPECT_EQ(labels().last(), QStringLiteral("Delete drum notes"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(PadWindow, ThePadEditorRunsThroughTheWindowsModalRunnerAndTheShortcutPlaysTheNewSound)
{
    open();
    showPads();
    QStringList seen;
    // The script must be in place before the pad is clicked, because the dialog opens and is
    // answered within that click. Recording each dialog's name lets the test check that exactly
    // one opened.
    window->modalRunner.setScript([&](QDialog& dialog) {
        seen << dialog.objectName();
        choose(dialog, QStringLiteral("PercussionPadSound"), QStringLiteral("39 - Hand Clap"));
        widgetNamed<QSpinBox>(dialog, QStringLiteral("PercussionPadString")).setValue(2);
        press(dialog, QDialogButtonBox::Ok);
    });
    cursorTo(0, 2);
    auto& toggle = widgetNamed<QAbstractButton>(pads(), QStringLiteral("PercussionEditMode"));
    toggle.click();
    pads().pad(3)->click();
    EXPECT_EQ(seen, QStringList{QStringLiteral("PercussionPadEditor")});
    // The undo stack is the check that the click only edited the pad, since the cursor stands on a
    // rest that a playing pad would have filled.
    EXPECT_TRUE(window->undoStack.entries.empty()) << "a click in edit mode enters nothing";
    EXPECT_EQ(pads().pad(3)->text(), QStringLiteral("Hand Clap"));
    {
        const QSettings settings(settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Percussion/Pad3/Note")).toInt(), 39);
        EXPECT_EQ(settings.value(QStringLiteral("Percussion/Pad3/String")).toInt(), 2);
    }
    // Leaves edit mode, so that the pad plays again.
    toggle.click();
    // Pad4 is the pad just edited as pad(3). The settings keys count from 0 like pad(), so the
    // same pad is stored under Percussion/Pad3. Its new string and note turn the half rest into
    // 2(2:39).
    window->actions.value(QStringLiteral("DrumMachine_Pad4"))->trigger();
    EXPECT_EQ(voice(0), "4(5:38,6:36) 4(5:38) 2(2:39)");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The score's 3 beats and the 4093 extra ones make 4096 in the first voice.
TEST_F(PadWindow, ACommitThatFailsBeepsAndLeavesScoreAndHistoryAsTheyWere)
{
    // The drum voice already holds the most beats a bar may hold, so the beat a click would add is refused.
    open(drumScore(4093));
    showPads();
    // Beats count from 0, so 4095 is the last one written and 4096 is the place after it, where a
    // note needs a new beat.
    cursorTo(0, 4096);
    const std::string before = window->score->document.dump();
    // The count runs on through the whole test program, so only the difference made by the click
    // is meaningful.
    const int beeps = tesk::beepCount();
    pads().pad(9)->click();
    EXPECT_EQ(tesk::beepCount(), beeps + 1);
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(window->undoStack.entries.empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}

namespace {

TEST_F(PadWindow, ThePianoRollWritesADrumNoteOnTheStringOfTheFirstPadPlayingIt)
{
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // Pad9 in the settings is the snare pad, pad(9). Only its string is overridden, from 5 to
        // 2; its note stays the default 38, which is the pitch inserted below.
        settings.setValue(QStringLiteral("Percussion/Pad9/String"), 2);
    }
    open();
    PianoRollEdit edit;
    edit.kind = PianoRollEdit::Insert;
    edit.track = 0;
    // A quarter is 960 ticks and the first bar starts at tick 960, so 960 + 1920 is its third
    // beat, where the half rest begins. Source and target are the same because an insertion moves
    // nothing.
    edit.sourceTick = edit.targetTick = 960 + 1920;
    edit.sourcePitch = edit.targetPitch = 38;
    edit.insertionLength = 240;
    edit.length = 1920;
    window->applyPianoRollEdit(edit);
    // No string has the number 0, so the check below also fails when the note was not written at
    // all.
    int string = 0;
    for (const Json& each : tesk::editing::measureAt(window->score->document, 0, 0)["voices"][0]["beats"])
        if (each["start"] == 960 + 1920)
            for (const Json& drum : each["notes"])
                if (drum["value"] == 38)
                    string = drum["string"].get<int>();
    EXPECT_EQ(string, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}

namespace {

TEST_F(PadWindow, ThePadsAreDisabledWhileASaveRuns)
{
    open();
    showPads();
    window->saving = true;
    // Setting the flag does not touch the panels by itself; this call makes them follow it, and it
    // is needed again after the flag is cleared.
    window->updateInstrumentPanels();
    EXPECT_FALSE(pads().isEnabled());
    window->saving = false;
    window->updateInstrumentPanels();
    EXPECT_TRUE(pads().isEnabled());
}

}

namespace {

TEST_F(PadWindow, TheEditToggleOfTheDrumToolbarIsDrawnAsAButton)
{
    open();
    showPads();
    settleEvents();
    // A push button: the toolbar's style draws tool buttons flat, and a flat toggle reads like a label.
    auto& toggle = widgetNamed<QPushButton>(pads(), QStringLiteral("PercussionEditMode"));
    EXPECT_TRUE(toggle.isCheckable());
    EXPECT_FALSE(toggle.isFlat());
    EXPECT_TRUE(toggle.isVisible());
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
}

}

namespace {

TEST_F(PadWindow, EachPanelToolbarGetsTheWholeHeightItIsFixedToOnALaptopScreen)
{
    // Builds the window without open(), which would make it 900 pixels high and install a score.
    // The lower height is the point here, as the toolbars have less room.
    window = quietWindow(settingsPath(), messages);
    // The window's size on a 1366 x 768 screen.
    window->resize(1280, 728);
    ASSERT_TRUE(showActive(*window));
    struct Panel {
        const char* command;
        QToolBar* toolbar;
        const char* panel;
    };
    const Panel panels[] = {
        {"View_DrumMachine", window->percussionToolbar, "PercussionPads"},
        {"View_Keyboard", window->keyboardToolbar, "KeyboardPanel"},
        {"View_Fretboard", window->fretboardToolbar, "FretboardPanel"},
    };
    // All panels are shown before one is measured, because a toolbar shown later could still
    // squeeze those already there.
    for (const Panel& shown : panels)
        window->actions.value(QString::fromLatin1(shown.command))->trigger();
    settleEvents(300);
    // The central widget lies under the toolbars. A toolbar whose last row is 105 requires it to
    // start at row 106 or lower.
    const QWidget* central = window->toolbarHost->centralWidget();
    ASSERT_NE(central, nullptr);
    for (const Panel& shown : panels) {
        SCOPED_TRACE(shown.command);
        QToolBar* toolbar = shown.toolbar;
        ASSERT_TRUE(toolbar->isVisible());
        const auto* panel = toolbar->findChild<QWidget*>(QString::fromLatin1(shown.panel));
        ASSERT_NE(panel, nullptr);
        // Its row is as tall as the toolbar was fixed to: three pixels above and below the panel.
        EXPECT_EQ(toolbar->height(), toolbar->maximumHeight());
        EXPECT_EQ(toolbar->height(), panel->height() + 6);
        EXPECT_EQ(panel->y(), 3);
        // QRect::bottom() is the last row inside the panel. A panel 100 high at y 3 ends at row
        // 102, so a toolbar 106 high has 106 - 102 - 1 = 3 rows left under it.
        EXPECT_EQ(toolbar->height() - panel->geometry().bottom() - 1, 3);
        // Nothing below covers it.
        EXPECT_LE(toolbar->geometry().bottom(), central->geometry().top() - 1);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}
