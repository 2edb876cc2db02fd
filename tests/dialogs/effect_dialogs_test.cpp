// The beat text, brush stroke and grace note dialogs on their own: what they open with and what OK, Clear and
// an untouched OK hand back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "dialogs/effects/brush_dialog.h"
#include "dialogs/effects/grace_note_dialog.h"
#include "dialogs/effects/harmonic_dialog.h"
#include "dialogs/effects/text_effect_dialog.h"
#include "dialogs/effects/trill_dialog.h"
#include "tests/common/modal_script.h"

#include <functional>

namespace {

using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Goes through click() and not setChecked(), so a checkable button toggles and the dialog's
// clicked handlers run as they would for a user.
void clickNamed(QDialog& dialog, const char* name)
{
    widgetNamed<QAbstractButton>(dialog, QString::fromLatin1(name)).click();
}

// Each row opens the dialog on a stored value, edits the line and presses OK. A text that
// Windows-1252 cannot hold keeps the dialog open with its message shown and leaves result at the
// stored value; an empty line gives null, not an empty string.
TEST(TextEffectDialog, HandsBackTheTextNullWhenEmptiedAndRefusesWhatTheSaveCannotHold)
{
    const struct {
        const char* name;
        Json stored;
        std::function<void(QLineEdit&)> type;
        bool accepted;
        Json expected;
    } cases[] = {
        {"untouched keeps the stored text", "Intro", [](QLineEdit&) {}, true, "Intro"},
        {"emptied gives null", "Intro", [](QLineEdit& line) { line.clear(); }, true, Json()},
        {"blanks stay", Json(), [](QLineEdit& line) { line.setText(" a "); }, true, " a "},
        {"new empty text is null", Json(), [](QLineEdit&) {}, true, Json()},
        {"a character outside Windows-1252 is refused", "x",
         [](QLineEdit& line) { line.setText(QStringLiteral("\u4e2d")); }, false, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextEffectDialog dialog(c.stored, nullptr);
        auto& line = widgetNamed<QLineEdit>(dialog, "BeatText");
        c.type(line);
        // finished is emitted when a dialog closes, so the flag tells an accepted OK from a
        // refused one.
        bool finished = false;
        QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(finished, c.accepted);
        EXPECT_EQ(dialog.result, c.expected);
        // isHidden asks for the label's own state. The dialog is not shown in this test, so
        // isVisible would be false even for a message that is due.
        EXPECT_EQ(widgetNamed<QLabel>(dialog, "BeatTextMessage").isHidden(), c.accepted);
    }
}

TEST(TextEffectDialog, FieldHoldsNoMoreThanTheSaveKeeps)
{
    TextEffectDialog dialog(Json(), nullptr);
    auto& line = widgetNamed<QLineEdit>(dialog, "BeatText");
    // setText is cut to the field's maximum length, so 300 characters leave 255.
    line.setText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(line.text().size(), 255);
}

// Slider positions 0 to 5 stand for 128, 64, 32, 16, 8 and 4. A stored value goes to the nearest
// one and a tie to the larger number: 48 is 16 away from both 32 and 64 and lands on 64, position
// 1. A value of 1 is nearest to 4, position 5. Missing, zero or non-numeric values start at 32,
// position 2.
TEST(BrushDialog, StartsAtTheNearestSpeedTiesKeepingTheShorterStroke)
{
    const struct {
        const char* name;
        Json stroke;
        int position;
    } cases[] = {
        {"no stroke", Json(), 2},
        {"value 0", Json{{"value", 0}}, 2},
        {"value 128", Json{{"value", 128}}, 0},
        {"96 between 64 and 128", Json{{"value", 96}}, 0},
        {"48 between 32 and 64", Json{{"value", 48}}, 1},
        {"6 between 4 and 8", Json{{"value", 6}}, 4},
        {"1", Json{{"value", 1}}, 5},
        {"a fraction is truncated", Json{{"value", 16.9}}, 3},
        {"a text value is ignored", Json{{"value", "8"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrushDialog dialog(c.stroke, 2, nullptr, false);
        EXPECT_EQ(widgetNamed<QSlider>(dialog, "BrushSpeed").value(), c.position);
    }
}

// The direction given to the constructor wins over the stored one, both in the title and in the
// result. Three dialogs cover a stored stroke turned round, a new stroke built from nothing and
// Clear.
TEST(BrushDialog, OkRebuildsWithTheDialogsDirectionAndClearGivesNull)
{
    // "extra" and "kept" are members the dialog does not know; they show that OK edits a copy of
    // the stored stroke and does not build a new one that would lose them.
    const Json upstroke32 = {{"$type", "BeatStroke"},
                             {"direction", {{"$enum", "BeatStrokeDirection"}, {"value", 1}, {"extra", 3}}},
                             {"value", 32},
                             {"kept", true}};
    {
        BrushDialog dialog(upstroke32, 2, nullptr, true);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Downstroke (Low to High)"));
        EXPECT_TRUE(dialog.rasgueadoChecked());
        press(dialog, QDialogButtonBox::Ok);
        Json expected = upstroke32;
        // The one difference from the stored stroke: direction 1 becomes 2 because the dialog was
        // opened for a downstroke, while the value 32 stays.
        expected["direction"]["value"] = 2;
        EXPECT_EQ(dialog.result, expected);
    }
    {
        // With no stored stroke, OK writes the full object at the starting speed, 32.
        BrushDialog dialog(Json(), 1, nullptr, false);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Upstroke (High to Low)"));
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog.result, (Json{{"$type", "BeatStroke"},
                                       {"direction", {{"$enum", "BeatStrokeDirection"}, {"value", 1}}},
                                       {"value", 32}}));
    }
    {
        BrushDialog dialog(upstroke32, 1, nullptr, true);
        clickNamed(dialog, "EffectClear");
        // The call is qualified because the dialog's own member named result hides
        // QDialog::result(). Clear closes the dialog as accepted, so a null result means removal
        // and is told from Cancel by this code.
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.result.is_null());
    }
    // The dialog itself answers Clear with null; this is the separate neutral form that the stroke
    // command is expected to write into the beat.
    EXPECT_EQ(tesk::effects::neutralStroke(),
              (Json{{"$type", "BeatStroke"},
                    {"direction", {{"$enum", "BeatStrokeDirection"}, {"value", 0}}},
                    {"value", 0}}));
}

// The values differ from what a new grace note gets, so a field wrongly reset to its default is
// noticed. Velocity 100 lies between two dynamic steps, and "kept" is a member the dialog does not
// know.
const Json storedGrace = {{"$type", "GraceEffect"}, {"fret", 3},   {"duration", 64},
                          {"velocity", 100},        {"isDead", true}, {"isOnBeat", true},
                          {"transition", {{"$enum", "GraceEffectTransition"}, {"value", 2}}},
                          {"kept", "yes"}};

// Stored members are shown where present and defaults fill the rest. A stored fret beats the
// note's fret, as 3 is shown although the note is on 9, and the outcome is held between 0 and
// maxFret: a stored 30 with a limit of 7 shows 7, a note fret of -2 shows 0.
TEST(GraceNoteDialog, OpensOnTheStoredGraceOrTheDefaults)
{
    const struct {
        const char* name;
        Json grace;
        int maxFret;
        int noteFret;
        int fret;
        const char* duration;
        // Button n matches velocity 16 * n + 15, so 15 is button 0, 95 button 5 and 127 button 7;
        // the stored 100 shows as button 5, its nearest step.
        const char* dynamic;
        const char* transition;
        bool dead;
        bool onBeat;
    } cases[] = {
        {"new grace note", Json(), 63, 5, 5, "GraceDuration32", "GraceDynamic5", "GraceTransition0", false, false},
        {"stored", storedGrace, 24, 9, 3, "GraceDuration64", "GraceDynamic5", "GraceTransition2", true, true},
        {"duration 8 shows 1/32, velocity 15 ppp", Json{{"duration", 8}, {"velocity", 15}}, 24, 0, 0,
         "GraceDuration32", "GraceDynamic0", "GraceTransition0", false, false},
        {"velocity 127 fff, a negative note fret is 0", Json{{"velocity", 127}}, 24, -2, 0, "GraceDuration32",
         "GraceDynamic7", "GraceTransition0", false, false},
        {"a fret beyond the range is held to it", Json{{"fret", 30}}, 7, 0, 7, "GraceDuration32",
         "GraceDynamic5", "GraceTransition0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GraceNoteDialog dialog(c.grace, nullptr, c.maxFret, c.noteFret);
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "GraceFret").maximum(), c.maxFret);
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "GraceFret").value(), c.fret);
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, c.duration).isChecked());
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, c.dynamic).isChecked());
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, c.transition).isChecked());
        EXPECT_EQ(widgetNamed<QCheckBox>(dialog, "GraceDead").isChecked(), c.dead);
        EXPECT_EQ(widgetNamed<QRadioButton>(dialog, "GraceOnBeat").isChecked(), c.onBeat);
        // The two radio buttons must be opposites, so both are checked; one alone would miss a
        // dialog that opens with neither set.
        EXPECT_EQ(widgetNamed<QRadioButton>(dialog, "GraceBeforeBeat").isChecked(), !c.onBeat);
    }
}

