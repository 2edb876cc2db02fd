// The Transpose dialog on its own: what it opens with from the settings and the selection, what it stores, and
// what it hands back, the unplayable-notes question answered each way.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include "dialogs/modal_runner.h"
#include "dialogs/range/transpose.h"
#include "tests/common/melody_song.h"
#include "tests/common/modal_script.h"
#include "tests/model/score_builder.h"

namespace {

using tesk::Json;
using tesk::testing::answering;
using tesk::testing::press;
using tesk::testing::SeenQuestion;
namespace build = tesk::testing;

// Bars of one quarter note on string 2 fret 3 and, in the first bar, the open low E on string 6.
Json transposeSong(int bars)
{
    build::ScoreBuilder builder;
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar();
        builder.beat(build::beat(build::duration(4), {build::note(2, 3)}));
        if (bar == 0)
            builder.beat(build::beat(build::duration(4), {build::note(6, 0)}));
    }
    return builder.take()["song"];
}

int transposeOutcome(const QDialog& dialog)
{
    return dialog.result();
}

class TransposeDialog : public ::testing::Test {
protected:
    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    void store(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(QLatin1String(key), value);
    }

    QTemporaryDir folder;
};

TEST_F(TransposeDialog, OpensFromTheSettingsAndTheSelection)
{
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, QVariant>> stored;
        int bars;
        bool withPath;
        bool select;
        int semitones;
        const char* checked;  // "range", "selection", "whole"
        int first;
        int last;
        bool selectionEnabled;
    };
    const Case cases[] = {
        {"nothing stored", {}, 40, true, false, 0, "whole", 5, 5, false},
        {"semitones stored", {{"Transpose/Semitones", 7}}, 40, true, false, 7, "whole", 5, 5, false},
        {"semitones beyond the range", {{"Transpose/Semitones", 60}}, 40, true, false, 48, "whole", 5, 5, false},
        {"a stored range is dragged into order",
         {{"Transpose/Scope", 0}, {"Transpose/First", 12}, {"Transpose/Last", 8}}, 12, true, false, 0, "range", 8, 8, false},
        {"a stored range beyond the song",
         {{"Transpose/Scope", 0}, {"Transpose/First", 90}, {"Transpose/Last", 95}}, 40, true, false, 0, "range", 40, 40, false},
        {"a stored selection scope takes the selection", {{"Transpose/Scope", 1}}, 40, true, true, 0, "selection", 5, 5, true},
        {"a stored whole track only enables the selection", {{"Transpose/Scope", 2}}, 40, true, true, 0, "whole", 5, 5, true},
        {"without settings the selection is chosen", {{"Transpose/Scope", 2}}, 40, false, true, 0, "selection", 5, 5, true},
    };
    for (const Case& test : cases) {
        QFile::remove(settingsPath());
        store(test.stored);
        tesk::dialogs::Transpose dialog(transposeSong(test.bars), 0, 4, nullptr, test.withPath ? settingsPath() : QString());
        if (test.select)
            dialog.setSelection(1, 2, 4800, 9000, 0, false);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("TransposeDialog"));
        EXPECT_EQ(dialog.semitonesBox->value(), test.semitones) << test.name;
        const QRadioButton* expected = test.checked == std::string("range")       ? dialog.barRangeButton
                                       : test.checked == std::string("selection") ? dialog.selectionButton
                                                                                  : dialog.wholeTrackButton;
        EXPECT_TRUE(expected->isChecked()) << test.name;
        EXPECT_EQ(dialog.firstBar->value(), test.first) << test.name;
        EXPECT_EQ(dialog.lastBar->value(), test.last) << test.name;
        EXPECT_EQ(dialog.firstBar->isEnabled(), dialog.barRangeButton->isChecked()) << test.name;
        EXPECT_EQ(dialog.selectionButton->isEnabled(), test.selectionEnabled) << test.name;
        dialog.reject();
    }
}

TEST_F(TransposeDialog, CancelStoresTheChoicesAndAGoBackStoresNothing)
{
    {
        tesk::dialogs::Transpose dialog(transposeSong(12), 0, 2, nullptr, settingsPath());
        dialog.barRangeButton->click();
        dialog.lastBar->setValue(6);
        dialog.semitonesBox->setValue(-3);
        dialog.allTracksBox->click();
        dialog.reject();
    }
    QSettings settings(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Transpose/Semitones").toInt(), -3);
    EXPECT_EQ(settings.value("Transpose/Scope").toInt(), 0);
    EXPECT_EQ(settings.value("Transpose/First").toInt(), 3);
    EXPECT_EQ(settings.value("Transpose/Last").toInt(), 6);
    EXPECT_TRUE(settings.value("Transpose/AllTracks").toBool());

    // Going back from the question keeps the dialog open and writes nothing.
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& box) { box.reject(); });
    tesk::dialogs::Transpose dialog(transposeSong(2), 0, 0, nullptr, settingsPath());
    dialog.runner = &runner;
    dialog.wholeTrackButton->click();
    dialog.semitonesBox->setValue(-2);
    dialog.accept();
    EXPECT_NE(transposeOutcome(dialog), QDialog::Accepted);
    QSettings after(settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(after.value("Transpose/Semitones").toInt(), -3);
}

