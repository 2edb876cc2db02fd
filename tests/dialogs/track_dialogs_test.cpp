// The track dialogs on their own: the tuning rows' widgets, the instrument dialog, the track properties dialog with
// its tuning library buttons, and "Add a Track"; what they open with and what they hand back.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "dialogs/modal_runner.h"
#include "dialogs/track/add_track_dialog.h"
#include "dialogs/track/instrument_dialog.h"
#include "dialogs/track/track_properties_dialog.h"
#include "dialogs/track/tuning_widgets.h"
#include "model/defaults.h"
#include "model/tuning_library.h"
#include "tests/common/modal_script.h"

namespace {

using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Drives the tuning widgets and the three track dialogs from code, without showing them: the tests
// set widgets, call accept() and read the result, which stays null as long as a dialog refuses.
// Tracks come from the blank score's first track, with strings rebuilt from a list of MIDI pitches
// in which the first entry is string number 1. Tests that need a settings file get a temporary
// folder, and the dialogs opened from the tuning library buttons are answered by a script through
// a runner.
Json guitarTrack(std::vector<int> tuning = {64, 59, 55, 50, 45, 40})
{
    Json track = tesk::editing::blankScore()["song"]["tracks"][0];
    track["strings"] = Json::array();
    for (std::size_t i = 0; i < tuning.size(); ++i)
        track["strings"].push_back({{"$type", "RivareString"}, {"number", int(i) + 1}, {"value", tuning[i]}});
    return track;
}

// A guitar track turned into percussion: it keeps the six guitar strings, which the percussion
// form has to hand back unchanged.
Json drumTrack()
{
    Json track = guitarTrack();
    track["isPercussionTrack"] = true;
    track["channel"]["instrument"] = 0;
    return track;
}

// The number in each name equals its program, so a label such as "30 - Name 30" proves that the
// right entry was looked up.
QStringList someProgramNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Name %1").arg(i);
    return names;
}

// Follows the chosen string count: after a switch to four strings it returns four pitches,
// although the dialog still has more pitch boxes.
std::vector<int> shownPitches(const tesk::AddTrackPropertiesDialog& dialog)
{
    std::vector<int> pitches;
    for (const Json& value : dialog.currentPitches())
        pitches.push_back(value.get<int>());
    return pitches;
}

TEST(TuningWidgets, PitchNamesAndTheTextsThePitchBoxReads)
{
    EXPECT_EQ(tesk::pitchName(60), "C4");
    EXPECT_EQ(tesk::pitchName(0), "C-1");
    EXPECT_EQ(tesk::pitchName(127), "G9");
    EXPECT_EQ(tesk::pitchName(61), "C#4");
    // The octave is the pitch divided by 12, less one: 11 / 12 is 0, giving octave -1, and the
    // remainder 11 is B. Likewise 127 is 10 * 12 + 7, which is G in octave 9.
    EXPECT_EQ(tesk::pitchName(11), "B-1");

    struct Case {
        const char* text;
        // What valueFromText must return; for text that cannot be read, this is the box's current
        // value, 50.
        int value;
        QValidator::State state;
    };
    // "e2" is (2 + 1) * 12 + 4 = 40, and "C#1" is 2 * 12 + 1 = 25; case and surrounding spaces do
    // not matter. A plain number is read too, with 200 limited to 127, but counts as unfinished
    // input. Flats such as "Cb4" are not read as a pitch, and only "abcde" is rejected outright.
    const Case cases[] = {
        {"e2", 40, QValidator::Acceptable}, {" E2 ", 40, QValidator::Acceptable}, {"C#1", 25, QValidator::Acceptable},
        {"c#1", 25, QValidator::Acceptable}, {"64", 64, QValidator::Intermediate}, {"200", 127, QValidator::Intermediate},
        {"C#", 50, QValidator::Intermediate}, {"Cb4", 50, QValidator::Intermediate}, {"Foo", 50, QValidator::Intermediate},
        {"abcde", 50, QValidator::Invalid},
    };
    // Both functions are protected in QSpinBox; the using declarations make them callable from the
    // test.
    struct Exposed : tesk::TuningPitchEdit {
        using TuningPitchEdit::validate;
        using TuningPitchEdit::valueFromText;
    };
    Exposed box;
    box.setRange(0, 127);
    // Sets the value the unreadable cases fall back to. It shows as D3, since 50 is 4 * 12 + 2.
    box.setValue(50);
    EXPECT_EQ(box.text(), "D3");
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // validate takes the text and the cursor position by reference and may change them, so
        // both are variables and valueFromText reads the text first.
        int position = 0;
        EXPECT_EQ(box.valueFromText(text), c.value) << c.text;
        EXPECT_EQ(box.validate(text, position), c.state) << c.text;
    }
}