// Opening can round what it shows, for instance velocity 100 to the button for 95. Reading the
// widgets back on an untouched OK would therefore change the stored note, so the original has to
// be returned until something is edited.
TEST(GraceNoteDialog, WritesTheWidgetsOnlyAfterAnEdit)
{
    Json untouched;
    {
        GraceNoteDialog dialog(storedGrace, nullptr, 24, 0);
        press(dialog, QDialogButtonBox::Ok);
        untouched = dialog.result;
    }
    EXPECT_EQ(untouched, storedGrace);

    GraceNoteDialog dialog(storedGrace, nullptr, 24, 0);
    clickNamed(dialog, "GraceTransition3");
    clickNamed(dialog, "GraceDynamic1");
    press(dialog, QDialogButtonBox::Ok);
    Json expected = storedGrace;
    // Dynamic button 1 writes 16 * 1 + 15 = 31. The members whose widgets were not touched, and
    // the unknown "kept", must come through as stored.
    expected["velocity"] = 31;
    expected["transition"]["value"] = 3;
    EXPECT_EQ(dialog.result, expected);

    // A new grace note is the exception: there is nothing stored to hand back, so an untouched OK
    // writes the defaults with the note's fret, 5.
    GraceNoteDialog fresh(Json(), nullptr, 24, 5);
    press(fresh, QDialogButtonBox::Ok);
    EXPECT_EQ(fresh.result, (Json{{"$type", "GraceEffect"}, {"fret", 5}, {"velocity", 95}, {"duration", 32},
                                  {"isDead", false}, {"isOnBeat", false},
                                  {"transition", {{"$enum", "GraceEffectTransition"}, {"value", 0}}}}));
}

