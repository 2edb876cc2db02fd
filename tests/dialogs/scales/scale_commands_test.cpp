// The scale tools from command to result on a score page: "Modal Shift" as one undo step that Undo takes back
// byte for byte, a shift that moves nothing adding no step, failures reaching the command after the dialog has
// closed, the detection's choice handed to its caller, and the scales dialog's hooks.
#include "dialogs/scales/scale_commands.h"

#include "common/modal_script.h"
#include "dialogs/modal_runner.h"
#include "dialogs/scales/modal_shift_dialog.h"
#include "dialogs/scales/scale_detection_dialog.h"
#include "dialogs/scales/scales_dialog.h"
#include "editing/edit_host_fixture.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace tesk;
namespace shapes = tesk::testing;

namespace {

// Two bars of quarter notes on the first string: E, F, G, A and then B, C, D, E (frets 0, 1, 3, 5, 7, 8, 10, 12).
Json shiftDocument()
{
    shapes::ScoreBuilder builder;
    // Each inner vector is one bar: bar() opens it and the beats that follow fill it with four
    // quarters. With the string open at 64 the frets sound 64, 65, 67, 69 and then 71, 72, 74, 76,
    // all of them notes of C major.
    for (const std::vector<int>& frets : {std::vector<int>{0, 1, 3, 5}, std::vector<int>{7, 8, 10, 12}}) {
        builder.bar();
        for (const int fret : frets)
            builder.beat(shapes::beat(shapes::duration(4), {shapes::note(1, fret)}));
    }
    return builder.take();
}

// Picks the target scale as a user would, walking the submenus of the tool button and then the
// actions inside each. The first action with exactly this text is triggered, so the dialog learns
// of it through its own signal. A name that is not found throws, because returning quietly would
// let the test go on with whatever target the dialog had before.
void chooseTarget(QDialog& dialog, const QString& name)
{
    auto& picker = shapes::widgetNamed<QToolButton>(dialog, "ModalTargetScale");
    for (QAction* submenu : picker.menu()->actions())
        for (QAction* action : submenu->menu()->actions())
            if (action->text() == name) {
                action->trigger();
                return;
            }
    throw std::runtime_error("no scale " + name.toStdString());
}

}

TEST(ScaleCommands, ModalShiftIsOneUndoStepThatUndoTakesBack)
{
    shapes::RecordingHost host(shiftDocument());
    // A copy, not a reference: the command changes this document, and Undo is measured against the
    // state before it.
    const Json before = host.score->document;
    dialogs::ModalRunner runner;
    // Ok is pressed without touching the target, so the shift goes to the scale the dialog
    // proposes by itself. The checks below expect that scale to lower the third, sixth and seventh
    // of C.
    runner.setScript([](QDialog& dialog) { shapes::press(dialog, QDialogButtonBox::Ok); });
    const rangeTools::Context context{host, runner, nullptr, QString()};
    scaleTools::modalShift(context, {0}, 0, 0);
    // An assertion that ends the test, since front() on an empty list is undefined.
    ASSERT_EQ(host.stack.entries.size(), 1u);
    EXPECT_EQ(host.stack.entries.front().command->text(), QStringLiteral("Modal Shift"));
    // A reference into the live document, so the pitches have to be checked before undo() puts the
    // old notes back.
    const Json& notesAfter = host.score->document["song"]["tracks"][0]["measures"];
    // E becomes Eb (on string 2 fret 4 or string 1 refingered), A becomes Ab, B becomes Bb.
    const auto sounding = [&](int bar, int beat) {
        const Json& note = notesAfter[bar]["voices"][0]["beats"][beat]["notes"][0];
        // Notes number their strings from 1 while the track's list starts at 0, hence the - 1.
        // Open string plus fret gives the sounding pitch whichever string the shift picked: Eb
        // lies below the first string's open 64, but 59 + 4 on the second gives 63.
        return host.score->document["song"]["tracks"][0]["strings"][note["string"].get<int>() - 1]["value"].get<int>()
               + note["value"].get<int>();
    };
    EXPECT_EQ(sounding(0, 0), 63);
    // F belongs to both scales and keeps its 65.
    EXPECT_EQ(sounding(0, 1), 65);
    EXPECT_EQ(sounding(0, 3), 68);
    EXPECT_EQ(sounding(1, 0), 70);
    // The E an octave higher, fret 12 or 76, is lowered just like the open one.
    EXPECT_EQ(sounding(1, 3), 75);
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before.dump());
}