TEST(TuningWidgets, StringThicknessAndWindingsAndTheCapoBar)
{
    // The lower the pitch, the thicker the line: 28 is drawn four times as thick as 64. The last
    // two pitches probe the far ends of the scale.
    EXPECT_DOUBLE_EQ(tesk::TuningStringLine::thickness(64), 1.0);
    EXPECT_DOUBLE_EQ(tesk::TuningStringLine::thickness(28), 4.0);
    EXPECT_DOUBLE_EQ(tesk::TuningStringLine::thickness(10), 6.0);
    EXPECT_DOUBLE_EQ(tesk::TuningStringLine::thickness(100), 0.65);

    // Windings darken a wound string's middle row in places; a plain string stays one smooth colour along it.
    const auto onWhite = [](QWidget& widget, QSize size) {
        // Renders a widget over white. Only DrawChildren is passed, so the window background is
        // not filled in and unpainted places stay white.
        widget.resize(size);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Counts the different colours along the middle row of the 20 pixel high image, from x = 20 to
    // 199, which leaves out both ends of the 223 pixel width.
    const auto distinctColoursAlong = [&](int pitch) {
        tesk::TuningStringLine line;
        line.pitch = pitch;
        const QImage image = onWhite(line, QSize(223, 20));
        QSet<QRgb> colours;
        for (int x = 20; x < 200; ++x)
            colours.insert(image.pixel(x, 10));
        return colours.size();
    };
    // Pitch 28 is drawn as a wound string and shows several shades; 51 is drawn as a plain one and
    // shows a single shade.
    EXPECT_GT(distinctColoursAlong(28), 2);
    EXPECT_EQ(distinctColoursAlong(51), 1);

    // Samples the centre of the 11 by 120 overlay, where the bar is expected.
    const auto inkOfCapo = [&](int capo) {
        tesk::TuningCapoOverlay overlay;
        overlay.capo = capo;
        return onWhite(overlay, QSize(11, 120)).pixelColor(5, 60);
    };
    // Without a capo nothing may be painted there, so the white shows through.
    EXPECT_EQ(inkOfCapo(0), QColor(Qt::white));
    EXPECT_EQ(inkOfCapo(2), QColor(127, 133, 140));
}

TEST(InstrumentDialog, TreeItemsAndTheSelectedProgram)
{
    struct Case {
        const char* name;
        Json track;
        // Chooses between the named families or drum kits and plain groups of eight programs.
        bool generalMidi;
        int programNames;
        int topLevelItems;
        QString firstTopLevel;
        QString current;
        // Compared with the enabled state of the Listen button.
        bool okEnabled;
    };
    Json unassigned = guitarTrack();
    unassigned["channel"]["instrument"] = -1;
    Json oddKit = drumTrack();
    // Program 1 is not one of the kits listed, so the dialog has to add an entry for it.
    oddKit["channel"]["instrument"] = 1;
    Json jazz = drumTrack();
    jazz["channel"]["instrument"] = 32;
    // 128 programs in groups of eight make 16 top-level items. An unassigned instrument adds a
    // 17th, and a kit program outside the list adds a second item beside "Drum Kits", labelled
    // with the program counted from 1. Without General MIDI even a drum track gets the program
    // groups. The short set has only 20 names, so program 30 has to be shown under a made-up one.
    const Case cases[] = {
        {"general MIDI families", guitarTrack(), true, 128, 16, "Piano", "30 - Name 30", true},
        {"unassigned instrument", unassigned, true, 128, 17, "Piano", "Unassigned", true},
        {"drum kits", jazz, true, 128, 1, "Drum Kits", "32 - Jazz", true},
        {"no kit program", oddKit, true, 128, 2, "Drum Kits", "Drum kit (program 2)", true},
        {"other patch set", jazz, false, 128, 16, "Programs 0–7", "32 - Name 32", true},
        {"short patch set", guitarTrack(), false, 20, 16, "Programs 0–7", "30 - Program 30", true},
    };
    for (const Case& c : cases) {
        tesk::InstrumentDialog dialog(c.track, someProgramNames(c.programNames), nullptr, c.generalMidi);
        EXPECT_EQ(dialog.size(), QSize(566, 398)) << c.name;
        EXPECT_EQ(dialog.tree->topLevelItemCount(), c.topLevelItems) << c.name;
        EXPECT_EQ(dialog.tree->topLevelItem(0)->text(0), c.firstTopLevel) << c.name;
        // An assertion, because the next line dereferences the current item.
        ASSERT_NE(dialog.tree->currentItem(), nullptr) << c.name;
        EXPECT_EQ(dialog.tree->currentItem()->text(0), c.current) << c.name;
        EXPECT_EQ(widgetNamed<QPushButton>(dialog, "InstrumentListen").isEnabled(), c.okEnabled) << c.name;
    }
}

TEST(InstrumentDialog, GroupsCannotBeAcceptedProgramsCanAndListenHearsTheChoice)
{
    Json track = guitarTrack();
    track["channel"]["bank"] = 3;
    track["settings"]["autoLetRing"] = true;
    tesk::InstrumentDialog dialog(track, someProgramNames(128), nullptr, true);
    std::vector<std::pair<int, int>> heard;
    // Clicked before listen is assigned, so an empty callback has to be tolerated.
    dialog.findChild<QPushButton*>("InstrumentListen")->click();
    EXPECT_TRUE(heard.empty()) << "no callback installed: nothing happens";
    dialog.listen = [&](int program, int bank) { heard.push_back({program, bank}); };

    // Selects a group, which stands for no single program: Listen is disabled and accept() must
    // leave the result null.
    dialog.tree->setCurrentItem(dialog.tree->topLevelItem(4));
    EXPECT_FALSE(widgetNamed<QPushButton>(dialog, "InstrumentListen").isEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.result.is_null());
    // Qualified because the dialog's own member result hides the QDialog function.
    EXPECT_NE(dialog.QDialog::result(), QDialog::Accepted);

    // The second child of the fifth group is program 4 * 8 + 1 = 33, the number expected below.
    QTreeWidgetItem* bass = dialog.tree->topLevelItem(4)->child(1);
    dialog.tree->setCurrentItem(bass);
    widgetNamed<QSpinBox>(dialog, "InstrumentBank").setValue(5);
    dialog.findChild<QPushButton*>("InstrumentListen")->click();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(33, 5));
    // A double click on a program accepts the dialog by itself; accept() is not called again.
    emit dialog.tree->itemDoubleClicked(bass, 0);
    ASSERT_TRUE(dialog.result.is_object());
    EXPECT_EQ(dialog.result["channel"]["instrument"], 33);
    EXPECT_EQ(dialog.result["channel"]["bank"], 5);
    EXPECT_EQ(dialog.result["settings"]["autoLetRing"], true);
    EXPECT_EQ(dialog.result["settings"]["autoBrush"], false);
    // The fields the dialog does not edit have to come back as they were.
    EXPECT_EQ(dialog.result["measures"], track["measures"]);
}

