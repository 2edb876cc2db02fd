// The mix table of a beat on its own: the rows it opens with (the change's own items, else the mix in force) and
// the change it hands back, which keeps every stored member the user did not touch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "dialogs/mix/mix_table_dialog.h"
#include "model/defaults.h"
#include "tests/common/modal_script.h"

namespace {

using tesk::Json;
using tesk::dialogs::MixTable;
using tesk::testing::tick;
using tesk::testing::widgetNamed;

// These tests build a MixTable from a stored change or null, a list of program names, the mix in
// force and a percussion flag, then drive its widgets by object name, call accept() and compare
// dialog.result. A null result means the beat carries no change, while an object is a whole
// change. inForce is shared and const, so the test that needs another program works on a copy. The
// tests with imported tempos call showImportedTempos and replace the confirm callback before
// accept(), because accept() is where the question is asked. keepsImportedTempos() is read after
// OK, when the result has dropped the import keys.
const Json inForce = {{"instrument", 30}, {"volume", 12}, {"balance", 3},  {"chorus", 0},
                      {"reverb", 1},      {"phaser", 0},  {"tremolo", 0}, {"bank", 0}, {"tempo", 96}};

// Starts from the default MixTableItem so that "$type" is present, because the tests compare whole
// items with ==. mixItem(14, 20, true) is the value 14 reached over 20 beats on all tracks.
Json mixItem(int value, int duration = 0, bool all = false)
{
    // This is a copy, so the writes below do not reach the shared defaults.
    Json item = tesk::editing::defaults().at("MixTableItem");
    item["value"] = value;
    item["duration"] = duration;
    item["allTracks"] = all;
    return item;
}

// The number in a name equals its index, so "30 - P30" in the instrument box proves that program
// 30 was paired with entry 30 and not with a neighbour.
QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("P%1").arg(i);
    return list;
}

TEST(MixTable, ABeatWithoutAChangeShowsTheMixInForceAndGivesNothingBackUntouched)
{
    // The null change makes the rows fall back to inForce, and the last argument says that this is
    // not a percussion track.
    MixTable dialog(nullptr, names(128), nullptr, inForce, false);
    EXPECT_EQ(dialog.size(), QSize(423, 228));
    for (const char* key : {"instrument", "volume", "balance", "tempo"})
        EXPECT_FALSE(widgetNamed<QCheckBox>(dialog, QStringLiteral("MixEnable_%1").arg(key)).isChecked()) << key;
    EXPECT_EQ(dialog.instrumentBox->currentText(), "30 - P30");
    // An unticked row still shows the value in force, but its box is disabled until the row is
    // ticked.
    EXPECT_FALSE(dialog.instrumentBox->isEnabled());
    EXPECT_EQ(widgetNamed<QSlider>(dialog, "MixSlider_volume").value(), 12);
    // The stored 3 and the shown -5 differ by 8, whereas the volume row above shows its stored 12
    // as it is. A change to one row's conversion must not be carried over to the other.
    EXPECT_EQ(widgetNamed<QSlider>(dialog, "MixSlider_balance").value(), -5) << "a balance of 3 shows as -5";
    EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "MixValue_tempo").value(), 96);
    dialog.accept();
    // OK on an untouched dialog must give null and not an empty change object, or merely looking
    // at a beat would add a change to it.
    EXPECT_TRUE(dialog.result.is_null());
}

TEST(MixTable, CheckingOneRowMakesAChangeOfThatRowAlone)
{
    MixTable dialog(nullptr, names(128), nullptr, inForce, false);
    // The row is ticked before its values are set, in the order a user has to follow.
    tick(dialog, "MixEnable_volume", true);
    widgetNamed<QSlider>(dialog, "MixSlider_volume").setValue(15);
    // The chosen text comes back as the number 4 in the item's duration.
    tesk::testing::choose(dialog, "MixDuration_volume", "4 beats");
    tick(dialog, "MixAll_volume", true);
    dialog.accept();
    ASSERT_TRUE(dialog.result.is_object());
    EXPECT_EQ(dialog.result["volume"], (Json{{"$type", "MixTableItem"}, {"value", 15}, {"duration", 4}, {"allTracks", true}}));
    // Unticked rows must hold null. Writing the values in force there would pin instrument 30,
    // balance 3 and tempo 96 to this beat as well.
    for (const char* key : {"instrument", "balance", "tempo"})
        EXPECT_TRUE(dialog.result[key].is_null()) << key;
    EXPECT_EQ(dialog.result["tempoName"], "");
    EXPECT_EQ(dialog.result["hideTempo"], true) << "no tempo item: the tempo stays hidden, as the file reads it";
    // The new change is filled out with default members and not just the ticked row, so the wah is
    // there although nothing in this test touched it.
    EXPECT_EQ(dialog.result["wah"], (Json{{"$type", "WahEffect"}, {"value", -1}, {"display", false}}));
}

