// The modal shift dialog: its count of matching notes, what OK hands back (the notes moved and refingered, or
// the warning when they fit nowhere), the scale detection it opens, its settings, and an empty library.
#include "dialogs/scales/modal_shift_dialog.h"

#include "common/melody_song.h"
#include "common/modal_script.h"
#include "dialogs/modal_runner.h"
#include "dialogs/scales/scale_detection_dialog.h"
#include "scales/scale_library.h"
#include "scales/scale_picker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace tesk;
using tesk::dialogs::ModalShift;
namespace tunes = tesk::testing;

namespace {

const scaleLibrary::Library& shiftScales()
{
    static const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    return library;
}

// Ten notes, seven of them in C major: C D E F G A B, then C# D# F#.
Json tenNoteSong()
{
    return tunes::melodySong({tunes::melodyTrack(
        {{{60, 8}, {62, 8}, {64, 8}, {65, 8}, {67, 8}, {69, 8}, {71, 8}, {61, 8}}, {{63, 2}, {66, 2}}})});
}

QString matchText(ModalShift& dialog)
{
    return dialog.matchLabel->text();
}

void chooseFromPicker(QToolButton* picker, const QString& name)
{
    for (QAction* submenu : picker->menu()->actions())
        for (QAction* action : submenu->menu()->actions())
            if (action->text() == name) {
                action->trigger();
                return;
            }
    throw std::runtime_error("no scale " + name.toStdString());
}

}

TEST(ModalShiftDialog, CountsTheNotesOfTheCurrentScale)
{
    ModalShift dialog(tenNoteSong(), 0, 0, nullptr, QString(), {}, shiftScales());
    EXPECT_EQ(dialog.sourceScaleButton->text(), QStringLiteral("Major Scale"));
    EXPECT_EQ(dialog.targetScaleButton->text(), QStringLiteral("Natural Minor"));
    EXPECT_EQ(matchText(dialog), QStringLiteral("7/10 notes matching"));
    dialog.rootBox->setCurrentIndex(5);
    EXPECT_EQ(matchText(dialog), QStringLiteral("6/10 notes matching"));
    chooseFromPicker(dialog.targetScaleButton, QStringLiteral("Dorian Mode"));
    EXPECT_EQ(matchText(dialog), QStringLiteral("6/10 notes matching")) << "the target takes no part in the count";
    chooseFromPicker(dialog.sourceScaleButton, QStringLiteral("Chromatic Scale"));
    EXPECT_EQ(matchText(dialog), QStringLiteral("10/10 notes matching"));
    dialog.barRangeButton->setChecked(true);
    EXPECT_EQ(matchText(dialog), QStringLiteral("8/8 notes matching"));
    dialog.setCurrentScale(0, 0);
    EXPECT_EQ(matchText(dialog), QStringLiteral("7/8 notes matching"));
    // Out-of-range pairs change nothing.
    dialog.setCurrentScale(-1, 3);
    dialog.setCurrentScale(4, 90);
    EXPECT_EQ(dialog.rootBox->currentIndex(), 0);
    EXPECT_EQ(dialog.sourceScaleButton->text(), QStringLiteral("Major Scale"));
    // A selection of the first beat only.
    dialog.setSelection(0, 0, 960, 960, 0, false);
    EXPECT_EQ(matchText(dialog), QStringLiteral("1/1 notes matching"));
}

TEST(ModalShiftDialog, OkMovesTheNotesAndRefingersThem)
{
    ModalShift dialog(tenNoteSong(), 0, 0, nullptr, QString(), {}, shiftScales());
    dialog.accept();
    ASSERT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    const Json& song = dialog.result;
    const Json& track = song["tracks"][0];
    const auto sounding = [&](int bar, int beat) {
        const Json& note = track["measures"][bar]["voices"][0]["beats"][beat]["notes"][0];
        return track["strings"][note["string"].get<int>() - 1]["value"].get<int>() + note["value"].get<int>();
    };
    const int expected[] = {60, 62, 63, 65, 67, 68, 70, 61};
    for (int beat = 0; beat < 8; ++beat)
        EXPECT_EQ(sounding(0, beat), expected[beat]) << beat;
    EXPECT_EQ(sounding(1, 0), 63);
    EXPECT_EQ(sounding(1, 1), 66);
}

TEST(ModalShiftDialog, IonianToIonianAndAnEmptyScopeChangeNothing)
{
    const Json song = tenNoteSong();
    {
        ModalShift dialog(song, 0, 0, nullptr, QString(), {}, shiftScales());
        chooseFromPicker(dialog.targetScaleButton, QStringLiteral("Major Scale"));
        dialog.accept();
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        EXPECT_EQ(dialog.result, song);
    }
    {
        Json noBars = song;
        noBars["measureHeaders"] = Json::array();
        ModalShift dialog(noBars, 0, 0, nullptr, QString(), {}, shiftScales());
        EXPECT_EQ(matchText(dialog), QStringLiteral("0/0 notes matching"));
        dialog.accept();
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        EXPECT_EQ(dialog.result, noBars);
    }
}