// A new fixture object is made for each test, so a tuning saved by one test is not found by the
// next.
class TrackPropertiesDialogTest : public ::testing::Test {
protected:
    // Only names the path; nothing is created here, so a dialog starts without a settings file.
    QString settings() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }
    QTemporaryDir folder;
};

TEST_F(TrackPropertiesDialogTest, OpensWithTheTracksRowsCountsAndPreset)
{
    struct Case {
        const char* name;
        std::vector<int> tuning;
        int rows;
        int height;
        QStringList counts;
        QString preset;
    };
    // At least seven rows are built, and more only for a track with more strings; the two extra
    // rows of the nine-string case add 40 pixels of height. The count list runs from 4 to 7 and is
    // stretched at either end to include the track's own count, as 3 and 9 show. A tuning that
    // matches no preset leaves the preset text empty.
    const Case cases[] = {
        {"six strings", {64, 59, 55, 50, 45, 40}, 7, 396, {"4", "5", "6", "7"}, "Rivare - Standard"},
        {"nine strings", {64, 59, 55, 50, 45, 40, 35, 30, 25}, 9, 436, {"4", "5", "6", "7", "8", "9"}, ""},
        {"three strings", {60, 55, 50}, 7, 396, {"3", "4", "5", "6", "7"}, ""},
    };
    for (const Case& c : cases) {
        tesk::AddTrackPropertiesDialog dialog(guitarTrack(c.tuning), nullptr, settings(), false, someProgramNames(128));
        EXPECT_EQ(dialog.size(), QSize(710, c.height)) << c.name;
        EXPECT_EQ(dialog.pitchBoxes.size(), c.rows) << c.name;
        QStringList counts;
        for (int i = 0; i < dialog.stringsCombo->count(); ++i)
            counts << dialog.stringsCombo->itemText(i);
        EXPECT_EQ(counts, c.counts) << c.name;
        EXPECT_EQ(shownPitches(dialog), c.tuning) << c.name;
        EXPECT_EQ(dialog.presetCombo->currentText(), c.preset) << c.name;
        // The three-string track has seven rows, of which only the first three may show.
        // isVisibleTo works although the dialog itself is never shown.
        for (int k = 0; k < dialog.pitchBoxes.size(); ++k)
            EXPECT_EQ(dialog.pitchBoxes[k]->parentWidget()->isVisibleTo(&dialog), k < int(c.tuning.size())) << c.name;
    }
}

