// The modal shift dialog: its count of matching notes, what OK hands back (the notes moved and refingered on the
// neck, or the question that names the bars of notes that fit nowhere there, answered each way), the scale
// detection it opens, its settings, and an empty library.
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
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace tesk;
using tesk::dialogs::ModalShift;
namespace tunes = tesk::testing;
using tunes::answering;
using tunes::SeenQuestion;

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

// Presses OK with the unplayable-notes question answered as given; what the question showed.
SeenQuestion acceptAnswering(ModalShift& dialog, const char* answer)
{
    dialogs::ModalRunner runner;
    SeenQuestion seen;
    runner.setScript(answering(answer, seen));
    dialog.runner = &runner;
    dialog.show();
    dialog.accept();
    dialog.runner = nullptr;
    return seen;
}

// Accepted with the bars written as expected, or still open with the song as it was.
void expectOutcome(const ModalShift& dialog, const Json& song, bool accepted, const tunes::TabBars& bars,
                   const char* name)
{
    EXPECT_EQ(dialog.QDialog::result() == QDialog::Accepted, accepted) << name;
    if (!accepted) {
        EXPECT_TRUE(dialog.isVisible()) << name;
        EXPECT_EQ(dialog.result, song) << name;
        return;
    }
    EXPECT_EQ(tunes::tabOf(dialog.result["tracks"][0]), bars) << name;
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

// A solo in B minor on a 22-fret guitar named "Lead " (with the space at the end that names in files often have)
// in standard tuning (E4 B3 G3 D3 A2 E2). Bar 1 low on the neck: D4 (string 2 fret 3), A3 (string 3 fret 2). Bar
// 2 at the top: B5 (string 1 fret 19), D6 (string 1 fret 22), A5 (string 2 fret 22), then C#6 (string 1 fret 21)
// over G5 (string 2 fret 20). Bar 3: C#6 (string 1 fret 21) over A5 (string 2 fret 22). Bar 4: D6 (string 1 fret
// 22).
Json bMinorSolo()
{
    Json track = tunes::tabTrack({{{{2, 3}}, {{3, 2}}},
                                  {{{1, 19}}, {{1, 22}}, {{2, 22}}, {{1, 21}, {2, 20}}},
                                  {{{1, 21}, {2, 22}}},
                                  {{{1, 22}}}},
                                 22);
    track["name"] = "Lead ";
    return tunes::melodySong({track});
}

TEST(ModalShiftDialog, NotesRaisedPastTheLastFretAreNamedByBarBeforeAnythingIsApplied)
{
    // B minor to B major raises D, G and A by a semitone. Bar 1: D#4 and A#3 stay on their strings (frets 4, 3).
    // Bar 2: B5 and C#6 stay; G#5 takes fret 21 of string 2; A#5 (82) would need fret 23 of string 2, so it goes
    // to fret 18 of string 1; D#6 (87) would need fret 23 of string 1 and fits no string of the neck. Bar 3: A#5
    // finds string 1 held by C#6, which can go nowhere else on the neck, so one of them has no place. Bar 4: D#6
    // again. Kept, the D#6s stay at fret 23 of string 1 and bar 3's A#5 at fret 23 of string 2; an octave down
    // D#5 sits at fret 11 of string 1 and bar 3's A#5 at fret 20 of string 4, beside C#6 under one hand; deleted,
    // those three go and C#6 keeps its place.
    using tunes::TabBars;
    struct Case {
        const char* name;
        const char* answer;  // empty closes the box
        bool accepted;
        TabBars bars;
    };
    const auto solo = [](tunes::TabBeat d6, tunes::TabBeat bar3, tunes::TabBeat bar4) {
        return TabBars{{{{2, 4}}, {{3, 3}}}, {{{1, 19}}, d6, {{1, 18}}, {{1, 21}, {2, 21}}}, {bar3}, {bar4}};
    };
    const Case cases[] = {
        {"kept beyond the neck", "Keep Beyond the Neck", true, solo({{1, 23}}, {{1, 21}, {2, 23}}, {{1, 23}})},
        {"shifted an octave down", "Octave Shift Unplayable Notes", true,
         solo({{1, 11}}, {{1, 21}, {4, 20}}, {{1, 11}})},
        {"deleted", "Delete Unplayable Notes", true, solo({}, {{1, 21}}, {})},
        {"go back", "Go Back", false, {}},
        {"closing the box", "", false, {}},
    };
    const Json song = bMinorSolo();
    for (const Case& test : cases) {
        ModalShift dialog(song, 0, 0, nullptr, QString(), {}, shiftScales());
        dialog.setCurrentScale(11, scaleLibrary::indexOf(shiftScales(), QStringLiteral("Natural Minor")));
        chooseFromPicker(dialog.targetScaleButton, QStringLiteral("Major Scale"));
        const SeenQuestion seen = acceptAnswering(dialog, test.answer);
        EXPECT_EQ(seen.asked, QStringLiteral("ModalShiftUnplayable: Modal Shift")) << test.name;
        EXPECT_EQ(seen.text.toStdString(),
                  "Some notes cannot be played after the modal shift within the frets of their track. They lie in "
                  "bars\u00A02\u2013\u20604 of track 1 (\"Lead\"). Keeping them writes them beyond the last fret, "
                  "where the neck cannot reach them.")
            << test.name;
        EXPECT_EQ(seen.answers, QStringList({"Delete Unplayable Notes", "Go Back", "Keep Beyond the Neck",
                                             "Octave Shift Unplayable Notes"}))
            << test.name;
        expectOutcome(dialog, song, test.accepted, test.bars, test.name);
    }
}

TEST(ModalShiftDialog, ANoteShiftedBelowTheLowestStringIsAskedAboutAndNoChordLosesANoteUnasked)
{
    // C major to C minor: the open low E (40) becomes the E flat below it (39), which no string reaches. The shift
    // asks before anything moves, and an octave up is E flat 3 (51), which string 6 holds at fret 11 and string 5
    // at fret 6. Beside an E flat 3 already sounding on string 5, the octave up would sound that pitch twice: the
    // question says so and Return goes back instead.
    using tunes::TabBars;
    const std::string below = "Some notes cannot be played after the modal shift within their track's tuning, frets "
                              "and MIDI note range (0–127). They lie in bar\u00A01 of track 1.";
    const std::string merging = " Shifting them by octaves would put notes on pitches their beats already hold, so "
                                "that two notes sound as one.";
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> chord;  // string and fret
        const char* answer;
        std::string text;
        const char* defaultAnswer;
        bool accepted;
        TabBars bars;
    };
    const Case cases[] = {
        {"alone, shifted an octave up", {{6, 0}}, "Octave Shift Unplayable Notes", below,
         "Octave Shift Unplayable Notes", true, {{{{6, 11}}}}},
        {"alone, deleted", {{6, 0}}, "Delete Unplayable Notes", below, "Octave Shift Unplayable Notes", true, {{{}}}},
        {"alone, go back", {{6, 0}}, "Go Back", below, "Octave Shift Unplayable Notes", false, {}},
        {"under an E flat 3, Return goes back", {{5, 6}, {6, 0}}, "", below + merging, "Go Back", false, {}},
        {"under an E flat 3, deleted", {{5, 6}, {6, 0}}, "Delete Unplayable Notes", below + merging, "Go Back", true,
         {{{{5, 6}}}}},
    };
    for (const Case& test : cases) {
        Json song = tunes::melodySong({tunes::melodyTrack({{{40, 1}}})});
        Json& notes = song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
        notes = Json::array();
        for (const auto& [string, fret] : test.chord)
            notes.push_back(tunes::melodyNote(string, fret));
        ModalShift dialog(song, 0, 0, nullptr, QString(), {}, shiftScales());
        const SeenQuestion seen = acceptAnswering(dialog, test.answer);
        EXPECT_EQ(seen.asked, QStringLiteral("ModalShiftUnplayable: Modal Shift")) << test.name;
        EXPECT_EQ(seen.text.toStdString(), test.text) << test.name;
        EXPECT_EQ(seen.answers, QStringList({"Delete Unplayable Notes", "Go Back", "Octave Shift Unplayable Notes"}))
            << test.name;
        EXPECT_EQ(seen.defaultAnswer, QString::fromLatin1(test.defaultAnswer)) << test.name;
        expectOutcome(dialog, song, test.accepted, test.bars, test.name);
    }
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
