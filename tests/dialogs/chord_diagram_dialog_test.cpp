/*
 * Drives the chord dialog without running it modally: a test opens it on a chord, a tuning and
 * perhaps a settings file, then works its child widgets by object name or calls its methods. Edits
 * show at once in workingChord(), while the result member is read after the dialog has been
 * accepted. Frets and tunings list the highest string first, with 0 for an open string and -1 for
 * a muted one. The dialogs of the library test share state through their settings file, so there
 * the order of opening, accepting and rejecting matters.
 */
#include "dialogs/chords/chord_diagram_dialog.h"
#include "chords/chord_library.h"
#include "chords/ui/chord_diagram_preview.h"
#include "instruments/chord_definition.h"
#include "tests/common/item_text.h"
#include "tests/common/modal_script.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using tesk::Json;
using tesk::testing::widgetNamed;

namespace {

// MIDI pitches from the high E, 64, down to the low E, 40. Index 0 is the string the widgets call
// 1, and a sounding pitch is this number plus the fret.
const std::vector<int> standard = {64, 59, 55, 50, 45, 40};

// A nullptr passed as the chord turns into a JSON null, meaning no chord yet. The dialog is held
// by pointer because a QDialog can be neither copied nor moved.
std::unique_ptr<ChordDiagramDialog> openDialog(const Json& chord, const QString& settings = QString(),
                                               int strings = 6, std::vector<int> tuning = standard,
                                               const Json& used = Json::array())
{
    return std::make_unique<ChordDiagramDialog>(chord, strings, nullptr, tuning, 0, used, settings, 24, 0);
}

std::vector<int> fretsOf(const Json& chord)
{
    return chord.at("strings").get<std::vector<int>>();
}

// The frets have to be in place before autoFingering runs, because the chord is all it is given to
// work from. The string count follows from the number of frets.
Json diagram(const std::string& name, std::vector<int> frets)
{
    Json chord = tesk::chords::blankChord(int(frets.size()));
    chord["strings"] = frets;
    tesk::chords::autoFingering(chord);
    chord["name"] = name;
    return chord;
}

// Returns a reference into the dialog's own children, so it must not outlive the dialog.
QListWidget& list(QWidget& dialog, const char* name)
{
    return widgetNamed<QListWidget>(dialog, QLatin1String(name));
}

QStringList itemTexts(QListWidget& widget)
{
    QStringList texts;
    for (int i = 0; i < widget.count(); ++i)
        texts.push_back(widget.item(i)->text());
    return texts;
}

// Calls accept() directly instead of pressing OK and returns a copy, which stays valid after the
// dialog is gone. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
Json accepted(ChordDiagramDialog& dialog)
{
    dialog.accept();
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    return dialog.result;
}

}

TEST(ChordDiagramDialog, OpenedWithoutChordProposesCWithItsFirstVoicing)
{
    auto dialog = openDialog(nullptr);
    EXPECT_EQ(list(*dialog, "ChordRoot").currentRow(), 0);
    EXPECT_EQ(list(*dialog, "ChordQuality").currentRow(), 0);
    // The open C shape: pitches 64, 60, 55, 52 and 48 are E, C, G, E and C, with the low E string
    // muted.
    EXPECT_EQ(fretsOf(dialog->workingChord()), (std::vector<int>{0, 1, 0, 2, 3, -1}));
    EXPECT_EQ(widgetNamed<QLineEdit>(*dialog, "ChordName").text(), "Cmaj");
    EXPECT_FALSE(dialog->edited);
    // Unlike an existing chord, which comes back as it was, a missing one must yield an object
    // here although edited is false.
    const Json result = accepted(*dialog);
    ASSERT_TRUE(result.is_object()) << "OK stores the proposal even without an edit";
    EXPECT_EQ(fretsOf(result), (std::vector<int>{0, 1, 0, 2, 3, -1}));
    EXPECT_EQ(result["name"], "Cmaj");
    EXPECT_EQ(result["newFormat"], true);
}