TEST_F(TrackPropertiesDialogTest, StringCountsPresetsAndStepsChangeTheShownTuning)
{
    tesk::AddTrackPropertiesDialog dialog(guitarTrack(), nullptr, settings(), false, someProgramNames(128));
    // Counts are found by their data rather than by position, since the list depends on the track
    // that was opened.
    dialog.stringsCombo->setCurrentIndex(dialog.stringsCombo->findData(4));
    EXPECT_EQ(shownPitches(dialog), (std::vector<int>{43, 38, 33, 28}));
    EXPECT_EQ(dialog.colorCombo->currentText(), "Yellow");
    EXPECT_FALSE(dialog.pitchBoxes[4]->parentWidget()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.program, 30) << "an existing track keeps its program";
    // Starts at 1 because index 0 is the empty entry used when no preset matches. The others must
    // all fit the chosen count, here four pitches.
    for (int i = 1; i < dialog.presetCombo->count(); ++i)
        EXPECT_EQ(Json::parse(dialog.presetCombo->itemData(i, Qt::UserRole).toString().toStdString()).size(), 4u);

    QCheckBox& banjo = widgetNamed<QCheckBox>(dialog, "TrackOption_isBanjoTrack");
    dialog.stringsCombo->setCurrentIndex(dialog.stringsCombo->findData(5));
    EXPECT_TRUE(banjo.isEnabled());
    banjo.setChecked(true);
    // Leaving five strings has to clear the option as well as disable it; a box that was only
    // disabled would stay checked.
    dialog.stringsCombo->setCurrentIndex(dialog.stringsCombo->findData(6));
    EXPECT_FALSE(banjo.isEnabled());
    EXPECT_FALSE(banjo.isChecked());
    EXPECT_EQ(dialog.colorCombo->currentText(), "Red");

    dialog.presetCombo->setCurrentIndex(dialog.presetCombo->findText("Rivare - Drop D"));
    EXPECT_EQ(shownPitches(dialog), (std::vector<int>{64, 59, 55, 50, 45, 38}));
    // Drop D differs from the standard tuning only in the last string, so two steps from 38 to 40
    // make the preset list find the standard tuning again.
    widgetNamed<QToolButton>(dialog, "TrackString_6_Up").click();
    widgetNamed<QToolButton>(dialog, "TrackString_6_Up").click();
    EXPECT_EQ(dialog.presetCombo->currentText(), "Rivare - Standard");
    EXPECT_EQ(dialog.pitchBoxes[5]->toolTip(), "E2");

    // 127 is the top of the range. Raising the whole tuning leaves this string where it is while
    // the others go up by one, and the result matches no preset.
    dialog.pitchBoxes[0]->setValue(127);
    widgetNamed<QToolButton>(dialog, "TrackTuningUp").click();
    EXPECT_EQ(shownPitches(dialog), (std::vector<int>{127, 60, 56, 51, 46, 41}));
    EXPECT_EQ(dialog.presetCombo->currentIndex(), 0);
    EXPECT_EQ(widgetNamed<QToolButton>(dialog, "TrackTuningAdd").toolTip(), "Add this tuning to the library");
}

