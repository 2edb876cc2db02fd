// The range tools' dialogs on their own (the "Apply to" box, finger positioning, the string selector) and their
// commands from dialog to undo step on a stand-in window: what they open with, what they commit, and that a
// cancelled dialog, a cancelled progress box or a malformed song commits nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>
#include <memory>

#include "dialogs/modal_runner.h"
#include "dialogs/range/range_box.h"
#include "dialogs/range/range_commands.h"
#include "dialogs/range/selector.h"
#include "dialogs/range/tool_options.h"
#include "dialogs/range/transpose.h"
#include "dialogs/range/work_progress.h"
#include "editing/edit_host_fixture.h"
#include "tests/common/modal_script.h"
#include "tests/model/score_builder.h"

namespace {

using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;
namespace build = tesk::testing;

// Bars of quarter-note E4s on string 2 fret 5 in two tracks, the second named "Bass".
Json rangeDocument(int bars, int quarters = 4)
{
    build::ScoreBuilder builder;
    // The builder starts with one track, so this call makes the second. It comes before the bar
    // loop because onTrack(1) below needs that track to exist.
    builder.track();
    builder.song()["tracks"][1]["name"] = "Bass";
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar();
        for (std::size_t track = 0; track < 2; ++track) {
            builder.onTrack(track);
            for (int i = 0; i < quarters; ++i)
                builder.beat(build::beat(build::duration(4), {build::note(2, 5)}));
        }
    }
    return builder.take();
}

Json songOf(int bars)
{
    return rangeDocument(bars)["song"];
}

// The dialog's result code (the tools' dialogs name their result song `result`).
int outcomeOf(const QDialog& dialog)
{
    return dialog.result();
}

// A key typed into the focused spin box, as the keyboard delivers it.
void typeKey(QWidget* box, int key, const QString& text = QString())
{
    // sendEvent delivers at once and leaves ownership with the caller, so both events can live on
    // the stack and the box has handled them when this function returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &release);
}

// Selecting the old text makes the next typed digit replace it: with 19 in the box, typing 2 gives
// 2 instead of adding a digit to 19. The selection comes after the pending focus events so that
// they cannot undo it.
void focusAndSelect(QSpinBox* box)
{
    box->setFocus();
    QCoreApplication::processEvents();
    box->selectAll();
}