// There are buttons for transitions 0 to 3 and the stored value is 7. None may be checked, and
// editing another field must not replace the 7 with a default, even though the edit makes the
// dialog write its widgets.
TEST(GraceNoteDialog, KeepsAStoredTransitionNoButtonShows)
{
    Json grace = storedGrace;
    grace["transition"]["value"] = 7;
    GraceNoteDialog dialog(grace, nullptr, 24, 0);
    for (int j = 0; j < 4; ++j)
        EXPECT_FALSE(widgetNamed<QAbstractButton>(dialog, QStringLiteral("GraceTransition%1").arg(j)).isChecked());
    widgetNamed<QSpinBox>(dialog, "GraceFret").setValue(4);
    press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.result["transition"]["value"], 7);
    EXPECT_EQ(dialog.result["fret"], 4);
}

// With the switch off, a fret change is silent. Turning it on plays the current state at once, a
// change made while it is on plays again, and turning it off sends null. The three entries in
// heard are these, in that order.
TEST(GraceNoteDialog, ClearRemovesAndThePreviewSwitchPlaysEachChangeAtOnce)
{
    GraceNoteDialog dialog(storedGrace, nullptr, 24, 0);
    std::vector<Json> heard;
    dialog.gracePreview = [&heard](const Json& grace) { heard.push_back(grace); };
    widgetNamed<QSpinBox>(dialog, "GraceFret").setValue(4);
    EXPECT_TRUE(heard.empty());
    clickNamed(dialog, "GracePreview");
    clickNamed(dialog, "GraceDead");
    clickNamed(dialog, "GracePreview");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0]["fret"], 4);
    // The stored grace is dead, so one click on the box turns the flag off.
    EXPECT_EQ(heard[1]["isDead"], false);
    EXPECT_TRUE(heard[2].is_null());

    clickNamed(dialog, "GraceClear");
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.result.is_null());
}