TEST_F(TrackPropertiesDialogTest, ANewTrackStartsFromTheDefaultsOfItsStringCount)
{
    // Six equal pitches and an odd colour, so the checks can tell that the dialog replaced both
    // with its defaults for a new track.
    Json track = guitarTrack({60, 60, 60, 60, 60, 60});
    track["color"] = {{"r", 1}, {"g", 2}, {"b", 3}};
    tesk::AddTrackPropertiesDialog dialog(track, nullptr, settings(), true, someProgramNames(128));
    EXPECT_EQ(shownPitches(dialog), (std::vector<int>{64, 59, 55, 50, 45, 40}));
    EXPECT_EQ(dialog.program, 30);
    EXPECT_EQ(dialog.colorCombo->currentText(), "Red");
    // The four options left out are not checked here; of the rest, only diagramsAreBelow starts
    // checked.
    for (const auto& [key, box] : dialog.options) {
        if (key != "notation" && key != "tablature" && key != "is12StringedRivareTrack" && key != "isBanjoTrack") {
            EXPECT_EQ(box->isChecked(), key == "diagramsAreBelow") << key;
        }
    }
    // Unlike an existing track, a new one changes its program with the string count: 34 for four
    // strings.
    dialog.stringsCombo->setCurrentIndex(dialog.stringsCombo->findData(4));
    EXPECT_EQ(dialog.program, 34);
    dialog.stringsCombo->setCurrentIndex(dialog.stringsCombo->findData(6));
    dialog.presetCombo->setCurrentIndex(dialog.presetCombo->findText("Rivare - Drop C"));
    EXPECT_EQ(dialog.program, 29) << "a preset's instrument becomes the new track's program";
    dialog.accept();
    ASSERT_TRUE(dialog.result.is_object());
    EXPECT_EQ(dialog.result["channel"]["instrument"], 29);
}