TEST(ChordDiagramDialog, AnExistingChordComesBackUnchangedWithoutAnEdit)
{
    Json chord = diagram("G", {3, 0, 0, 0, 2, 3});
    chord["newFormat"] = true;
    // A member the dialog does not know. The comparison at the end covers the whole object, so
    // dropping or rewriting a single member fails the test.
    chord["someFutureMember"] = "kept";
    auto dialog = openDialog(chord);
    EXPECT_EQ(list(*dialog, "ChordSolutions").count(), 0) << "no search before a definition change";
    EXPECT_EQ(fretsOf(dialog->workingChord()), (std::vector<int>{3, 0, 0, 0, 2, 3}));
    EXPECT_EQ(accepted(*dialog), chord);
}

TEST(ChordDiagramDialog, StringsTuningAndCountsAreFittedToTheTrack)
{
    struct Case {
        const char* name;
        int strings;
        std::vector<int> frets;
        std::vector<int> tuning;
        std::size_t expectedStrings;
    };
    // The string count given to the dialog wins over the length of the chord's list and is itself
    // held to 1..7. The last two cases also pass a tuning without entries.
    const Case cases[] = {
        {"padded with muted strings", 6, {0, 1, 0}, standard, 6},
        {"truncated", 4, {0, 1, 0, 2, 3, -1}, {67, 62, 57, 52}, 4},
        {"eight strings count as seven", 8, {0, 0, 0, 0, 0, 0, 0, 0}, {}, 7},
        {"no strings count as one", 0, {}, {}, 1},
    };
    for (const Case& c : cases) {
        Json chord = diagram("X", c.frets);
        auto dialog = openDialog(chord, QString(), c.strings, c.tuning);
        // Chord and controls are checked separately: the working chord must have the fitted
        // length, and there must be one spin box per string.
        EXPECT_EQ(fretsOf(dialog->workingChord()).size(), c.expectedStrings) << c.name;
        EXPECT_EQ(dialog->findChildren<QSpinBox*>(QRegularExpression("^ChordString_")).size(),
                  qsizetype(c.expectedStrings))
            << c.name;
    }
    // A wrong-sized tuning becomes standard tuning: the top spin of a 127-limited string shows it.
    auto dialog = openDialog(nullptr, QString(), 6, {10, 20});
    // The limit reveals which tuning is in use. Standard tuning gives the top string min(99, 127 -
    // 64) = 63, whereas the rejected pitch 10 would have given min(99, 117) = 99.
    EXPECT_EQ(widgetNamed<QSpinBox>(*dialog, "ChordString_1").maximum(), std::min(99, 127 - 64));
}