// The limit is 127 minus the open pitch, held between 0 and 99. Pitch 64 gives 63 and 120 gives 7;
// 130 would give -3 and is raised to 0, while 20 would give 107 and is lowered to 99.
TEST(GraceNoteDialog, HighestPlayableFretStaysWithinMidi)
{
    const struct {
        int openPitch;
        int highest;
    } cases[] = {{64, 63}, {120, 7}, {127, 0}, {130, 0}, {20, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::effects::highestPlayableFret(c.openPitch), c.highest) << c.openPitch;
}


// Buttons 0, 1 and 2 stand for periods 16, 32 and 64. The first dialog is confirmed with 64, which
// the second one then proposes; the second picks 32 but is cancelled, so 64 must remain the
// remembered period.
TEST(TrillDialog, OffersTheNextFretAndTheLastConfirmedPeriod)
{
    // lastDuration is shared by the dialogs of the whole program run, so the test sets a known
    // start and restores it at the end; without that the outcome would depend on the order of the
    // tests.
    TrillDialog::lastDuration = 16;
    {
        TrillDialog dialog(Json(), nullptr, 24, 5);
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "TrillFret").maximum(), 24);
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "TrillFret").value(), 6);
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "TrillDuration").currentText(), QStringLiteral("1/16"));
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, "TrillDurationButton0").isChecked());
        clickNamed(dialog, "TrillDurationButton2");
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "TrillDuration").currentText(), QStringLiteral("1/64"));
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog.result["duration"]["value"], 64);
    }
    {
        TrillDialog dialog(Json(), nullptr, 17, 17);
        // The fret above the note would be 18, past the limit of 17, so the proposal is held at
        // the limit.
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "TrillFret").value(), 17);
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, "TrillDurationButton2").isChecked());
        clickNamed(dialog, "TrillDurationButton1");
        press(dialog, QDialogButtonBox::Cancel);
    }
    EXPECT_EQ(TrillDialog::lastDuration, 64);
    TrillDialog::lastDuration = 16;
}

// First a new trill is built from the combo box, then an imported one is edited. The period 24
// matches none of the regular choices and must survive an edit of the fret.
TEST(TrillDialog, BuildsTheTrillAndKeepsAnImportedPeriod)
{
    TrillDialog::lastDuration = 16;
    {
        TrillDialog dialog(Json(), nullptr, 24, 6);
        widgetNamed<QComboBox>(dialog, "TrillDuration").setCurrentIndex(1);
        // The list and the buttons show the same period, so choosing in one has to move the other.
        EXPECT_TRUE(widgetNamed<QAbstractButton>(dialog, "TrillDurationButton1").isChecked());
        press(dialog, QDialogButtonBox::Ok);
        // The fret is the note's 6 plus one, and the period is written as a complete Duration
        // object with its neutral 1:1 tuplet.
        EXPECT_EQ(dialog.result,
                  (Json{{"$type", "TrillEffect"}, {"fret", 7},
                        {"duration", {{"$type", "Duration"}, {"value", 32}, {"isDotted", false},
                                      {"tuplet", {{"$type", "Tuplet"}, {"enters", 1}, {"times", 1}}}}}}));
    }
    const Json imported = {{"$type", "TrillEffect"}, {"fret", 3},
                           {"duration", {{"$type", "Duration"}, {"value", 24}, {"isDotted", true}}}};
    TrillDialog dialog(imported, nullptr, 24, 2);
    auto& period = widgetNamed<QComboBox>(dialog, "TrillDuration");
    EXPECT_EQ(period.currentText(), QStringLiteral("Imported value (24)"));
    // Button 4 carries the imported value under the same text as the list entry, so a period
    // outside the regular choices still shows as selected.
    auto& importedButton = widgetNamed<QAbstractButton>(dialog, "TrillDurationButton4");
    EXPECT_TRUE(importedButton.isChecked());
    EXPECT_EQ(importedButton.text(), QStringLiteral("Imported value (24)"));
    widgetNamed<QSpinBox>(dialog, "TrillFret").setValue(4);
    press(dialog, QDialogButtonBox::Ok);
    // Just the fret may change. The stored duration keeps its dot and is not filled up with the
    // tuplet that a newly built one would get.
    Json expected = imported;
    expected["fret"] = 4;
    EXPECT_EQ(dialog.result, expected);
    TrillDialog::lastDuration = 16;
}