TEST(ScaleCommands, AShiftThatMovesNothingAddsNoStep)
{
    shapes::RecordingHost host(shiftDocument());
    dialogs::ModalRunner runner;
    runner.setScript([](QDialog& dialog) {
        // The target equals the source scale passed to modalShift below, so each degree maps onto
        // itself and even an accepted dialog has nothing to record.
        chooseTarget(dialog, QStringLiteral("Ionian Mode"));
        shapes::press(dialog, QDialogButtonBox::Ok);
    });
    const rangeTools::Context context{host, runner, nullptr, QString()};
    scaleTools::modalShift(context, {0}, 0, scaleLibrary::indexOf(QStringLiteral("Ionian Mode")));
    EXPECT_TRUE(host.stack.entries.empty());
    // Cancel changes nothing either.
    runner.setScript([](QDialog& dialog) { dialog.reject(); });
    // The same arguments as in the first test, where accepting does move notes. The empty stack is
    // therefore due to the cancel and not to a shift without effect.
    scaleTools::modalShift(context, {0}, 0, 0);
    EXPECT_TRUE(host.stack.entries.empty());
}

TEST(ScaleCommands, FailuresReachTheCommandAfterTheDialogCloses)
{
    shapes::RecordingHost host(shiftDocument());
    // A note on a string the track does not have, which only a damaged document holds.
    host.score->document["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0]["string"] = 12;
    dialogs::ModalRunner runner;
    QString label;
    runner.setScript([&label](QDialog& dialog) {
        // The text is copied out while the dialog is open, because the checks run after modalShift
        // has thrown, when the dialog is closed.
        label = shapes::widgetNamed<QLabel>(dialog, "ModalMatchingNotes").text();
        shapes::press(dialog, QDialogButtonBox::Ok);
    });
    const rangeTools::Context context{host, runner, nullptr, QString()};
    // The unreadable note does not keep the dialog from opening or Ok from being pressed; the
    // exception has to leave modalShift itself, where the caller can report it.
    EXPECT_THROW(scaleTools::modalShift(context, {0}, 0, 0), std::exception);
    EXPECT_FALSE(label.isEmpty());
    // The label must say something, but not its usual line about matching notes.
    EXPECT_FALSE(label.contains(QStringLiteral("matching")));
    EXPECT_TRUE(host.stack.entries.empty());
}

TEST(ScaleCommands, DetectionHandsItsChoiceToTheCaller)
{
    // E long in the bass, the notes of E minor, and E long at the end.
    shapes::ScoreBuilder builder;
    builder.bar();
    builder.beat(shapes::beat(shapes::duration(2), {shapes::note(6, 0)}));
    for (const int fret : {2, 3})
        builder.beat(shapes::beat(shapes::duration(4), {shapes::note(6, fret)}));
    builder.bar();
    // A, B, C and D join the E, F# and G of the first bar, which completes the seven notes of E
    // minor. Four eighths and the closing half fill the bar.
    for (const int fret : {0, 2, 3, 5})
        builder.beat(shapes::beat(shapes::duration(8), {shapes::note(5, fret)}));
    builder.beat(shapes::beat(shapes::duration(2), {shapes::note(4, 2)}));
    shapes::RecordingHost host(builder.take());
    dialogs::ModalRunner runner;
    QString first;
    runner.setScript([&first](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast if some other dialog opens, so the script
        // cannot go on with the wrong one.
        auto& detection = dynamic_cast<dialogs::IntelligentScaleDetection&>(dialog);
        // The row has to be read before the click, which hands over the choice and ends the
        // dialog.
        first = detection.results->topLevelItem(0)->text(0);
        detection.setScaleButton->click();
    });
    std::vector<std::pair<int, int>> chosen;
    const rangeTools::Context context{host, runner, nullptr, QString()};
    scaleTools::detectScale(context, {0}, [&chosen](int root, int index) { chosen.emplace_back(root, index); });
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].first, 4);
    // Ties the index handed over to the row that was shown. at() throws for an index outside the
    // library, including a -1 turned into a huge std::size_t.
    EXPECT_EQ(first, QStringLiteral("E ") + scaleLibrary::definitions().at(std::size_t(chosen[0].second)).name);
    EXPECT_EQ(first, QStringLiteral("E Aeolian Mode"));

    // Busy: nothing opens.
    host.busy = true;
    runner.setScript([](QDialog&) { ADD_FAILURE() << "no dialog while a file loads or saves"; });
    scaleTools::detectScale(context, {0}, {});
}