TEST(ChordDiagramDialog, NameBuilderKeepsTheChoicesConsistent)
{
    auto dialog = openDialog(nullptr);
    QListWidget& quality = list(*dialog, "ChordQuality");
    QListWidget& extension = list(*dialog, "ChordExtension");
    QListWidget& fifth = list(*dialog, "ChordFifth");
    QListWidget& ninth = list(*dialog, "ChordNinth");
    QCheckBox& add = widgetNamed<QCheckBox>(*dialog, "ChordAdd");
    QLineEdit& name = widgetNamed<QLineEdit>(*dialog, "ChordName");

    // The steps build on each other from here on: every change starts from the selections the
    // previous one left behind.
    quality.setCurrentRow(3);
    extension.setCurrentRow(1);
    EXPECT_TRUE(add.isChecked()) << "6 with 9 is an added tone";
    EXPECT_FALSE(ninth.isEnabled());
    EXPECT_EQ(name.text(), "C6add9");

    // The extension chosen before stays selected, so the same 9 now reads as part of "C9" rather
    // than as "add9".
    quality.setCurrentRow(1);
    EXPECT_FALSE(add.isChecked()) << "a seventh chord's 9 is no added tone";
    EXPECT_EQ(name.text(), "C9");

    // The fifth is altered first so that the reset caused by the diminished quality can be seen;
    // with row 0 already selected it would prove nothing.
    fifth.setCurrentRow(1);
    quality.setCurrentRow(12);
    EXPECT_EQ(extension.currentRow(), 0);
    EXPECT_FALSE(extension.isEnabled());
    EXPECT_EQ(fifth.currentRow(), 0) << "a diminished chord resets its fifth";
    EXPECT_FALSE(fifth.isEnabled());
    EXPECT_EQ(name.text(), "Cdim");

    quality.setCurrentRow(14);
    fifth.setCurrentRow(2);
    EXPECT_TRUE(fifth.isEnabled()) << "a power chord keeps its fifth alteration";
    EXPECT_EQ(fifth.currentRow(), 2);
    EXPECT_EQ(name.text(), "C5/5+");

    // Back to a plain C major, so that the slash name below shows the inversion and nothing else.
    fifth.setCurrentRow(0);
    quality.setCurrentRow(0);
    // The bass list is indexed by semitones from C, so the fifth of C is row 7, G.
    widgetNamed<QComboBox>(*dialog, "ChordInversion").setCurrentIndex(2);
    EXPECT_EQ(widgetNamed<QComboBox>(*dialog, "ChordBass").currentIndex(), 7) << "second inversion: the fifth";
    EXPECT_EQ(name.text(), "Cmaj/G");
    // A triad has no fifth inversion. The bass stops at the highest tone the chord has instead of
    // running past its end.
    widgetNamed<QComboBox>(*dialog, "ChordInversion").setCurrentIndex(5);
    EXPECT_EQ(widgetNamed<QComboBox>(*dialog, "ChordBass").currentIndex(), 7) << "a triad's highest tone";

    name.setText(QStringLiteral("A name much longer than twenty-two"));
    // The limit of 22 characters must also hold for a name set through the dialog's method, and
    // the length is read after that call.
    dialog->setChordName(QStringLiteral("A name much longer than twenty-two"));
    EXPECT_EQ(name.text().size(), 22);
}

TEST(ChordDiagramDialog, AlteredNinthsAndEleventhsOnSeventhChords)
{
    auto dialog = openDialog(nullptr);
    QListWidget& quality = list(*dialog, "ChordQuality");
    QListWidget& ninth = list(*dialog, "ChordNinth");
    QListWidget& eleventh = list(*dialog, "ChordEleventh");
    QLineEdit& name = widgetNamed<QLineEdit>(*dialog, "ChordName");

    EXPECT_FALSE(ninth.isEnabled()) << "a triad takes no altered ninth";
    quality.setCurrentRow(1);
    ASSERT_TRUE(ninth.isEnabled());
    // Row 1 lowers the ninth and row 2 raises it; row 0 means no alteration.
    ninth.setCurrentRow(1);
    EXPECT_EQ(name.text(), "C7/9-");
    ninth.setCurrentRow(2);
    EXPECT_EQ(name.text(), "C7/9+");
    quality.setCurrentRow(2);
    EXPECT_EQ(name.text(), "Cmaj7/9+") << "a major seventh keeps its altered ninth";
    // The ninth is cleared first, so the next name carries the altered eleventh alone.
    ninth.setCurrentRow(0);
    ASSERT_TRUE(eleventh.isEnabled());
    eleventh.setCurrentRow(2);
    EXPECT_EQ(name.text(), "Cmaj7/11+");
    // Bit n of the mask stands for n semitones above C, so the raised eleventh, F sharp, is bit 6.
    // This checks the chord's definition itself and not just its printed name.
    EXPECT_EQ(tesk::chords::pitchClassMask(tesk::chords::fromJson(dialog->workingChord())),
              (1u << 0) | (1u << 4) | (1u << 7) | (1u << 11) | (1u << 6))
        << "C E G B F#";
    // Returning to a triad must clear the alterations as well as disable their lists, or a hidden
    // choice would stay in the name.
    quality.setCurrentRow(0);
    EXPECT_EQ(ninth.currentRow(), 0);
    EXPECT_EQ(eleventh.currentRow(), 0);
    EXPECT_FALSE(eleventh.isEnabled());
    EXPECT_EQ(name.text(), "Cmaj");
}