// A new harmonic opens as a pinch harmonic an octave up, while a stored one without an octave
// shows Loco. The pitch offered comes from the note unless one is stored: 40 % 12 = 4 is E and 42
// % 12 = 6 is F sharp. A stored just 9 with accidental -1 reads as A flat.
TEST(HarmonicDialog, OpensOnTheStoredKindOrAPinchHarmonic)
{
    const struct {
        const char* name;
        Json harmonic;
        int notePitch;
        const char* type;
        const char* pitch;
        const char* octave;
        int tapFret;
        // Null for an imported type, which none of the radio buttons stands for.
        const char* checkedRadio;
    } cases[] = {
        {"new on an open low E", Json(), 40, "P.H.", "E", "8va", 12, "HarmonicRadio4"},
        {"new on an F sharp", Json(), 42, "P.H.", "F\u266F", "8va", 12, "HarmonicRadio4"},
        {"stored type 0 shows A.H.", Json{{"type", 0}}, 40, "A.H.", "E", "Loco", 12, "HarmonicRadio2"},
        {"stored tapped", Json{{"$type", "TappedHarmonic"}, {"type", 3}, {"fret", 17}}, 40, "T.H.", "E", "Loco", 17,
         "HarmonicRadio3"},
        {"stored artificial", Json{{"type", 2}, {"pitch", {{"just", 9}, {"accidental", -1}}},
                                   {"octave", {{"$enum", "Octave"}, {"value", 2}}}},
         40, "A.H.", "A\u266D", "15ma", 12, "HarmonicRadio2"},
        {"imported type", Json{{"$type", "Odd"}, {"type", 9}}, 40, "Imported value (9)", "E", "Loco", 12, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicDialog dialog(c.harmonic, nullptr, 87, 12, c.notePitch, 0);
        // The expected texts are decoded as UTF-8 because the pitch names contain sharp and flat
        // signs outside ASCII.
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "HarmonicType").currentText(), QString::fromUtf8(c.type));
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "HarmonicPitch").currentText(), QString::fromUtf8(c.pitch));
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "HarmonicOctave").currentText(), QString::fromUtf8(c.octave));
        EXPECT_EQ(widgetNamed<QSpinBox>(dialog, "HarmonicTapFret").value(), c.tapFret);
        // The right hand list has one entry per fret starting at 0, so its index and the tap fret
        // are the same number.
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "HarmonicRightHand").currentIndex(), c.tapFret);
        EXPECT_EQ(widgetNamed<QLabel>(dialog, "HarmonicLeftHand").text(), QStringLiteral("Left Hand : 0"));
        for (int t = 2; t <= 5; ++t) {
            const QString name = QStringLiteral("HarmonicRadio%1").arg(t);
            // The four buttons are compared one by one, which also catches a second one left
            // checked.
            EXPECT_EQ(widgetNamed<QRadioButton>(dialog, name).isChecked(),
                      c.checkedRadio != nullptr && name == QLatin1String(c.checkedRadio)) << t;
        }
        const QString type = widgetNamed<QComboBox>(dialog, "HarmonicType").currentText();
        // The pitch belongs to an artificial harmonic and the right hand to a tapped one, so each
        // list is enabled for its own kind alone.
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "HarmonicPitch").isEnabled(), type == QLatin1String("A.H."));
        EXPECT_EQ(widgetNamed<QComboBox>(dialog, "HarmonicRightHand").isEnabled(), type == QLatin1String("T.H."));
    }
}