TEST_F(TrackPropertiesDialogTest, OkWritesTheEditedTrackOrSaysWhyNot)
{
    {
        tesk::AddTrackPropertiesDialog dialog(guitarTrack(), nullptr, settings(), false, someProgramNames(128));
        // The same dialog is used for all the attempts in this block, so each refusal must leave
        // it usable for the next.
        dialog.nameBox->setText(QStringLiteral("   "));
        dialog.accept();
        EXPECT_TRUE(dialog.result.is_null()) << "a blank name keeps the dialog open";
        dialog.nameBox->setText(QStringLiteral("Lead ✓"));
        dialog.accept();
        EXPECT_TRUE(dialog.result.is_null()) << "a name the .gp5 save cannot hold";
        EXPECT_TRUE(dialog.problemLabel->text().contains("cannot store")) << dialog.problemLabel->text().toStdString();
        // The surrounding spaces are kept in the result; only a name made up entirely of spaces
        // counts as blank.
        dialog.nameBox->setText(QStringLiteral("  Lead  "));
        dialog.options.at("notation")->setChecked(false);
        dialog.options.at("tablature")->setChecked(false);
        dialog.accept();
        EXPECT_TRUE(dialog.result.is_null());
        EXPECT_EQ(dialog.problemLabel->text(), "Show the track as standard notation, tablature or both.");
        EXPECT_TRUE(dialog.problemLabel->isVisibleTo(&dialog));
        // One of the two views is enough for OK to pass.
        dialog.options.at("tablature")->setChecked(true);
        dialog.accept();
        ASSERT_TRUE(dialog.result.is_object());
        EXPECT_EQ(dialog.result["name"], "  Lead  ");
        EXPECT_EQ(dialog.result["strings"], guitarTrack()["strings"]);
        EXPECT_EQ(dialog.result["clefTranspose"], 0) << "unchanged strings keep the clef transposition";
        EXPECT_EQ(dialog.result["settings"]["notation"], false);
        EXPECT_EQ(dialog.result["settings"]["forceChannels"], false);
        // The blank track holds this option outside its settings, so it must be written back there
        // and not appear twice.
        EXPECT_EQ(dialog.result["indicateTuning"], false) << "a top-level option stays top-level";
        EXPECT_FALSE(dialog.result["settings"].contains("indicateTuning"));
    }
    {
        Json bass = guitarTrack({43, 38, 33, 28, 23});
        // Starts at 0, so the 12 expected later can only come from the dialog.
        bass["clefTranspose"] = 0;
        bass["settings"]["extendRhythmic"] = true;
        bass["settings"]["showRhythm"] = false;
        tesk::AddTrackPropertiesDialog dialog(bass, nullptr, settings(), false, someProgramNames(128));
        EXPECT_FALSE(dialog.options.at("extendRhythmic")->isEnabled());
        // Changing one string is what makes the dialog work out the clef transposition anew; the
        // track accepted above with its strings unchanged kept its 0.
        dialog.pitchBoxes[4]->setValue(22);
        widgetNamed<QSpinBox>(dialog, "TrackCapo").setValue(3);
        dialog.accept();
        ASSERT_TRUE(dialog.result.is_object());
        EXPECT_EQ(dialog.result["clefTranspose"], 12);
        EXPECT_EQ(dialog.result["offset"], 3);
        EXPECT_EQ(dialog.result["strings"][4], (Json{{"$type", "RivareString"}, {"number", 5}, {"value", 22}}));
        // The stored true is dropped, because showRhythm is off and the option depends on it.
        EXPECT_EQ(dialog.result["settings"]["extendRhythmic"], false);
    }
}

TEST_F(TrackPropertiesDialogTest, PercussionFormKeepsStringsFretsAndCapo)
{
    Json drums = drumTrack();
    // The percussion form has no use for a capo, so a value other than 0 shows whether it is
    // carried through or reset.
    drums["offset"] = 2;
    tesk::AddTrackPropertiesDialog dialog(drums, nullptr, settings(), false, someProgramNames(128));
    EXPECT_EQ(dialog.objectName(), "AddPercussionPropertiesDialog");
    EXPECT_EQ(dialog.size(), QSize(415, 182));
    // Just notation and tablature.
    EXPECT_EQ(dialog.options.size(), 2u);
    EXPECT_EQ(dialog.options.at("tablature")->text(), "Tablature [fret = MIDI note]");
    dialog.nameBox->setText(QStringLiteral("Kit"));
    dialog.accept();
    ASSERT_TRUE(dialog.result.is_object());
    EXPECT_EQ(dialog.result["name"], "Kit");
    // Taken over from the track, not from pitch boxes, so it has to equal the original exactly.
    EXPECT_EQ(dialog.result["strings"], drums["strings"]);
    EXPECT_EQ(dialog.result["offset"], 2);
}