TEST(MixTable, AnExistingChangeAcceptedUntouchedKeepsEveryMemberButTheImportOffset)
{
    Json change = tesk::editing::defaults().at("MixTableChange");
    // Program 200 has no entry to select, yet it must come back as 200: a box without a selection
    // must not overwrite the stored program.
    change["instrument"] = mixItem(200);
    change["volume"] = mixItem(14, 20, true);
    // A key no widget knows. It survives only if the dialog changes the stored item in place and
    // does not build a new one from the row's controls.
    change["volume"]["custom"] = "kept";
    change["balance"] = mixItem(3);
    change["chorus"] = mixItem(5);
    // The tempo 0 lies below the spin box's minimum of 1, which makes it the one row value that
    // changes without a user edit.
    change["tempo"] = mixItem(0, 2);
    change["tempoName"] = "Moderate";
    change["hideTempo"] = false;
    change["useRSE"] = true;
    change["_gpifOffset"] = 0;
    MixTable dialog(change, names(100), nullptr, inForce, false);
    EXPECT_EQ(dialog.instrumentBox->currentIndex(), -1) << "a program outside 0..127 shows none";
    EXPECT_EQ(widgetNamed<QComboBox>(dialog, "MixDuration_volume").currentText(), "20 beats");
    EXPECT_EQ(widgetNamed<QSlider>(dialog, "MixSlider_balance").value(), -5);
    EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "MixValue_tempo").value(), 1) << "the spin box clamps a tempo of 0";
    dialog.accept();
    // The expectation is the input with three differences: the import offset is gone, the tempo
    // went from 0 to 1 through the spin box, and the wah holds its default.
    Json expected = change;
    expected.erase("_gpifOffset");
    expected["tempo"]["value"] = 1;
    expected["wah"] = tesk::editing::defaults().at("WahEffect");
    EXPECT_EQ(dialog.result, expected);
}

TEST(MixTable, ClearRemovesTheChangeWhileUncheckingKeepsWhatTheRowsDoNotShow)
{
    Json change = tesk::editing::defaults().at("MixTableChange");
    change["volume"] = mixItem(10);
    // The chorus is set without being one of the rows on show, which is what tells Clear from
    // unticking in the two blocks below.
    change["chorus"] = mixItem(5);
    {
        MixTable dialog(change, names(128), nullptr, inForce, false);
        widgetNamed<QPushButton>(dialog, "ClearMixEvent").click();
        EXPECT_FALSE(widgetNamed<QCheckBox>(dialog, "MixEnable_volume").isChecked());
        dialog.accept();
        // Clear gives up the whole change, including the chorus of 5.
        EXPECT_TRUE(dialog.result.is_null());
    }
    {
        MixTable dialog(change, names(128), nullptr, inForce, false);
        tick(dialog, "MixEnable_volume", false);
        dialog.accept();
        // With its one visible row unticked the change is still an object, because the chorus of 5
        // would be lost with a null result.
        ASSERT_TRUE(dialog.result.is_object());
        EXPECT_TRUE(dialog.result["volume"].is_null());
        EXPECT_EQ(dialog.result["chorus"], mixItem(5));
    }
}