// Switching kinds must not carry over members of the old one: a tapped harmonic turned into a
// pinch harmonic loses its fret. Untouched stored objects come back whole, and for an imported
// kind a change of the tap fret writes nothing, as that member is not part of it.
TEST(HarmonicDialog, WritesTheChosenKindWithOnlyItsOwnMembers)
{
    // The spelling for an open low E. The intonation is "sharp" even without an accidental; "flat"
    // appears in the expectations below for the G flat spelling alone.
    const Json sharpPitch = {{"$type", "PitchClass"}, {"just", 4}, {"accidental", 0}, {"value", 4},
                             {"intonation", "sharp"}};
    const Json tapped = {{"$type", "TappedHarmonic"}, {"type", 3}, {"fret", 17}};
    const Json artificial = {{"$type", "ArtificialHarmonic"}, {"type", 2}, {"pitch", sharpPitch},
                             {"octave", {{"$enum", "Octave"}, {"value", 1}}}, {"extra", 1}};
    const struct {
        const char* name;
        Json harmonic;
        int notePitch;
        std::function<void(QDialog&)> act;
        Json expected;
    } cases[] = {
        {"new, untouched", Json(), 40, [](QDialog&) {}, Json{{"$type", "PinchHarmonic"}, {"type", 4}}},
        {"new, A.H.", Json(), 40, [](QDialog& d) { clickNamed(d, "HarmonicRadio2"); },
         Json{{"$type", "ArtificialHarmonic"}, {"type", 2}, {"pitch", sharpPitch},
              {"octave", {{"$enum", "Octave"}, {"value", 1}}}}},
        {"F sharp spelled G flat", Json(), 42,
         [](QDialog& d) {
             // The kind is changed first because the pitch list is disabled for the pinch harmonic
             // the dialog opens with. G flat is then written as just 7 with accidental -1, which
             // gives value 6, the same pitch class as the F sharp it replaces.
             clickNamed(d, "HarmonicRadio2");
             tesk::testing::choose(d, "HarmonicPitch", QStringLiteral("G\u266D"));
         },
         Json{{"$type", "ArtificialHarmonic"}, {"type", 2},
              {"pitch", {{"$type", "PitchClass"}, {"just", 7}, {"accidental", -1}, {"value", 6},
                         {"intonation", "flat"}}},
              {"octave", {{"$enum", "Octave"}, {"value", 1}}}}},
        {"tapped to pinch drops the fret", tapped, 40, [](QDialog& d) { clickNamed(d, "HarmonicRadio4"); },
         Json{{"$type", "PinchHarmonic"}, {"type", 4}}},
        {"tapped, away and back, takes the right hand", tapped, 40,
         [](QDialog& d) {
             // Leaving the tapped kind and returning to it must end in a valid tapped harmonic
             // again, with the fret taken from the right hand list: index 19 writes fret 19 in
             // place of the stored 17.
             clickNamed(d, "HarmonicRadio4");
             clickNamed(d, "HarmonicRadio3");
             widgetNamed<QComboBox>(d, "HarmonicRightHand").setCurrentIndex(19);
         },
         Json{{"$type", "TappedHarmonic"}, {"type", 3}, {"fret", 19}}},
        {"artificial untouched comes back as stored", artificial, 40, [](QDialog&) {}, artificial},
        {"an imported kind keeps its name after an edit", Json{{"$type", "Odd"}, {"type", 9}}, 40,
         [](QDialog& d) { widgetNamed<QSpinBox>(d, "HarmonicTapFret").setValue(3); },
         Json{{"$type", "Odd"}, {"type", 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HarmonicDialog dialog(c.harmonic, nullptr, 87, 12, c.notePitch, 0);
        c.act(dialog);
        press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog.result, c.expected);
    }
    // Clear is tried on a stored harmonic, so the null result shows a removal and not just the
    // absence of an effect.
    HarmonicDialog dialog(tapped, nullptr, 87, 12, 40, 0);
    clickNamed(dialog, "EffectClear");
    EXPECT_TRUE(dialog.result.is_null());
}

}