TEST_F(TransposeDialog, TheUnplayableQuestionIsAnsweredAsChosen)
{
    struct Case {
        const char* name;
        const char* answer;  // the button's text; empty closes the box
        bool accepted;
        int lowNotes;        // notes left in the low E's beat
        int lowPitch;        // what the one left sounds
    };
    const Case cases[] = {
        {"octave shift raises the note", "Octave Shift Unplayable Notes", true, 1, 50},
        {"delete removes it", "Delete Unplayable Notes", true, 0, 0},
        {"go back keeps the dialog", "Go Back", false, 0, 0},
        {"closing the box goes back", "", false, 0, 0},
    };
    const int open[] = {64, 59, 55, 50, 45, 40};
    for (const Case& test : cases) {
        const Json song = transposeSong(2);
        tesk::dialogs::ModalRunner runner;
        SeenQuestion seen;
        runner.setScript(answering(test.answer, seen));
        tesk::dialogs::Transpose dialog(song, 0, 0, nullptr, QString());
        dialog.runner = &runner;
        dialog.semitonesBox->setValue(-2);
        dialog.accept();
        EXPECT_EQ(seen.asked, QStringLiteral("UnplayableTransposeDialog: Transpose")) << test.name;
        EXPECT_EQ(transposeOutcome(dialog) == QDialog::Accepted, test.accepted) << test.name;
        EXPECT_EQ(dialog.semitonesBox->value(), -2) << test.name;
        if (!test.accepted) {
            EXPECT_EQ(dialog.result, song) << test.name;
            continue;
        }
        const Json& notes = dialog.result["tracks"][0]["measures"][0]["voices"][0]["beats"][1]["notes"];
        ASSERT_EQ(int(notes.size()), test.lowNotes) << test.name;
        if (test.lowNotes == 1) {
            EXPECT_EQ(open[notes[0]["string"].get<int>() - 1] + notes[0]["value"].get<int>(), test.lowPitch) << test.name;
        }
        // The other note moved two semitones down on its string.
        EXPECT_EQ(dialog.result["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0]["value"], 1) << test.name;
    }
}

TEST_F(TransposeDialog, ZeroSemitonesStillRefingersAndAMalformedSongThrowsAfterClosing)
{
    tesk::dialogs::Transpose dialog(transposeSong(2), 0, 0, nullptr, QString());
    dialog.accept();
    EXPECT_EQ(transposeOutcome(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.result["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0]["value"], 3);

    Json broken = transposeSong(2);
    broken["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"][0]["value"] = "3";
    tesk::dialogs::Transpose failing(broken, 0, 0, nullptr, QString());
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& shown) { press(shown, QDialogButtonBox::Ok); });
    EXPECT_ANY_THROW(runner.run(failing));
    EXPECT_EQ(transposeOutcome(failing), QDialog::Rejected);
}

// A 24-fret guitar named "Lead" in standard tuning: bar 1 at fret 2; bar 2 in the position at fret 17, a chord on
// strings 6 and 5, then strings 3, 4 and 1; bar 3 fret 5 of string 5; bars 4 to 6 fret 17 of string 1, fret 20
// of string 2 and fret 17 of string 3.
Json fret17Song()
{
    build::ScoreBuilder builder;
    builder.song()["tracks"][0]["name"] = "Lead";
    const auto quarter = [](std::initializer_list<Json> notes) { return build::beat(build::duration(4), notes); };
    builder.bar().beat(quarter({build::note(3, 2)}));
    builder.bar()
        .beat(quarter({build::note(6, 17), build::note(5, 17)}))
        .beat(quarter({build::note(3, 17)}))
        .beat(quarter({build::note(4, 17)}))
        .beat(quarter({build::note(1, 17)}));
    builder.bar().beat(quarter({build::note(5, 5)}));
    builder.bar().beat(quarter({build::note(1, 17)}));
    builder.bar().beat(quarter({build::note(2, 20)}));
    builder.bar().beat(quarter({build::note(3, 17)}));
    return builder.document()["song"];
}

// Each beat of voice 1 as its notes' (string, fret), bar after bar.
std::vector<tesk::testing::TabBeat> fretPlaces(const Json& song)
{
    std::vector<tesk::testing::TabBeat> beats;
    for (const auto& bar : tesk::testing::tabOf(song["tracks"][0]))
        beats.insert(beats.end(), bar.begin(), bar.end());
    return beats;
}

TEST_F(TransposeDialog, NotesBeyondTheNeckAreNamedByBarBeforeAnythingIsApplied)
{
    // Up 19 semitones a 24-fret neck reaches E6 (88) at most, on string 1. Bar 1's A3 becomes E5 (76), on string 3
    // at fret 21, and bar 3's D3 becomes A4 (69), on string 5 at fret 24. In bar 2 the chord A3 D4 becomes E5 A5 at
    // fret 21 of string 3 and fret 22 of string 2, and G4 becomes D6 (86) at fret 22 of string 1; its C5 and A5
    // become G6 (91) and E7 (100), bar 4's A5 E7 (100), bar 5's G5 D7 (98) and bar 6's C5 G6 (91), which fit no
    // string of the neck. Kept, they stay on their strings at frets 36, 36, 36, 39 and 36; shifted down an octave
    // they land at fret 24 of string 3 and fret 24 of string 1 in bar 2, fret 24 of string 1, fret 22 of string 1
    // (string 2 would need 27) and fret 24 of string 3.
    using Beats = std::vector<std::vector<std::pair<int, int>>>;
    struct Case {
        const char* name;
        const char* answer;  // empty closes the box
        bool accepted;
        Beats beats;
    };
    const Beats common = {{{3, 21}}, {{2, 22}, {3, 21}}, {}, {{1, 22}}, {}, {{5, 24}}, {}, {}, {}};
    const auto with = [&](std::vector<std::pair<std::size_t, std::vector<std::pair<int, int>>>> changes) {
        Beats beats = common;
        for (auto& [index, notes] : changes)
            beats[index] = notes;
        return beats;
    };
    const Case cases[] = {
        {"kept beyond the neck", "Keep Beyond the Neck", true,
         with({{2, {{3, 36}}}, {4, {{1, 36}}}, {6, {{1, 36}}}, {7, {{2, 39}}}, {8, {{3, 36}}}})},
        {"shifted an octave down onto the neck", "Octave Shift Unplayable Notes", true,
         with({{2, {{3, 24}}}, {4, {{1, 24}}}, {6, {{1, 24}}}, {7, {{1, 22}}}, {8, {{3, 24}}}})},
        {"deleted", "Delete Unplayable Notes", true, common},
        {"go back", "Go Back", false, {}},
        {"closing the box", "", false, {}},
    };
    const Json song = fret17Song();
    for (const Case& test : cases) {
        tesk::dialogs::ModalRunner runner;
        SeenQuestion seen;
        runner.setScript(answering(test.answer, seen));
        tesk::dialogs::Transpose dialog(song, 0, 0, nullptr, QString());
        dialog.runner = &runner;
        dialog.semitonesBox->setValue(19);
        dialog.accept();
        EXPECT_EQ(seen.asked, QStringLiteral("UnplayableTransposeDialog: Transpose")) << test.name;
        EXPECT_EQ(seen.text.toStdString(),
                  "Some notes cannot be played after transposition within the frets of their track. They lie in "
                  "bars\u00A02, 4\u2013\u20606 of track 1 (\"Lead\"). Keeping them writes them beyond the last fret, "
                  "where the neck cannot reach them.")
            << test.name;
        EXPECT_EQ(seen.answers, QStringList({"Delete Unplayable Notes", "Go Back", "Keep Beyond the Neck",
                                        "Octave Shift Unplayable Notes"}))
            << test.name;
        EXPECT_EQ(seen.defaultAnswer, QStringLiteral("Octave Shift Unplayable Notes")) << test.name;
        EXPECT_EQ(transposeOutcome(dialog) == QDialog::Accepted, test.accepted) << test.name;
        if (!test.accepted) {
            EXPECT_EQ(dialog.result, song) << test.name;
            EXPECT_EQ(dialog.semitonesBox->value(), 19) << test.name;
            continue;
        }
        EXPECT_EQ(fretPlaces(dialog.result), test.beats) << test.name;
    }
}

TEST_F(TransposeDialog, NotesOutsideTheTuningAreNotOfferedAPlaceBeyondTheNeck)
{
    // Four octaves up, the A5 (81) at fret 17 of string 1 would sound MIDI note 129, which no fret reaches. A track
    // named after its number is named once.
    build::ScoreBuilder builder;
    builder.song()["tracks"][0]["name"] = "Track 1";
    builder.bar().beat(build::beat(build::duration(4), {build::note(2, 3)}));
    builder.bar().beat(build::beat(build::duration(4), {build::note(1, 17)}));
    tesk::dialogs::ModalRunner runner;
    SeenQuestion seen;
    runner.setScript(answering("Go Back", seen));
    tesk::dialogs::Transpose dialog(builder.document()["song"], 0, 0, nullptr, QString());
    dialog.runner = &runner;
    dialog.semitonesBox->setValue(48);
    dialog.accept();
    EXPECT_EQ(seen.text.toStdString(), "Some notes cannot be played after transposition within their track's tuning, "
                                       "frets and MIDI note range (0–127). They lie in bars\u00A01, 2 of track 1.");
    EXPECT_EQ(seen.answers, QStringList({"Delete Unplayable Notes", "Go Back", "Octave Shift Unplayable Notes"}));
    EXPECT_NE(transposeOutcome(dialog), QDialog::Accepted);
}

TEST_F(TransposeDialog, AnOctaveShiftThatWouldMergeNotesIsSaidAndIsNotWhatReturnGives)
{
    const std::string beyondTheFrets = "Some notes cannot be played after transposition within the frets of their "
                                       "track. They lie in bar\u00A01 of track 1 (\"Lead\"). Keeping them writes them "
                                       "beyond the last fret, where the neck cannot reach them.";
    const std::string beyondTheRange = "Some notes cannot be played after transposition within their track's tuning, "
                                       "frets and MIDI note range (0–127). They lie in bar\u00A01 of track 1 "
                                       "(\"Lead\").";
    // The bar the question named already is not named again.
    const std::string merging = " Shifting them by octaves would put notes on pitches their beats already hold, so "
                                "that two notes sound as one.";
    struct Case {
        const char* name;
        std::pair<std::pair<int, int>, std::pair<int, int>> chord;  // two notes' string and fret
        int semitones;
        std::string text;
        const char* defaultAnswer;
        const char* answer;
        std::vector<std::pair<int, int>> placed;
    };
    const Case cases[] = {
        // D5 and D6 up a fourth are G5 and G6; a 24-fret neck reaches E6 (88) at most, so G6 needs fret 27 of
        // string 1, and an octave down it is G5, the other note's pitch.
        {"an octave pair kept beyond the neck by Return", {{2, 15}, {1, 22}}, 5, beyondTheFrets + merging,
         "Keep Beyond the Neck", "Keep Beyond the Neck", {{1, 27}, {2, 20}}},
        {"the same shifted as chosen, both sounding G5", {{2, 15}, {1, 22}}, 5, beyondTheFrets + merging,
         "Keep Beyond the Neck", "Octave Shift Unplayable Notes", {{1, 15}, {2, 20}}},
        // A5 and A4 four octaves up would sound MIDI 129 and 117; the fewest octaves down bring both to A5 (81).
        {"past MIDI 127 with no place kept, Return goes back", {{1, 17}, {3, 14}}, 48, beyondTheRange + merging,
         "Go Back", "Go Back", {}},
    };
    for (const Case& test : cases) {
        build::ScoreBuilder builder;
        builder.song()["tracks"][0]["name"] = "Lead";
        const auto& [first, second] = test.chord;
        builder.bar().beat(build::beat(build::duration(4), {build::note(first.first, first.second),
                                                            build::note(second.first, second.second)}));
        const Json song = builder.take()["song"];
        tesk::dialogs::ModalRunner runner;
        SeenQuestion seen;
        runner.setScript(answering(test.answer, seen));
        tesk::dialogs::Transpose dialog(song, 0, 0, nullptr, QString());
        dialog.runner = &runner;
        dialog.semitonesBox->setValue(test.semitones);
        dialog.accept();
        EXPECT_EQ(seen.text.toStdString(), test.text) << test.name;
        EXPECT_EQ(seen.defaultAnswer, QLatin1String(test.defaultAnswer)) << test.name;
        if (test.placed.empty()) {
            EXPECT_NE(transposeOutcome(dialog), QDialog::Accepted) << test.name;
            EXPECT_EQ(dialog.result, song) << test.name;
            continue;
        }
        ASSERT_EQ(transposeOutcome(dialog), QDialog::Accepted) << test.name;
        EXPECT_EQ(fretPlaces(dialog.result), std::vector<tesk::testing::TabBeat>{test.placed}) << test.name;
    }
}

}