// Runs the same keyboard session on two dialogs that contain the bar boxes. It needs real focus
// and key events, because the ordering acts when the user commits a value and not when code calls
// setValue.
TEST(RangeBox, FromAndToAreOrderedWhenAValueIsCommittedAndTheOtherBoxFollows)
{
    struct Case {
        const char* name;
        // A factory instead of a dialog, since a QDialog cannot be copied into the table and each
        // pass should build its own just before using it.
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Case cases[] = {
        {"Let Ring Setup", [] { return std::make_unique<tesk::dialogs::Selector>(songOf(40), 0, 0, QStringLiteral("letRing"), nullptr); }},
        {"Transpose", [] { return std::make_unique<tesk::dialogs::Transpose>(songOf(40), 0, 0, nullptr, QString()); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        // The lookup may find nothing, and a dialog without this radio button goes on as it
        // opened. Where the button exists, it is clicked before the bar boxes are used.
        if (auto* barRange = dialog->findChild<QRadioButton*>(QStringLiteral("TransposeBarRange")))
            barRange->click();
        auto& from = widgetNamed<QSpinBox>(*dialog, "FirstBar");
        auto& to = widgetNamed<QSpinBox>(*dialog, "LastBar");
        // Both boxes start on the same bar, so a To even one bar lower would be out of order. That
        // makes the half-typed 2 below a real test: if it were committed early, it would drag From
        // down from 19.
        from.setValue(19);
        to.setValue(19);
        dialog->show();
        dialog->activateWindow();
        // Activation comes from the window system some time after the request, and hasFocus is
        // true only in the active window. The loop handles events in slices of up to 10 ms and
        // gives up after five seconds, so a desktop that never activates the window fails the
        // assertion instead of hanging.
        const QDeadlineTimer deadline(5000);
        while (!dialog->isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(dialog->isActiveWindow()) << c.name;

        // Typing 20 into To passes through 2, which must not reach From.
        focusAndSelect(&to);
        ASSERT_TRUE(to.hasFocus()) << c.name;
        typeKey(&to, Qt::Key_2, QStringLiteral("2"));
        EXPECT_EQ(from.value(), 19) << c.name;
        typeKey(&to, Qt::Key_0, QStringLiteral("0"));
        // Moving the focus away ends the editing of To, which is what commits the typed 20. As 20
        // is not below 19, From stays where it is.
        from.setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(to.value(), 20) << c.name;
        EXPECT_EQ(from.value(), 19) << c.name;

        // A To below From, committed by leaving the box, keeps its number and brings From down to it.
        focusAndSelect(&to);
        typeKey(&to, Qt::Key_5, QStringLiteral("5"));
        from.setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(to.value(), 5) << c.name;
        EXPECT_EQ(from.value(), 5) << c.name;

        // An arrow step commits at once: From stepped past To takes To along; stepped back, it leaves To there.
        typeKey(&from, Qt::Key_Up);
        EXPECT_EQ(from.value(), 6) << c.name;
        EXPECT_EQ(to.value(), 6) << c.name;
        typeKey(&from, Qt::Key_Down);
        EXPECT_EQ(from.value(), 5) << c.name;
        EXPECT_EQ(to.value(), 6) << c.name;
        dialog->reject();
    }
}

// Built for track index 1 and bar index 4, so From opens at 5 and the second track is the ticked
// one. To opens on the song's last bar, 40, not on the cursor bar.
TEST(RangeBox, OpensOnTheCursorAndKeepsItsRangeOrdered)
{
    tesk::dialogs::Range range(songOf(40), 1, 4, nullptr);
    EXPECT_EQ(range.title(), QStringLiteral("Apply to"));
    EXPECT_EQ(range.firstBar->value(), 5);
    EXPECT_EQ(range.lastBar->value(), 40);
    EXPECT_EQ(range.firstBar->maximum(), 40);
    ASSERT_EQ(range.trackScope->count(), 2);
    EXPECT_EQ(range.trackScope->item(1)->text(), QStringLiteral("2. Bass"));
    EXPECT_EQ(range.trackScope->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(range.trackScope->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(range.voiceScope->currentText(), QStringLiteral("Both voices"));

    // Because setValue triggers no ordering, code can set the two boxes in either order without
    // one dragging the other. The boxes stand at 5 and 3 after this line.
    range.lastBar->setValue(3);
    EXPECT_EQ(range.firstBar->value(), 5) << "a value set by the program moves no other box";

    widgetNamed<QPushButton>(range, "AllTracks").click();
    EXPECT_EQ(range.trackScope->item(0)->checkState(), Qt::Checked);
    widgetNamed<QPushButton>(range, "NoTracks").click();
    EXPECT_EQ(range.trackScope->item(1)->checkState(), Qt::Unchecked);

    // A song whose one track is an empty object has no bars to count, and the cursor names track
    // index 7, which does not exist. The boxes must still have the valid range 1 to 1, and no
    // track may be ticked.
    tesk::dialogs::Range empty(Json{{"tracks", Json::array({Json::object()})}}, 7, 0, nullptr);
    EXPECT_EQ(empty.firstBar->maximum(), 1);
    EXPECT_EQ(empty.lastBar->minimum(), 1);
    EXPECT_EQ(empty.trackScope->item(0)->checkState(), Qt::Unchecked) << "no track matches the cursor";
}

// Calls accept directly, with no modal loop, and reads the new song from the dialog's result.
// Unlike the "Apply to" box, this dialog opens with both boxes on the cursor bar: index 4 gives 5
// and 5.
TEST(FingerPositioningDialog, OpensOnTheCursorBarAndHandsBackThePositionedSong)
{
    Json song = songOf(40);
    tesk::dialogs::ToolOptions dialog(song, 0, 4, QStringLiteral("fingers"), nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FingerPositioningDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Automatic Finger Positioning"));
    EXPECT_EQ(dialog.firstBar->value(), 5);
    EXPECT_EQ(dialog.lastBar->value(), 5);
    EXPECT_EQ(dialog.lastBar->maximum(), 40);
    dialog.firstBar->setValue(2);
    dialog.lastBar->setValue(3);
    dialog.accept();
    EXPECT_EQ(outcomeOf(dialog), QDialog::Accepted);
    // Bars 2 and 3 of the boxes are indexes 1 and 2 here. The checks take the first beat of one
    // and the last beat of the other, then index 3, the nearest bar outside the range.
    const Json& positioned = dialog.result["tracks"][0]["measures"];
    // Bars 2 and 3 move the E4s to the open first string; the others and the second track stay.
    EXPECT_EQ(positioned[1]["voices"][0]["beats"][0]["notes"][0]["string"], 1);
    // Fret 0 on string 1 sounds the same E4 as fret 5 on string 2, so positioning changes where a
    // note is played and not its pitch.
    EXPECT_EQ(positioned[2]["voices"][0]["beats"][3]["notes"][0]["value"], 0);
    EXPECT_EQ(positioned[3], song["tracks"][0]["measures"][3]);
    EXPECT_EQ(dialog.result["tracks"][1], song["tracks"][1]);

    // A percussion track is no error: the dialog still accepts, but the song it hands back equals
    // the one it was given.
    song["tracks"][0]["isPercussionTrack"] = true;
    tesk::dialogs::ToolOptions drums(song, 0, 0, QStringLiteral("bars"), nullptr);
    drums.accept();
    EXPECT_EQ(outcomeOf(drums), QDialog::Accepted);
    EXPECT_EQ(drums.result, song);
}

// One dialog class serves three modes picked by a key. The table holds what differs between them,
// and the loop then checks the behaviour they share: the bar range, the error for no ticked
// string, and the link between buttons and combo box.
TEST(SelectorDialog, ShowsItsModeAndAsksForAString)
{
    struct Case {
        const char* key;
        const char* objectName;
        const char* title;
        const char* header;
        int choices;
        // A QVariant because the combo box's data is a bool in two modes and a number in the
        // third.
        QVariant defaultValue;
    };
    const Case cases[] = {
        {"letRing", "LetRingDialog", "Let Ring Setup", "Let Ring", 2, QVariant(true)},
        {"palmMute", "PalmMuteDialog", "Palm Mute Setup", "Palm Mute", 2, QVariant(true)},
        {"velocity", "DynamicOptionsDialog", "Dynamics Setup", "Dynamic value", 8, QVariant(95)},
    };
    for (const Case& test : cases) {
        tesk::dialogs::Selector dialog(songOf(6), 0, 2, QLatin1String(test.key), nullptr);
        EXPECT_EQ(dialog.objectName(), QLatin1String(test.objectName)) << test.key;
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(test.title)) << test.key;
        EXPECT_EQ(dialog.range->title(), QStringLiteral("Bar Range"));
        // The cursor is on bar index 2, yet the range opens at 1 to 6, so here the cursor bar does
        // not narrow it.
        EXPECT_EQ(dialog.range->firstBar->value(), 1) << "the range first covers the whole song";
        EXPECT_EQ(dialog.range->lastBar->value(), 6);
        EXPECT_TRUE(dialog.range->trackScope->isHidden());
        // No selection has been given to the dialog at this point, so there is nothing for this
        // box to use.
        EXPECT_FALSE(dialog.useSelection->isEnabled());
        ASSERT_EQ(dialog.stringBoxes.size(), 6) << test.key;
        bool headerShown = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            headerShown = headerShown || label->text() == QLatin1String(test.header);
        EXPECT_TRUE(headerShown) << test.key;
        // The number in these widget names is the string's number, counted from 1. The choice
        // buttons add the combo box index, counted from 0, so StringChoice_3_1 stands for index 1
        // of string 3.
        QComboBox& combo = widgetNamed<QComboBox>(dialog, "StringValue_3");
        EXPECT_EQ(combo.count(), test.choices);
        EXPECT_EQ(combo.currentData(), test.defaultValue) << test.key;
        EXPECT_FALSE(combo.isEnabled());

        // Accepting with no string ticked must keep the dialog from being accepted and put the
        // reason in its error label.
        dialog.accept();
        EXPECT_EQ(dialog.errorLabel->text(), QStringLiteral("Select at least one string.")) << test.key;
        EXPECT_NE(outcomeOf(dialog), QDialog::Accepted);

        // Clicking a choice's button sets the combo box, and the combo box checks its button.
        widgetNamed<QCheckBox>(dialog, "AffectedString_3").click();
        EXPECT_TRUE(combo.isEnabled());
        widgetNamed<QAbstractButton>(dialog, "StringChoice_3_1").click();
        EXPECT_EQ(combo.currentIndex(), 1) << test.key;
        combo.setCurrentIndex(0);
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, "StringChoice_3_0").isChecked()) << test.key;
    }
    // A track without strings gives no boxes to tick, so accepting ends in the same message as
    // ticking none.
    Json noStrings = songOf(2);
    noStrings["tracks"][0]["strings"] = Json::array();
    tesk::dialogs::Selector empty(noStrings, 0, 0, QStringLiteral("letRing"), nullptr);
    EXPECT_TRUE(empty.stringBoxes.isEmpty());
    empty.accept();
    EXPECT_EQ(empty.errorLabel->text(), QStringLiteral("Select at least one string."));
}

// The selection's bars are held from 0 and the boxes show them from 1, so 1 and 2 become 2 and 3.
// While the selection is used the bar boxes are disabled, and unticking it gives them back.
TEST(SelectorDialog, TheSelectionLocksTheBarsToIt)
{
    tesk::dialogs::Selector dialog(songOf(6), 0, 0, QStringLiteral("velocity"), nullptr);
    // Both bars are set before the box is ticked, because ticking it is what carries them into the
    // range.
    dialog.selectionFirstBar = 1;
    dialog.selectionLastBar = 2;
    dialog.useSelection->setEnabled(true);
    dialog.useSelection->setChecked(true);
    EXPECT_EQ(dialog.range->firstBar->value(), 2);
    EXPECT_EQ(dialog.range->lastBar->value(), 3);
    EXPECT_FALSE(dialog.range->firstBar->isEnabled());
    dialog.useSelection->setChecked(false);
    EXPECT_TRUE(dialog.range->lastBar->isEnabled());
    EXPECT_EQ(widgetNamed<QToolButton>(dialog, "StringChoice_1_0").toolTip(), QStringLiteral("ppp"));
}

// Follows the contract that long work relies on: step returns true to carry on and false once the
// user has cancelled. The two objects differ only in the delay set before they are made.
TEST(WorkProgress, AppearsAfterItsDelayAndTakesTheCancel)
{
    tesk::dialogs::ModalRunner runner;
    int shown = 0;
    runner.setProgressScript([&](QProgressDialog& progress) {
        ++shown;
        progress.cancel();
    });
    // A delay of a minute cannot run out during the test, so this step goes on without a box. With
    // the delay at 0 below, the first step shows the box, the script cancels it, and that same
    // step returns false.
    runner.setProgressDelayMs(60000);
    tesk::dialogs::WorkProgress slow(nullptr, QStringLiteral("Working"), &runner);
    EXPECT_TRUE(slow.step(1, 10));
    EXPECT_FALSE(slow.shown());
    runner.setProgressDelayMs(0);
    tesk::dialogs::WorkProgress quick(nullptr, QStringLiteral("Working"), &runner);
    EXPECT_FALSE(quick.step(1, 10));
    EXPECT_TRUE(quick.shown());
    // The script counts over both objects, so one call in all shows that the slow one never
    // reached it.
    EXPECT_EQ(shown, 1);
}

// The range tools' commands on a stand-in window.
class RangeCommands : public ::testing::Test {
protected:
    // A test may call this again, or assign its own host, to start over with an untouched document
    // and an empty undo stack. The runner is not renewed, so its scripts and delay last until they
    // are set again.
    void SetUp() override { host = std::make_unique<tesk::testing::RecordingHost>(rangeDocument(12)); }

    // Made anew for each command because tests replace the host between commands.
    tesk::rangeTools::Context context() { return {*host, runner, nullptr, QString()}; }

    // Bars count from 0, and the ticks are positions in the song, not in the bar. With four
    // quarters a bar lasts 3840 ticks and bar index 1 starts at 4800, so index 7 starts at 4800 +
    // 6 × 3840 = 27840. The anchor may lie after the end, as in a selection made backwards.
    void select(int barA, std::int64_t tickA, int barB, std::int64_t tickB)
    {
        ScorePage& page = host->page();
        page.selectionActive = true;
        page.selectionAnchor = {barA, tickA};
        page.selectionEnd = {barB, tickB};
    }

    // Runs the command with the script; the document before it.
    Json run(const QString& id, tesk::dialogs::ModalRunner::Script script)
    {
        // Copied before the command runs, because the command changes the host's document. The
        // script also has to be set first, since the dialog is answered while the command is still
        // running.
        const Json before = host->score->document;
        runner.setScript(std::move(script));
        tesk::rangeTools::run(id, context());
        return before;
    }

    // The newest undo step's text, or an empty string when nothing has been committed, so tests
    // can check for no step with the same comparison.
    QString lastStep() const
    {
        return host->stack.entries.empty() ? QString() : host->stack.entries.back().command->text();
    }

    std::unique_ptr<tesk::testing::RecordingHost> host;
    tesk::dialogs::ModalRunner runner;
};

// Two command ids must lead to the same dialog, the same edit and the same undo text.
TEST_F(RangeCommands, FingerPositioningIsOneUndoStepOverTheSelectedBars)
{
    for (const char* id : {"Tools_AutomaticFingerPositioning", "Tools_ArrangeBars"}) {
        // The second id needs a fresh document, and the selection has to be made again because it
        // belongs to the replaced host.
        SetUp();
        // Made backwards, from the start of bar 12 to the start of bar 8. The dialog must still
        // open on 8-12 in rising order.
        select(11, 43200, 7, 27840);
        QString opened;
        const Json before = run(QLatin1String(id), [&](QDialog& dialog) {
            opened = QString::number(widgetNamed<QSpinBox>(dialog, "FirstBar").value()) + QStringLiteral("-")
                     + QString::number(widgetNamed<QSpinBox>(dialog, "LastBar").value());
            press(dialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(opened, QStringLiteral("8-12")) << id;
        EXPECT_EQ(lastStep(), QStringLiteral("Automatic Finger Positioning")) << id;
        const Json& measures = host->score->document["song"]["tracks"][0]["measures"];
        // Index 7 is bar 8, the first one selected, and index 6 is its neighbour just outside.
        EXPECT_EQ(measures[7]["voices"][0]["beats"][0]["notes"][0]["string"], 1) << id;
        EXPECT_EQ(measures[6], before["song"]["tracks"][0]["measures"][6]) << id;
        // A single undo has to bring back the whole document, which shows that all five bars were
        // changed in one step.
        host->stack.undo();
        EXPECT_EQ(host->score->document, before) << id;
    }
}

// The first run rejects the dialog outright. The second presses Ok and cancels the work, and both
// must leave the document and the undo stack as they were.
TEST_F(RangeCommands, CancelAndACancelledProgressCommitNothing)
{
    const Json before = run(QStringLiteral("Tools_AutomaticFingerPositioning"), [](QDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(host->stack.entries.size(), 0u);

    // A whole song of long bars: the progress box appears at once here, and its Cancel leaves the dialog open.
    runner.setProgressDelayMs(0);
    bool progressShown = false;
    bool stayedOpen = false;
    runner.setProgressScript([&](QProgressDialog& progress) {
        progressShown = true;
        progress.cancel();
    });
    run(QStringLiteral("Tools_AutomaticFingerPositioning"), [&](QDialog& dialog) {
        widgetNamed<QSpinBox>(dialog, "FirstBar").setValue(1);
        widgetNamed<QSpinBox>(dialog, "LastBar").setValue(12);
        press(dialog, QDialogButtonBox::Ok);
        // The work and its progress box run inside the press above, so the outcome is already
        // settled here. It is read before the reject on the next line, which would otherwise hide
        // whether the dialog had been accepted.
        stayedOpen = outcomeOf(dialog) != QDialog::Accepted;
        dialog.reject();
    });
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(host->stack.entries.size(), 0u);
    EXPECT_EQ(host->score->document, before);

}

// Runs four pairs of dialog and broken song through the modal runner. The error must come out of
// the runner as an exception, with the dialog closed as rejected and not left open.
TEST(RangeToolDialogs, AMalformedSongClosesTheDialogAndThrowsOneSentence)
{
    // The faults all sit in track index 0, the one the dialogs are opened on. This one names
    // string 9 on a track with six strings. The next gives the string number as text, and the last
    // removes the measures altogether.
    Json badString = songOf(3);
    badString["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = 9;
    Json textString = songOf(3);
    textString["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0]["string"] = "2";
    Json noMeasures = songOf(3);
    noMeasures["tracks"][0].erase("measures");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Case cases[] = {
        {"positioning a string the track lacks",
         [&] { return std::make_unique<tesk::dialogs::ToolOptions>(badString, 0, 0, QStringLiteral("fingers"), nullptr); }},
        {"positioning a track without measures",
         [&] { return std::make_unique<tesk::dialogs::ToolOptions>(noMeasures, 0, 0, QStringLiteral("fingers"), nullptr); }},
        {"the selector on a string given as text",
         [&] { return std::make_unique<tesk::dialogs::Selector>(textString, 0, 0, QStringLiteral("letRing"), nullptr); }},
        {"the selector on a track without measures",
         [&] { return std::make_unique<tesk::dialogs::Selector>(noMeasures, 0, 0, QStringLiteral("velocity"), nullptr); }},
    };
    for (const Case& test : cases) {
        std::unique_ptr<QDialog> dialog = test.make();
        tesk::dialogs::ModalRunner runner;
        runner.setScript([](QDialog& shown) {
            // The selector needs a ticked string, or Ok would stop at its own message before
            // reaching the broken note. The positioning dialog has no such box and skips this.
            if (QCheckBox* box = shown.findChild<QCheckBox*>(QStringLiteral("AffectedString_2")))
                box->click();
            // The positioning dialog opens on the cursor bar alone, so the range is widened to
            // take in the song's three bars.
            widgetNamed<QSpinBox>(shown, "LastBar").setValue(3);
            press(shown, QDialogButtonBox::Ok);
        });
        // Stays empty if nothing is thrown, so the first check below fails for a fault that passes
        // unnoticed.
        std::string message;
        try {
            runner.run(*dialog);
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_FALSE(message.empty()) << test.name;
        EXPECT_EQ(message.find('\n'), std::string::npos) << test.name;
        EXPECT_EQ(outcomeOf(*dialog), QDialog::Rejected) << test.name;
    }
}

// Palm mute must follow the selection's ticks and not just its bars. Bar 3 starts at 8640, so the
// selection's end at 10560 lies 1920 ticks in, where its third quarter begins. That quarter is
// muted and the fourth is not.
TEST_F(RangeCommands, SelectorSetsOverTheSelectionOnly)
{
    // From bar 2's start to the middle of bar 3, made backwards.
    select(2, 10560, 1, 4800);
    const Json before = run(QStringLiteral("Tools_PalmMuteSetup"), [](QDialog& dialog) {
        // An existing selection makes the dialog open with this box ticked and the bars already
        // filled in.
        EXPECT_TRUE(widgetNamed<QCheckBox>(dialog, "UseSelection").isChecked());
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "FirstBar").value(), 2);
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "LastBar").value(), 3);
        widgetNamed<QCheckBox>(dialog, "AffectedString_2").click();
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(lastStep(), QStringLiteral("Palm Mute Setup"));
    const Json& measures = host->score->document["song"]["tracks"][0]["measures"];
    auto palmMuted = [&](int bar, int beat) {
        const Json& effect = measures[bar]["voices"][0]["beats"][beat]["notes"][0]["effect"];
        // A note without the key counts as not muted. The key is looked for first because reading
        // a missing key from a constant Json object is undefined.
        return effect.contains("palmMute") && effect["palmMute"] == true;
    };
    // The selection runs from bar 2's start to the middle of bar 3.
    EXPECT_TRUE(palmMuted(1, 0));
    EXPECT_TRUE(palmMuted(2, 2));
    EXPECT_FALSE(palmMuted(2, 3));
    EXPECT_FALSE(palmMuted(0, 0));
    EXPECT_FALSE(palmMuted(3, 0));
    EXPECT_EQ(host->score->document["song"]["tracks"][1], before["song"]["tracks"][1]);
    host->stack.undo();
    EXPECT_EQ(host->score->document, before);
}

// Completing must fill the chosen voice of the ticked track and leave the other voice and the
// other track alone. With no track ticked, it must not be possible to confirm at all.
TEST_F(RangeCommands, CompletingBarsNeedsATrackAndKeepsTheOtherVoice)
{
    // Bars of two quarters in both tracks, the first bar's second voice one half note: completing adds two
    // quarter rests to the first voice and two to the half note.
    build::ScoreBuilder builder;
    builder.track();
    for (int bar = 0; bar < 4; ++bar) {
        builder.bar();
        for (std::size_t track = 0; track < 2; ++track)
            builder.onTrack(track).voice(0).beats(2, build::beat(build::duration(4), {build::note(2, 5)}));
        if (bar == 0)
            builder.onTrack(0).voice(1).beat(build::beat(build::duration(2), {build::note(5, 2)}));
    }
    host = std::make_unique<tesk::testing::RecordingHost>(builder.take());
    const Json before = host->score->document;
    struct Case {
        const char* name;
        const char* voices;
        // The two counts after this flag are the first bar's beats once the command has run.
        // Untouched, the bar has 2 and 1, so "Voice 2" alone gives 2 and 3, and both voices give 4
        // and 3.
        bool untickEverything;
        int voice1Beats;
        int voice2Beats;
    };
    const Case cases[] = {
        {"no track ticked cannot be confirmed", "Both voices", true, 2, 1},
        {"voice 2 only leaves voice 1", "Voice 2", false, 2, 3},
        {"both voices", "Both voices", false, 4, 3},
    };
    for (const Case& test : cases) {
        // Starts each case from the same incomplete bars, as an earlier case may have filled them.
        host = std::make_unique<tesk::testing::RecordingHost>(before);
        bool okEnabled = false;
        runner.setScript([&](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("CompleteBarsDialog"));
            build::choose(dialog, QStringLiteral("VoiceScope"), QLatin1String(test.voices));
            widgetNamed<QSpinBox>(dialog, "FirstBar").setValue(1);
            if (test.untickEverything)
                widgetNamed<QPushButton>(dialog, "NoTracks").click();
            // Read inside the script, while the dialog is still there, and before the press can
            // close it.
            okEnabled = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
            press(dialog, QDialogButtonBox::Ok);
        });
        tesk::rangeTools::completeBarsWithRests(context());
        EXPECT_EQ(okEnabled, !test.untickEverything) << test.name;
        const Json& bar = host->score->document["song"]["tracks"][0]["measures"][0];
        EXPECT_EQ(bar["voices"][0]["beats"].size(), std::size_t(test.voice1Beats)) << test.name;
        EXPECT_EQ(bar["voices"][1]["beats"].size(), std::size_t(test.voice2Beats)) << test.name;
        EXPECT_EQ(host->score->document["song"]["tracks"][1], before["song"]["tracks"][1]) << test.name;
        EXPECT_EQ(lastStep(), test.untickEverything ? QString() : QStringLiteral("Complete bars with rests")) << test.name;
    }
    host->isPlaying = true;
    bool opened = false;
    // Replaces the script from the loop, which refers to locals that no longer exist. This one
    // only records that a dialog was opened.
    runner.setScript([&](QDialog&) { opened = true; });
    tesk::rangeTools::completeBarsWithRests(context());
    EXPECT_FALSE(opened) << "nothing opens while the score plays";
}

}

namespace {

// Checks the size of the progress count and that cancelling on the first step leaves no
// half-positioned song behind.
TEST(FingerPositioningDialog, ATenThousandBarRangeShowsProgressAndCancelHandsBackNothing)
{
    build::ScoreBuilder builder;
    for (int bar = 0; bar < 10000; ++bar)
        builder.bar().beats(4, build::beat(build::duration(4), {build::note(2, 5), build::note(3, 7)}));
    const Json song = builder.take()["song"];
    tesk::dialogs::ToolOptions dialog(song, 0, 0, QStringLiteral("fingers"), nullptr);
    tesk::dialogs::ModalRunner runner;
    runner.setProgressDelayMs(0);
    int shownAt = -1;
    runner.setProgressScript([&](QProgressDialog& progress) {
        shownAt = progress.value();
        // Progress counts beats: 10000 bars of 4 beats make 40000, although each beat holds two
        // notes.
        EXPECT_EQ(progress.maximum(), 40000);
        progress.cancel();
    });
    // The dialog is accepted directly and not run through the runner, so it is handed the runner
    // here for its progress box to use.
    dialog.runner = &runner;
    dialog.lastBar->setValue(10000);
    dialog.accept();
    // The starting value of -1 would mean the box never appeared. A value of 1 shows that it came
    // up on the first step, as the zero delay asks.
    EXPECT_EQ(shownAt, 1);
    EXPECT_NE(outcomeOf(dialog), QDialog::Accepted);
    // After a cancel the result still equals the song the dialog was given, not a partly changed
    // copy.
    EXPECT_EQ(dialog.result, song);
    EXPECT_EQ(dialog.song, song);
}

}