TEST_F(TrackPropertiesDialogTest, TheLibraryEditorSavesEditsRefusesTwinNamesAndDeletes)
{
    tesk::dialogs::ModalRunner runner;
    QStringList seen;
    QString typedName = QStringLiteral("My Tuning");
    bool answerYes = true;
    // Answers each dialog opened through the runner, both the tuning form and the message boxes.
    // It captures by reference, so changing typedName or answerYes alters the next answer.
    runner.setScript([&](QDialog& nested) {
        seen << nested.objectName() + ":" + nested.windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(&nested)) {
            seen << box->text();
            // A Yes button marks a question; other boxes are closed with their first button.
            if (box->button(QMessageBox::Yes) != nullptr)
                box->button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
            else if (!box->buttons().isEmpty())
                box->buttons().first()->click();
            return;
        }
        widgetNamed<QLineEdit>(nested, "TuningName").setText(typedName);
        widgetNamed<QLineEdit>(nested, "TuningScoreLabel").setText(QString());
        // The dialog got only 100 program names, yet index 104 has to exist and to be saved as
        // instrument 104.
        widgetNamed<QComboBox>(nested, "TuningDefaultMidiInstrument").setCurrentIndex(104);
        press(nested, QDialogButtonBox::Ok);
    });
    int changes = 0;
    // The second string is 60 instead of 59, so no preset matches and the first call of the editor
    // adds a tuning instead of editing one.
    tesk::AddTrackPropertiesDialog dialog(guitarTrack({64, 60, 55, 50, 45, 40}), nullptr, settings(), false,
                                          someProgramNames(100));
    // Set before the first library call, so that the nested dialogs reach the script.
    dialog.runner = &runner;
    dialog.libraryChanged = [&] { ++changes; };

    dialog.editLibraryTuning();
    // An assertion, because the next line reads the first entry.
    ASSERT_EQ(dialog.userLibrary.size(), 1u);
    const Json saved = dialog.userLibrary[0];
    EXPECT_EQ(saved["name"], "My Tuning");
    EXPECT_EQ(saved["scoreLabel"], "");
    EXPECT_EQ(saved["instrument"], 104);
    EXPECT_EQ(saved["values"], (Json{64, 60, 55, 50, 45, 40}));
    EXPECT_EQ(saved["simulate12"], false);
    EXPECT_EQ(saved["banjo"], false);
    // The settings file and the list in memory must agree after a save.
    EXPECT_EQ(tesk::tuningLibrary::userEntries(settings()), dialog.userLibrary);
    EXPECT_EQ(dialog.presetCombo->currentText(), "My Tuning");
    // The saved tuning is now the one selected, so the same button edits it from here on.
    EXPECT_EQ(widgetNamed<QToolButton>(dialog, "TrackTuningAdd").toolTip(), "Edit saved tuning");
    EXPECT_EQ(changes, 1);

    // A second tuning, then renaming it to the first's name in other letters is refused.
    dialog.pitchBoxes[0]->setValue(62);
    typedName = QStringLiteral("Other");
    seen.clear();
    dialog.editLibraryTuning();
    ASSERT_EQ(dialog.userLibrary.size(), 2u);
    // Names are compared without regard to case, so this clashes with the first entry while the
    // second is being edited.
    typedName = QStringLiteral("MY TUNING");
    seen.clear();
    dialog.editLibraryTuning();
    EXPECT_TRUE(seen.contains("A saved tuning already has that name.")) << seen.join(" | ").toStdString();
    EXPECT_EQ(dialog.userLibrary[1]["name"], "Other");
    typedName = QStringLiteral("OTHER");
    dialog.editLibraryTuning();
    EXPECT_EQ(dialog.userLibrary[1]["name"], "OTHER") << "its own name in other letters is allowed";

    // A name from the settings file enters the question as plain text.
    dialog.userLibrary[1]["name"] = "<b>bold</b>";
    answerYes = false;
    seen.clear();
    dialog.deleteLibraryTuning();
    EXPECT_TRUE(seen.contains("Delete saved tuning \"<b>bold</b>\"?"));
    // Closed message boxes must not pile up as children of the dialog.
    EXPECT_EQ(dialog.findChildren<QMessageBox*>().size(), 0);
    EXPECT_EQ(dialog.userLibrary.size(), 2u) << "No keeps the tuning";
    answerYes = true;
    dialog.deleteLibraryTuning();
    EXPECT_EQ(dialog.userLibrary.size(), 1u);
    EXPECT_EQ(dialog.presetCombo->currentIndex(), 0) << "the shown pitches match nothing any more";
    // Deleting removes the library entry only; the pitches on the track stay.
    EXPECT_EQ(shownPitches(dialog), (std::vector<int>{62, 60, 55, 50, 45, 40}));
}