TEST(MixTable, DrumKitsAndTheirFallbackOnAPercussionTrack)
{
    Json values = inForce;
    // Program 3 is not among the listed drum kits, so the box needs an entry of its own for it.
    values["instrument"] = 3;
    MixTable dialog(nullptr, names(128), nullptr, values, true);
    EXPECT_EQ(dialog.instrumentBox->count(), 10);
    // Entry 4 is program 25, so on a percussion track the index in the box is not the program
    // number. Code that stores the choice cannot use the index directly.
    EXPECT_EQ(dialog.instrumentBox->itemText(4), "25 - TR-808");
    EXPECT_EQ(dialog.instrumentBox->currentText(), "Drum kit (program 3)");
}

TEST(MixTable, ATempoNameTheSaveCannotHoldIsRefusedInTheDialog)
{
    MixTable dialog(nullptr, names(128), nullptr, inForce, false);
    tick(dialog, "MixEnable_tempo", true);
    dialog.tempoNameBox->setEditText(QStringLiteral("Fast ♩"));
    dialog.accept();
    // A refused OK leaves result as it was when the dialog opened, which is null here.
    EXPECT_TRUE(dialog.result.is_null());
    // The call is qualified because MixTable has a member named result that hides
    // QDialog::result().
    EXPECT_NE(dialog.QDialog::result(), QDialog::Accepted);
    // The dialog is never shown, so isVisible() would be false in any case. isVisibleTo() asks
    // whether the label would be visible if the dialog were.
    EXPECT_TRUE(dialog.problemLabel->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.problemLabel->text().contains("cannot store"));
    dialog.tempoNameBox->setEditText(QStringLiteral("Fast"));
    dialog.accept();
    ASSERT_TRUE(dialog.result.is_object());
    EXPECT_EQ(dialog.result["tempoName"], "Fast");
    // The tempo spin box was not touched, so ticking the row took over the 96 in force.
    EXPECT_EQ(dialog.result["tempo"]["value"], 96);
}