TEST(ModalShiftDialog, NotesThatFitNowhereBringTheWarningAndTheDialogStays)
{
    // The open low E becomes D#, raised an octave to 51; with every string of that beat taken there is no place.
    Json song = tunes::melodySong({tunes::melodyTrack({{{40, 1}}})});
    Json& notes = song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    notes = Json::array();
    for (int string = 1; string <= 6; ++string)
        notes.push_back(tunes::melodyNote(string, 0));
    ModalShift dialog(song, 0, 0, nullptr, QString(), {}, shiftScales());
    dialogs::ModalRunner runner;
    QStringList seen;
    runner.setScript([&seen](QDialog& box) {
        seen << box.objectName() + u':' + static_cast<QMessageBox&>(box).text();
        box.accept();
    });
    dialog.runner = &runner;
    dialog.show();
    dialog.accept();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QStringLiteral("ModalShiftUnplayable:The shifted notes cannot fit the track's strings or exceed "
                                      "MIDI note 127. Choose another scale or scope."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result, song);
}

TEST(ModalShiftDialog, DetectSetsRootAndCurrentScale)
{
    // A in the bass, A B C E F, A again: A Aeolian.
    const Json song = tunes::melodySong({tunes::melodyTrack({{{45, 1}}, {{59, 4}, {60, 4}, {64, 4}, {65, 4}}, {{57, 2}}})});
    ModalShift dialog(song, 0, 0, nullptr, QString(), {}, shiftScales());
    dialogs::ModalRunner runner;
    bool diatonicLocked = false;
    runner.setScript([&](QDialog& opened) {
        auto& detection = dynamic_cast<dialogs::IntelligentScaleDetection&>(opened);
        diatonicLocked = detection.diatonicOnlyBox->isChecked() && !detection.diatonicOnlyBox->isEnabled();
        detection.setScaleButton->click();
    });
    dialog.runner = &runner;
    tunes::widgetNamed<QToolButton>(dialog, "ModalDetectScale").click();
    EXPECT_TRUE(diatonicLocked);
    EXPECT_EQ(dialog.rootBox->currentIndex(), 9);
    EXPECT_EQ(dialog.sourceScaleButton->text(), QStringLiteral("Aeolian Mode"));
    EXPECT_EQ(matchText(dialog), QStringLiteral("6/6 notes matching"));

    // Closing the detection otherwise changes nothing.
    dialog.rootBox->setCurrentIndex(2);
    runner.setScript([](QDialog& opened) { opened.reject(); });
    tunes::widgetNamed<QToolButton>(dialog, "ModalDetectScale").click();
    EXPECT_EQ(dialog.rootBox->currentIndex(), 2);
}

TEST(ModalShiftDialog, KeepsRootAndScopeInTheSettings)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TeskRivare.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("ModalShift/Root"), 7);
        settings.setValue(QStringLiteral("ModalShift/Scope"), 0);
        settings.setValue(QStringLiteral("ModalShift/First"), 2);
        settings.setValue(QStringLiteral("ModalShift/Last"), 2);
    }
    {
        ModalShift dialog(tenNoteSong(), 0, 0, nullptr, path, {}, shiftScales());
        EXPECT_EQ(dialog.rootBox->currentIndex(), 7);
        EXPECT_TRUE(dialog.barRangeButton->isChecked());
        EXPECT_EQ(matchText(dialog), QStringLiteral("1/2 notes matching")) << "D# and F# under G major";
        dialog.rootBox->setCurrentIndex(4);
        dialog.reject();
    }
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("ModalShift/Root")).toInt(), 4);
    EXPECT_EQ(settings.value(QStringLiteral("ModalShift/Scope")).toInt(), 0);
}

TEST(ModalShiftDialog, AnEmptyLibraryShowsNoScaleAndMovesNothing)
{
    const scaleLibrary::Library empty;
    const Json song = tenNoteSong();
    ModalShift dialog(song, 0, 0, nullptr, QString(), {}, empty);
    EXPECT_EQ(dialog.sourceScaleButton->text(), QString());
    EXPECT_EQ(dialogs::pickerScale(dialog.sourceScaleButton), -1);
    EXPECT_EQ(dialogs::pickerScale(dialog.targetScaleButton), -1);
    EXPECT_EQ(matchText(dialog), QStringLiteral("0/10 notes matching"));
    dialog.accept();
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(dialog.result, song);
}

TEST(ModalShiftDialog, AScoreItCannotReadIsToldInTheLabel)
{
    Json song = tenNoteSong();
    song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = 9;
    ModalShift dialog(song, 0, 0, nullptr, QString(), {}, shiftScales());
    EXPECT_FALSE(matchText(dialog).contains(QStringLiteral("notes matching")));
    EXPECT_FALSE(matchText(dialog).isEmpty());
    // OK keeps the failure for the command, which shows it once the dialog has closed.
    dialogs::ModalRunner runner;
    runner.setScript([](QDialog& opened) { opened.accept(); });
    EXPECT_THROW(runner.run(dialog), std::exception);
}