TEST(ScaleCommands, ScalesDialogAppliesEveryChangeAndStopsAtTheEnd)
{
    shapes::RecordingHost host(shiftDocument());
    dialogs::ModalRunner runner;
    std::vector<std::pair<int, int>> applied;
    std::vector<QList<int>> played;
    int stops = 0;
    scaleTools::ScalesHooks hooks;
    hooks.root = 2;
    hooks.scaleIndex = scaleLibrary::indexOf(QStringLiteral("Dorian Mode"));
    hooks.apply = [&applied](int root, int index) { applied.emplace_back(root, index); };
    hooks.listen = [&played](const QList<int>& notes) { played.push_back(notes); };
    hooks.stopListening = [&stops] { ++stops; };
    // Stands in for the detection dialog and answers at once with A Aeolian, so only one dialog
    // needs a script.
    hooks.detect = [](const scaleTools::ScaleChoice& chosen) { chosen(9, scaleLibrary::indexOf(QStringLiteral("Aeolian Mode"))); };
    runner.setScript([&](QDialog& opened) {
        auto& dialog = dynamic_cast<dialogs::Scales&>(opened);
        EXPECT_TRUE(applied.empty()) << "opening applies nothing";
        EXPECT_EQ(dialog.scaleTree->currentItem()->text(0), QStringLiteral("Dorian Mode"));
        dialog.rootList->setCurrentRow(4);
        // Listen has to be on before Detect is clicked: the second entry in played comes from the
        // detected scale restarting the playback, not from another click on Listen.
        shapes::widgetNamed<QPushButton>(dialog, "ScaleListen").click();
        shapes::widgetNamed<QPushButton>(dialog, "ScaleDetect").click();
        shapes::widgetNamed<QPushButton>(dialog, "ScaleClear").click();
        shapes::widgetNamed<QPushButton>(dialog, "ScaleClose").click();
    });
    const rangeTools::Context context{host, runner, nullptr, QString()};
    scaleTools::showScales(context, hooks);
    const int dorian = scaleLibrary::indexOf(QStringLiteral("Dorian Mode"));
    const int aeolian = scaleLibrary::indexOf(QStringLiteral("Aeolian Mode"));
    // One entry for each change: root E with Dorian kept, the detected A Aeolian, and Clear, which
    // reports root 0 with index -1 for no scale. Listen and Close add none.
    const std::vector<std::pair<int, int>> expected = {{4, dorian}, {9, aeolian}, {0, -1}};
    EXPECT_EQ(applied, expected);
    ASSERT_EQ(played.size(), 2u) << "Listen, then again for the detected scale";
    EXPECT_EQ(played[0].front(), 64);
    EXPECT_EQ(played[1].front(), 69);
    EXPECT_GE(stops, 2) << "Clear, and the end of the dialog";
}