TEST(MixTable, EveryImportedTempoOfTheBeatIsListedAndNothingMovesOrGoesUntilTheUserAgrees)
{
    // A whole-bar beat of 4/4 whose change holds 70 on beat 4 and keeps 60 an eighth later.
    Json change = tesk::editing::defaults().at("MixTableChange");
    change["tempo"] = mixItem(70);
    change["hideTempo"] = false;
    // The offset counts from the start of the beat with 960 to a quarter: 3 * 960 = 2880 is beat
    // 4, and 2880 + 480 = 3360 is the eighth after it.
    change["_gpifOffset"] = 2880;
    change["_gpifLaterTempos"] =
        Json::array({Json{{"_gpifOffset", 3360}, {"tempo", mixItem(60)}, {"tempoName", ""}, {"hideTempo", false}}});
    const struct {
        const char* name;
        bool tempoRow;
        const char* question;
        Json agreed; // the tempo item OK stores once the user agrees
        bool keeps;  // the further tempo then goes to a beat of its own
    } cases[] = {
        {"the tempo row kept", true,
         "Move the tempo change to 70 from beat 4 to the start of this beat, beat 1, and give the tempo change to 60 "
         "an eighth after beat 4 a beat of its own at its time where one can start there without changing how a "
         "note sounds?",
         mixItem(70), true},
        {"the tempo row unchecked", false,
         "Drop the tempo changes to 70 on beat 4 and to 60 an eighth after beat 4?", nullptr,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixTable dialog(change, names(128), nullptr, inForce, false);
        // The pairs give each tempo with the words for its place. The flag is true here because
        // the change's own tempo lies after the beat's start; the two tests below pass false.
        dialog.showImportedTempos({{70, "beat 4"}, {60, "an eighth after beat 4"}}, true, "beat 1");
        EXPECT_EQ(widgetNamed<QLabel>(dialog, "MixBetweenBeats").text().toStdString(),
                  "Inside this beat: tempo 70 on beat 4 and tempo 60 an eighth after beat 4. A beat holds one "
                  "tempo change, at its start, beat 1: OK keeps the first there and gives each of the others a beat of "
                  "its own at its time where one can start there without changing how a note sounds, else keeps it "
                  "inside this beat.");
        // This row decides what OK would do to the tempos: ticked, it moves the first and splits
        // off the second; unticked, it drops both. The question differs accordingly.
        tick(dialog, "MixEnable_tempo", c.tempoRow);
        QStringList asked;
        // The callback captures this by reference, so one callback declines the first OK and
        // agrees to the second.
        bool agree = false;
        dialog.confirm = [&](const QString& question) {
            asked << question;
            return agree;
        };
        dialog.accept();
        EXPECT_NE(dialog.QDialog::result(), QDialog::Accepted) << "declining keeps the dialog open";
        EXPECT_EQ(dialog.result, change) << "and both tempos as imported";
        agree = true;
        dialog.accept();
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        // An ASSERT, because the lines below index both questions and would run past the end of a
        // shorter list.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].toStdString(), c.question);
        // Declining leaves no trace, so a second OK asks the same question again.
        EXPECT_EQ(asked[1], asked[0]);
        // In the second case the nullptr became a Json null, so this also checks that a dropped
        // tempo is stored as null.
        EXPECT_EQ(dialog.result["tempo"], c.agreed);
        EXPECT_FALSE(dialog.result.contains("_gpifOffset"));
        EXPECT_FALSE(dialog.result.contains("_gpifLaterTempos"));
        EXPECT_EQ(dialog.keepsImportedTempos(), c.keeps);
    }
}

// With its own tempo on the beat's start, OK moves and drops nothing, so it asks nothing: the further tempo is to
// get a beat of its own.
TEST(MixTable, AFurtherTempoAfterOneOnTheBeatGoesToItsOwnBeatWithoutAQuestion)
{
    Json change = tesk::editing::defaults().at("MixTableChange");
    change["tempo"] = mixItem(70);
    change["hideTempo"] = false;
    change["_gpifLaterTempos"] =
        Json::array({Json{{"_gpifOffset", 3360}, {"tempo", mixItem(60)}, {"tempoName", ""}, {"hideTempo", false}}});
    MixTable dialog(change, names(128), nullptr, inForce, false);
    dialog.showImportedTempos({{70, "beat 1"}, {60, "an eighth after beat 4"}}, false, "beat 1");
    QStringList asked;
    dialog.confirm = [&](const QString& question) {
        asked << question;
        // Declining makes a stray question visible twice over: it would be listed in asked, and
        // the dialog would stay open.
        return false;
    };
    dialog.accept();
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    EXPECT_TRUE(dialog.keepsImportedTempos());
    EXPECT_EQ(dialog.result["tempo"], mixItem(70));
}

// A beat whose own change sets the volume keeps a tempo a removed track handed on, heard on beat 3: the line says it
// stays, and OK, which edits the volume alone, asks nothing and leaves it to the caller to keep.
TEST(MixTable, ATempoKeptInsideABeatWhoseChangeHasNoTempoStaysWithoutAQuestion)
{
    Json change = tesk::editing::defaults().at("MixTableChange");
    change["volume"] = mixItem(10);
    change["_gpifLaterTempos"] = Json::array(
        {Json{{"_gpifOffset", 960}, {"tempo", mixItem(60)}, {"tempoName", ""}, {"hideTempo", false},
              {"_handedOnBy", "trackRemoval"}}});
    MixTable dialog(change, names(128), nullptr, inForce, false);
    dialog.showImportedTempos({{60, "beat 3"}}, false, "beat 2");
    EXPECT_EQ(widgetNamed<QLabel>(dialog, "MixBetweenBeats").text().toStdString(),
              "Inside this beat: tempo 60 on beat 3. OK keeps it at its time, on a beat of its own where the note can "
              "be cut there without changing how it plays.");
    QStringList asked;
    dialog.confirm = [&](const QString& question) {
        asked << question;
        return false;
    };
    // No tick is needed first, because the stored volume opens its row ticked.
    widgetNamed<QSpinBox>(dialog, "MixValue_volume").setValue(12);
    dialog.accept();
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    EXPECT_TRUE(dialog.keepsImportedTempos());
    EXPECT_EQ(dialog.result["volume"]["value"], 12);
    // The tempo of 60 is not promoted to the beat's own tempo, which would make it sound a quarter
    // too early.
    EXPECT_TRUE(dialog.result["tempo"].is_null());
    for (const char* between : {"_gpifOffset", "_gpifLaterTempos", "_handedOnBy"})
        EXPECT_FALSE(dialog.result.contains(between)) << between;
}

}