TEST_F(TrackPropertiesDialogTest, AFailedLibraryWriteSaysSoAndChangesNothing)
{
    // A settings "file" that is a folder cannot be written, whoever runs the test (root ignores read-only files).
    const QString unwritable = folder.filePath(QStringLiteral("TeskRivare.ini"));
    // Makes a folder where the settings file would be, so the write has to fail.
    ASSERT_TRUE(QDir().mkpath(unwritable));
    tesk::dialogs::ModalRunner runner;
    QStringList seen;
    runner.setScript([&](QDialog& nested) {
        if (auto* box = qobject_cast<QMessageBox*>(&nested)) {
            seen << box->windowTitle() + ": " + box->text();
            // Returns without pressing a button, as only the text of the message matters here.
            return;
        }
        widgetNamed<QLineEdit>(nested, "TuningName").setText(QStringLiteral("Kept out"));
        widgetNamed<QComboBox>(nested, "TuningDefaultMidiInstrument").setCurrentIndex(5);
        press(nested, QDialogButtonBox::Ok);
    });
    tesk::AddTrackPropertiesDialog dialog(guitarTrack({64, 60, 55, 50, 45, 40}), nullptr, unwritable, false,
                                          someProgramNames(128));
    dialog.runner = &runner;
    dialog.editLibraryTuning();
    // Comparing the whole list also shows that exactly one message appeared.
    EXPECT_EQ(seen, QStringList{"Tuning Library: Could not save the tuning library to your settings file."});
    // The entry that could not be written must not stay in memory either, or the list would differ
    // from the file.
    EXPECT_TRUE(dialog.userLibrary.empty());
    EXPECT_EQ(dialog.presetCombo->currentIndex(), 0);
    EXPECT_EQ(widgetNamed<QToolButton>(dialog, "TrackTuningAdd").toolTip(), "Add this tuning to the library");
}

TEST(AddTrackDialog, DefaultsAndWhereEachPositionPutsTheTrack)
{
    tesk::AddTrackDialog dialog(nullptr);
    EXPECT_EQ(dialog.size(), QSize(270, 175));
    // The ids of the checked buttons carry the choice: type 0 is the default and 1 is percussion.
    // For the position, 0 puts the track first, 1 last, 2 before the current track and 3 after it.
    EXPECT_EQ(dialog.typeGroup->checkedId(), 0);
    EXPECT_EQ(dialog.positionGroup->checkedId(), 1);
    widgetNamed<QRadioButton>(dialog, "AddTrackBefore").click();
    EXPECT_EQ(dialog.positionGroup->checkedId(), 2);
    widgetNamed<QRadioButton>(dialog, "AddTrackPercussion").click();
    EXPECT_EQ(dialog.typeGroup->checkedId(), 1);

    struct Case {
        const char* name;
        int position;
        // The current track, counted from 0.
        int cursor;
        int count;
        int index;
    };
    // Before gives the cursor itself and after gives cursor + 1, so after track 2 of three is
    // index 3, the end of the list. With no button checked the group reports -1, and the track
    // goes to the end as well.
    const Case cases[] = {
        {"first", 0, 2, 3, 0},           {"last", 1, 0, 3, 3},         {"before the first", 2, 0, 3, 0},
        {"after the last", 3, 2, 3, 3},  {"after the first", 3, 0, 3, 1}, {"no choice", -1, 1, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::addTrackIndex(c.position, c.cursor, c.count), c.index) << c.name;
}

}