TEST(ChordDiagramDialog, EveryAlternativeNameShowsWhole)
{
    // F Bb E A D G, low string first: its readings run long ("Emin11/5-/9-/F").
    auto dialog = openDialog(diagram("x", {3, 3, 2, 2, 1, 1}));
    // The dialog is shown so that the layout has given the list its real width before the texts
    // are measured against it.
    dialog->show();
    QListWidget& names = list(*dialog, "ChordDifferentNames");
    ASSERT_GE(names.count(), 3) << itemTexts(names).join(", ").toStdString();
    // From E the six notes read as follows: G is the minor third, B flat the lowered fifth, D the
    // seventh, A the eleventh, and F the lowered ninth and also the bass.
    EXPECT_TRUE(itemTexts(names).contains(QStringLiteral("Emin11/5-/9-/F")))
        << itemTexts(names).join(", ").toStdString();
    for (int row = 0; row < names.count(); ++row)
        EXPECT_TRUE(tesk::testing::itemTextFits(names, *names.item(row))) << names.item(row)->text().toStdString();
}

TEST(ChordDiagramDialog, DegreeBoxesOmitTones)
{
    auto dialog = openDialog(nullptr);
    list(*dialog, "ChordQuality").setCurrentRow(1);
    QCheckBox& fifthDegree = widgetNamed<QCheckBox>(*dialog, "ChordDegree2");
    ASSERT_TRUE(fifthDegree.isChecked());
    // click() both unchecks the box and sends the signals a user's click would send. The box was
    // checked, so the fifth is now left out.
    fifthDegree.click();
    EXPECT_EQ(widgetNamed<QLineEdit>(*dialog, "ChordName").text(), "C7 (no5)");
    const Json result = accepted(*dialog);
    // The omissions use the same index as the boxes: ChordDegree2 is entry 2, the fifth.
    EXPECT_TRUE(result["omissions"][2].get<bool>());
    EXPECT_FALSE(widgetNamed<QCheckBox>(*dialog, "ChordDegree5").isEnabled()) << "a seventh chord has no 11th";
}

TEST(ChordDiagramDialog, AlternativeNamesSpellExactlyTheSoundedNotes)
{
    struct Case {
        const char* name;
        std::vector<int> frets;
        const char* expected;
    };
    // The last case sounds just the open low E. It can be named as a power chord whose fifth is
    // omitted, since that leaves the root and nothing more.
    const Case cases[] = {
        {"open C", {0, 1, 0, 2, 3, -1}, "Cmaj"},
        {"open Am7", {0, 1, 0, 2, 0, -1}, "Amin7"},
        {"C over E", {0, 1, 0, 2, 3, 0}, "Cmaj/E"},
        {"G7", {1, 0, 0, 0, 2, 3}, "G7"},
        {"single pitch class", {-1, -1, -1, -1, -1, 0}, "E5 (no5)"},
    };
    for (const Case& c : cases) {
        auto dialog = openDialog(diagram("x", c.frets));
        QListWidget& names = list(*dialog, "ChordDifferentNames");
        EXPECT_TRUE(itemTexts(names).contains(QLatin1String(c.expected))) << c.name << ": "
                                                                          << itemTexts(names).join(", ").toStdString();
        // Collects the pitch classes that really sound. For open C the pitches 64, 60, 55, 52 and
        // 48 give 4, 0, 7, 4 and 0, so bits 0, 4 and 7 are set; a doubled note sets its bit again
        // without effect, and muted strings are skipped.
        unsigned sounded = 0;
        for (std::size_t i = 0; i < c.frets.size(); ++i)
            if (c.frets[i] >= 0)
                sounded |= 1u << ((standard[i] + c.frets[i]) % 12);
        for (int row = 0; row < names.count(); ++row) {
            // Each list item carries its full definition as JSON text under UserRole, so the tones
            // can be checked without parsing the visible name.
            const Json named = Json::parse(names.item(row)->data(Qt::UserRole).toString().toStdString());
            EXPECT_EQ(tesk::chords::pitchClassMask(tesk::chords::fromJson(named)), sounded)
                << c.name << ": " << names.item(row)->text().toStdString();
        }
    }
    auto single = openDialog(diagram("x", {-1, -1, -1, -1, -1, 0}));
    EXPECT_EQ(itemTexts(list(*single, "ChordDifferentNames")), QStringList{"E5 (no5)"});
    // With no string sounding there is nothing to name, so the list must be empty rather than
    // offer a guess.
    auto silent = openDialog(diagram("x", {-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(list(*silent, "ChordDifferentNames").count(), 0);

    auto dialog = openDialog(diagram("x", {0, 1, 0, 2, 3, 0}));
    QListWidget& names = list(*dialog, "ChordDifferentNames");
    const auto found = names.findItems(QStringLiteral("Cmaj/E"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // Emitting the list's signal stands for the click, so the dialog need not be shown and no item
    // position is needed.
    emit names.itemClicked(found.front());
    EXPECT_EQ(widgetNamed<QLineEdit>(*dialog, "ChordName").text(), "Cmaj/E");
    EXPECT_EQ(widgetNamed<QComboBox>(*dialog, "ChordBass").currentIndex(), 4);
    EXPECT_EQ(fretsOf(dialog->workingChord()), (std::vector<int>{0, 1, 0, 2, 3, 0})) << "the diagram stays";
}

TEST(ChordDiagramDialog, DiagramClicksSetMuteBarreAndFinger)
{
    auto dialog = openDialog(diagram("x", {0, 1, 0, 2, 3, -1}));
    ChordDiagramPreview& preview = widgetNamed<ChordDiagramPreview>(*dialog, "ChordPreview");
    // Strings count from 0 in these calls: (1, 1) is string 2 at fret 1, exactly where this chord
    // already has it.
    preview.fretClicked(1, 1);
    EXPECT_EQ(fretsOf(dialog->workingChord())[1], -1) << "clicking the fret a string has mutes it";
    preview.fretClicked(1, 3);
    EXPECT_EQ(fretsOf(dialog->workingChord())[1], 3);
    EXPECT_TRUE(dialog->edited);

    // Drags from string index 0 to 4 at fret 5. The barre replaces the fret 3 set just before,
    // while the sixth string, outside the drag, stays muted.
    preview.barreDragged(0, 4, 5);
    EXPECT_EQ(fretsOf(dialog->workingChord()), (std::vector<int>{5, 5, 5, 5, 5, -1}));
    EXPECT_EQ(dialog->workingChord()["barres"].size(), 1u);
    EXPECT_TRUE(widgetNamed<QCheckBox>(*dialog, "ChordBarre1").isChecked()) << "first fret 5, barre on its row";

    // Replaces the running of the popup menu, which would otherwise wait for a user, and picks the
    // entry "T". The cast on the null return is needed because both return statements of a lambda
    // must deduce the same type.
    dialog->runFingeringMenu = [](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions())
            if (action->text() == "T")
                return action;
        return static_cast<QAction*>(nullptr);
    };
    dialog->chooseFingering(2, QPoint());
    // Index 2 is string 3, and the thumb entry "T" is stored as the value 0, so 0 must not be
    // taken for "no finger".
    EXPECT_EQ(dialog->workingChord()["fingerings"][2]["value"], 0);
    const auto buttons = dialog->findChildren<QToolButton*>();
    QStringList fingerTexts;
    for (QToolButton* button : buttons)
        if (button->toolTip().startsWith(QLatin1String("String ")))
            fingerTexts.push_back(button->toolTip() + "=" + button->text());
    EXPECT_TRUE(fingerTexts.contains("String 3 fingering=T")) << fingerTexts.join(", ").toStdString();
    EXPECT_TRUE(fingerTexts.contains("String 6 fingering=·"));

    // The sixth string is tuned to 40, so its highest fret is 127 - 40 = 87 and the spin box holds
    // 99 back to that.
    widgetNamed<QSpinBox>(*dialog, "ChordString_6").setValue(99);
    EXPECT_EQ(fretsOf(dialog->workingChord())[5], 87) << "a fret stays within MIDI pitch 127";
}

TEST(ChordDiagramDialog, ClearAndNameOnlyResults)
{
    auto cleared = openDialog(diagram("G", {3, 0, 0, 0, 2, 3}));
    // Clear closes the dialog as accepted with a null result. The caller can thereby tell removing
    // the chord from cancelling.
    widgetNamed<QPushButton>(*cleared, "ChordClear").click();
    EXPECT_EQ(cleared->QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(cleared->result.is_null());

    auto nameOnly = openDialog(diagram("G", {3, 0, 0, 0, 2, 3}));
    // The diagram box starts checked, so this click turns the diagram off. The name is set
    // afterwards and must survive, while fingerings, omissions and the root are emptied in the
    // result.
    widgetNamed<QCheckBox>(*nameOnly, "ChordShowDiagram").click();
    widgetNamed<QLineEdit>(*nameOnly, "ChordName").setText("Riff");
    const Json result = accepted(*nameOnly);
    EXPECT_EQ(result["newFormat"], false);
    EXPECT_EQ(result["firstFret"], 0);
    EXPECT_EQ(result["name"], "Riff");
    EXPECT_TRUE(result["root"].is_null());
    EXPECT_TRUE(result["show"].is_null());
    EXPECT_TRUE(result["fingerings"].empty());
    EXPECT_TRUE(result["omissions"].empty());
}

TEST(ChordDiagramDialog, VoicingLevelsAndTheUnvoiceableChord)
{
    auto dialog = openDialog(nullptr);
    QListWidget& solutions = list(*dialog, "ChordSolutions");
    const int medium = solutions.count();
    widgetNamed<QRadioButton>(*dialog, "ChordLevelAll").click();
    // The search is run directly, so the count below is current whether or not the level button
    // had already started one.
    dialog->refreshSolutions();
    EXPECT_GT(solutions.count(), medium);
    QLabel* counter = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().contains('/') && label->objectName().isEmpty() && label->text().front().isDigit())
            counter = label;
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QStringLiteral("1/%1").arg(solutions.count()));
    // Rows count from 0 and the counter from 1, so row 2 shows as 3. Selecting a row also copies
    // that voicing into the working chord.
    solutions.setCurrentRow(2);
    EXPECT_EQ(counter->text(), QStringLiteral("3/%1").arg(solutions.count()));
    EXPECT_EQ(fretsOf(dialog->workingChord()), fretsOf(dialog->voicingResults()[2]));

    // C7 has four tones and three strings can sound three at most, so no complete voicing exists
    // and the hint must appear.
    auto small = openDialog(nullptr, QString(), 3, {64, 59, 55});
    list(*small, "ChordQuality").setCurrentRow(1);
    small->refreshSolutions();
    EXPECT_EQ(list(*small, "ChordSolutions").count(), 0);
    // isVisibleTo asks whether the label would show if the dialog did. isVisible would be false
    // here, as the dialog is never shown.
    EXPECT_TRUE(widgetNamed<QLabel>(*small, "ChordOmissionsHint").isVisibleTo(small.get()));
}

TEST(ChordDiagramDialog, AuditionSendsTheSoundingPitches)
{
    // Built directly because openDialog always passes 24 where this test passes 99. The third
    // string would sound 40 + 99 = 139, above MIDI's 127, and the fourth is muted; the others give
    // 64, 64, 50 and 45 in string order.
    auto dialog = std::make_unique<ChordDiagramDialog>(diagram("x", {0, 0, 99, -1, 5, 5}), 6, nullptr,
                                                       std::vector<int>{64, 64, 40, 50, 45, 40}, 0, Json::array(),
                                                       QString(), 99, 0);
    std::vector<int> heard;
    int calls = 0;
    dialog->auditionCallback = [&](const std::vector<int>& pitches) {
        heard = pitches;
        ++calls;
    };
    widgetNamed<QPushButton>(*dialog, "ChordAudition").click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, (std::vector<int>{64, 64, 50, 45})) << "doubles kept, a pitch above 127 left out";
}

TEST(ChordDiagramDialog, LibraryKeepsEntriesAcrossRunsAndForeignOnes)
{
    QTemporaryDir folder;
    const QString settings = folder.filePath("TeskRivare.ini");
    // A chord for seven strings and an entry that is no chord at all. A six-string dialog must
    // list neither of them, yet must keep both when it saves.
    Json seven = diagram("seven", {0, 0, 0, 0, 0, 0, 0});
    {
        // The inner block matters: the QSettings destructor writes the file out before a dialog
        // opens it.
        QSettings file(settings, QSettings::IniFormat);
        file.setValue("Chords/Library", QString::fromStdString(Json::array({seven, "not a chord"}).dump()));
    }
    Json aMajor = diagram("A", {0, 2, 2, 2, 0, -1});
    tesk::chords::Definition a;
    // Root and bass 9 are A. The definition is stored with the frets, so that loading the entry
    // later can restore the root selection too.
    a.root = a.bass = 9;
    tesk::chords::toJson(aMajor, a);
    {
        auto dialog = openDialog(aMajor, settings);
        QListWidget& library = list(*dialog, "ChordLibrary");
        EXPECT_EQ(library.count(), 0);
        for (QToolButton* button : dialog->findChildren<QToolButton*>())
            if (button->toolTip() == "Add chord to library")
                button->click();
        EXPECT_EQ(itemTexts(library), QStringList{"A"});
        // Accepting is what saves the added chord. The next dialog reads the file anew and proves
        // that it arrived there.
        accepted(*dialog);
    }
    {
        auto cancelled = openDialog(nullptr, settings);
        EXPECT_EQ(itemTexts(list(*cancelled, "ChordLibrary")), QStringList{"A"});
        for (QToolButton* button : cancelled->findChildren<QToolButton*>())
            if (button->toolTip() == "Remove library chord")
                button->click();
        EXPECT_EQ(list(*cancelled, "ChordLibrary").count(), 0);
        // The entry is already gone from the list, but rejecting must leave the file as it was.
        cancelled->reject();
    }
    const Json stored =
        Json::parse(QSettings(settings, QSettings::IniFormat).value("Chords/Library").toString().toStdString());
    // An assertion, since the entries are indexed next. The foreign ones keep their places at the
    // front and the new chord is appended.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], seven);
    EXPECT_EQ(stored[1], "not a chord");
    EXPECT_EQ(stored[2]["name"], "A");

    auto loaded = openDialog(nullptr, settings);
    QListWidget& library = list(*loaded, "ChordLibrary");
    // Item 0 is the chord A although it is the third stored entry, because the list leaves out the
    // two foreign ones. Rows and stored positions therefore differ.
    emit library.itemClicked(library.item(0));
    EXPECT_EQ(fretsOf(loaded->workingChord()), (std::vector<int>{0, 2, 2, 2, 0, -1}));
    EXPECT_EQ(list(*loaded, "ChordRoot").currentRow(), 9);
}

TEST(ChordDiagramDialog, AFailedLibraryWriteIsReported)
{
    // Linux does not let a file be created under /proc/self, so the write fails even when the
    // tests run as root.
    auto dialog = openDialog(nullptr, QStringLiteral("/proc/self/TeskRivare.ini"));
    int failures = 0;
    dialog->libraryStoreFailed = [&] { ++failures; };
    // The failure must not keep the dialog open: accepted() still expects it to close normally,
    // and the callback runs once.
    accepted(*dialog);
    EXPECT_EQ(failures, 1);
}

TEST(ChordDiagramDialog, MistypedChordMembersAreDefaults)
{
    Json chord = diagram("odd", {0, 1, 0, 2, 3, -1});
    chord["firstFret"] = "five";
    // A string whose fret is not a number becomes muted, which the check on -1 below confirms.
    chord["strings"][0] = "open";
    chord["fingerings"] = "none";
    chord["barres"] = Json::array({Json{{"fret", "x"}}, 7});
    chord["root"] = Json{{"value", "C"}};
    auto dialog = openDialog(chord);
    dialog->resize(710, 550);
    QImage image(dialog->size(), QImage::Format_ARGB32);
    // Rendering makes the widgets paint the odd chord as well. Fingerings that are no list and
    // barres with wrong entries must not throw there.
    dialog->render(&image);
    EXPECT_EQ(fretsOf(dialog->workingChord())[0], -1);
    EXPECT_EQ(list(*dialog, "ChordRoot").currentRow(), 0);
}
