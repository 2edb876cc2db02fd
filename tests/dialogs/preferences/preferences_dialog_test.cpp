// The preferences dialog as a user drives it: a record shown and read back unchanged, unavailable values kept,
// the live apply's triggers, the wheel bindings, the two reset buttons, the patch import and the OK and Cancel
// paths with their failures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include "app/score_information_defaults.h"
#include "common/modal_script.h"
#include "dialogs/preferences/default_score_information_editor.h"
#include "dialogs/preferences/preferences_fixture.h"
#include "model/defaults.h"

namespace {

using tesk::testing::widgetNamed;
using Fixture = tesk::testing::PreferencesFixture;

// Drives the preferences dialog through a fixture that opens it on a record, counts live applies
// and reverts, and collects the messages shown. Widgets are changed by object name.
// collectPreferences() then moves their state into dialog->result, so it has to run before the
// result is read; commit() stores the record and reject() puts live changes back. Records are
// compared through stored(). Modal windows such as the colour and file choosers are answered by a
// script set on the runner, and PatchImport adds patch files and a script for its import tests.
QComboBox& comboNamed(QWidget& dialog, const char* name)
{
    return widgetNamed<QComboBox>(dialog, QLatin1String(name));
}

// Selects a page by its exact title. The ASSERT leaves this helper and not the calling test, so a
// wrong title is reported but the test goes on with the page it had.
void showPage(PreferencesDialog& dialog, const QString& title)
{
    QTreeWidget& tree = widgetNamed<QTreeWidget>(dialog, QStringLiteral("PreferencesCategories"));
    const QList<QTreeWidgetItem*> found = tree.findItems(title, Qt::MatchExactly);
    // Checked before front(), which must not be called on an empty list.
    ASSERT_EQ(found.size(), 1) << title.toStdString();
    tree.setCurrentItem(found.front());
}

// A record unlike the factory one on every page.
Preferences everyPageChanged()
{
    Preferences r;
    // A reference into the record, so the lines below change the record itself.
    auto& title = r.fonts.entries[0];
    title.family = QStringLiteral("Liberation Sans");
    title.size = 14;
    // Bold and italic are numbers and not flags. The values 1, 0 and -1 all occur in this record,
    // so a dialog that squeezed them into a bool would lose one.
    title.bold = 1;
    title.italic = 1;
    title.color = QColor(0x12, 0x34, 0x56);
    r.fonts.entries[7].bold = 0;
    r.fonts.entries[6].italic = -1;
    r.reopenLastFile = true;
    r.automaticBackup = true;
    r.undoCacheMiB = 512;
    r.checkUpdates = false;
    r.appearance = QStringLiteral("Dark");
    r.iconSize = 25;
    r.timelineSize = 2;
    r.hideTab = true;
    r.fixedTransposition = true;
    r.transpositionSemitones = -3;
    r.zoom = 150;
    r.noteSpacing = 120;
    r.progressiveScaling = 55;
    r.autoMultitrack = true;
    r.showHorizontalSidebar = false;
    r.showDynamics = true;
    r.followPlayback = false;
    r.screenScroll = false;
    r.paperColor = QColor(0xee, 0xdd, 0xcc);
    r.textColor = QColor(0x20, 0x20, 0x60);
    r.staffColor = QColor(0x40, 0x40, 0x40);
    r.playheadColor = QColor(0xff, 0x00, 0x00);
    r.playheadThickness = 3;
    r.previewNotes = false;
    // A marker and not a device name: the list shows it as "None".
    r.outputDevice = QStringLiteral("@none");
    // These belong to ports 2 to 4, as port 1 has outputDevice above. "Gone Synth" is therefore
    // the fourth port, and the empty entry in the middle must stay empty without shifting its
    // neighbours.
    r.outputDevices = {QStringLiteral("Recording Destination 2"), QString(), QStringLiteral("Gone Synth")};
    // One delay for each port, with both signs and large values both ways, so a spin box with too
    // narrow a range would show up as a changed record.
    r.outputDelays = {10, -20, 500, -500};
    r.midiInputEnabled = true;
    r.midiInputDevice = QStringLiteral("Gone Keyboard");
    r.midiInputSensitivity = 120;
    r.midiInputChannels = 0;
    r.metronomeNotes = {40, 41};
    r.metronomeVelocities = {100, 50};
    r.alternateTrackOpacity = 30;
    r.keyStripeColor = QColor(0x10, 0x20, 0x30);
    r.scaleStripeColor = QColor(0xaa, 0x00, 0xaa);
    r.keyStripeOpacity = 40;
    r.scaleStripeOpacity = 60;
    // The four wheel actions use 0, 1, 3 and 2, each number once. The dialog keeps the bindings
    // distinct, so a record with a repeat could not be expected back unchanged.
    r.horizontalWheel = 0;
    r.verticalWheel = 1;
    r.horizontalScroll = 3;
    r.verticalScroll = 2;
    r.invertHorizontalScroll = true;
    r.invertVerticalScroll = true;
    r.invertHorizontalZoom = true;
    r.invertVerticalZoom = true;
    // Members without a control pass through.
    r.layout = QStringLiteral("Vertical");
    r.lastFile = QStringLiteral("/scores/last.gp5");
    r.pianoRollHorizontalZoom = 150;
    r.pianoRollVerticalZoom = 80;
    return r;
}

TEST_F(Fixture, ARecordShownIsCollectedBackUnchanged)
{
    Preferences unavailableFamily;
    // The family must survive although the font box has no installed entry for it.
    unavailableFamily.fonts.entries[2].family = QStringLiteral("No Such Family");
    Preferences standardOnly;
    standardOnly.hideStandardNotation = false;
    standardOnly.hideTab = true;
    standardOnly.appearance = QStringLiteral("Light");
    standardOnly.iconSize = 16;
    standardOnly.timelineSize = 0;
    standardOnly.outputDevice = QStringLiteral("Recording Destination 1");
    const struct {
        const char* name;
        Preferences record;
    } cases[] = {
        {"factory values", Preferences()},
        {"every page changed", everyPageChanged()},
        {"a family that is not installed", unavailableFamily},
        {"other choices of the choice groups", standardOnly},
    };
    for (const auto& c : cases) {
        // A new dialog for each record, so no widget state is left from the case before.
        auto dialog = open(c.record);
        // Without this call, result would not tell what the widgets hold, and the round trip
        // through them would go untested.
        dialog->collectPreferences();
        EXPECT_EQ(stored(dialog->result), stored(c.record)) << c.name;
        // The counter is not reset between the cases, so filling the widgets of any of the four
        // dialogs with a live apply would fail here.
        EXPECT_EQ(applied, 0) << c.name << ": showing a record applies nothing";
    }
}

TEST_F(Fixture, UnavailableValuesAreShownAsSuchAndKept)
{
    Preferences record = everyPageChanged();
    record.fonts.entries[2].family = QStringLiteral("No Such Family");
    auto dialog = open(record);
    // The port numbers start at 1 and port 1 is stored apart, so the third entry of outputDevices,
    // at index 2, appears in MidiDevice4.
    EXPECT_EQ(comboNamed(*dialog, "MidiDevice4").currentText(), "Gone Synth (unavailable)");
    EXPECT_EQ(comboNamed(*dialog, "MidiInputDevice").currentText(), "Gone Keyboard (unavailable)");
    EXPECT_EQ(comboNamed(*dialog, "FontHeadings").currentText(), "No Such Family (unavailable)");
    EXPECT_EQ(comboNamed(*dialog, "MidiDevice").currentText(), "None");
    EXPECT_FALSE(widgetNamed<QPushButton>(*dialog, QStringLiteral("AudioSample")).isEnabled()) << "no output on None";
    EXPECT_TRUE(widgetNamed<QPushButton>(*dialog, QStringLiteral("AudioSample2")).isEnabled());
    comboNamed(*dialog, "MidiDevice").setCurrentIndex(1);
    EXPECT_TRUE(widgetNamed<QPushButton>(*dialog, QStringLiteral("AudioSample")).isEnabled())
        << "System default can be heard";
    // A set colour is shown as its upper-case hex value, and a font without a colour of its own as
    // "Default".
    EXPECT_EQ(widgetNamed<QPushButton>(*dialog, QStringLiteral("FontColorTitle")).text(), "#123456");
    EXPECT_EQ(widgetNamed<QPushButton>(*dialog, QStringLiteral("FontColorSubtitle")).text(), "Default");
    EXPECT_EQ(widgetNamed<QPushButton>(*dialog, QStringLiteral("ViewPaperColor")).text(), "#EEDDCC");
}

TEST_F(Fixture, AFamilyWithTeskInItsNameIsNotListed)
{
    auto dialog = open();
    QComboBox& family = comboNamed(*dialog, "FontTitle");
    EXPECT_EQ(family.itemText(0), "Default (Times New Roman)");
    // Makes sure that the loop below has real families to look at. With an empty list it would
    // pass without checking anything.
    EXPECT_GT(family.count(), 2);
    // The name is matched in any case and at any place, so a family with the word in the middle is
    // caught too.
    for (int i = 0; i < family.count(); ++i)
        EXPECT_FALSE(family.itemText(i).contains(QLatin1String("tesk"), Qt::CaseInsensitive)) << family.itemText(i).toStdString();
}

TEST_F(Fixture, WhatAppliesLiveAndWhatWaitsForOk)
{
    // Each case makes one change and says whether it must reach the live apply. The paper colour
    // does and the playhead colour does not, although both go through the same kind of button.
    const struct {
        const char* name;
        std::function<void(PreferencesDialog&)> act;
        bool live;
    } cases[] = {
        {"Tab only", [](PreferencesDialog& d) { widgetNamed<QRadioButton>(d, QStringLiteral("NotationDisplay_2")).click(); }, true},
        {"the zoom", [](PreferencesDialog& d) { tesk::testing::choose(d, QStringLiteral("Zoom"), QStringLiteral("150%")); }, true},
        {"a check box", [](PreferencesDialog& d) { tesk::testing::tick(d, QStringLiteral("ShowDynamicNotes"), true); }, true},
        {"a MIDI delay", [](PreferencesDialog& d) { widgetNamed<QSpinBox>(d, QStringLiteral("MidiDelay2")).setValue(40); }, false},
        {"the playhead colour",
         [](PreferencesDialog& d) { widgetNamed<QPushButton>(d, QStringLiteral("ViewPlayheadColor")).click(); }, false},
        {"the paper colour", [](PreferencesDialog& d) { widgetNamed<QPushButton>(d, QStringLiteral("ViewPaperColor")).click(); }, true},
        {"choosing Import... waits for the import",
         [](PreferencesDialog& d) { comboNamed(d, "MidiPatch1").setCurrentIndex(comboNamed(d, "MidiPatch1").count() - 1); }, false},
    };
    // The colour buttons open a modal chooser, which would block the test without an answer. The
    // script is set once and serves all cases; the cast leaves any other dialog alone.
    runner.setScript([](QDialog& chooser) {
        if (auto* colours = dynamic_cast<QColorDialog*>(&chooser)) {
            colours->setCurrentColor(QColor(0x11, 0x22, 0x33));
            colours->accept();
        }
    });
    for (const auto& c : cases) {
        // Set to 0 before the dialog opens, so an apply caused by opening it would count against
        // the cases that must wait for OK.
        applied = 0;
        auto dialog = open();
        c.act(*dialog);
        // A radio button's click toggles two buttons, each reaching the live apply.
        EXPECT_EQ(applied > 0, c.live) << c.name;
        // The dialog's own flag has to agree with the number of calls, because Cancel puts things
        // back only after a live apply.
        EXPECT_EQ(dialog->liveApplied, c.live) << c.name;
    }
}

TEST_F(Fixture, ChoosingATakenWheelBindingSwapsIt)
{
    auto dialog = open();
    // Factory: horizontal zoom Ctrl, vertical zoom Ctrl+Shift, horizontal scroll Shift, vertical scroll alone.
    tesk::testing::choose(*dialog, QStringLiteral("PianoRollVerticalScrollWheel"), QStringLiteral("Ctrl + Scroll"));
    // Vertical scroll took Ctrl from horizontal zoom, so horizontal zoom receives the plain wheel
    // that vertical scroll gave up.
    EXPECT_EQ(comboNamed(*dialog, "PianoRollHorizontalZoomWheel").currentText(), "Scroll");
    dialog->collectPreferences();
    // In numbers, vertical scroll went from 0 to 1 and horizontal zoom from 1 to 0. The other two
    // keep 3 and 2, so all four stay distinct.
    EXPECT_EQ(dialog->result.verticalScroll, 1);
    EXPECT_EQ(dialog->result.horizontalWheel, 0);
    EXPECT_EQ(dialog->result.verticalWheel, 3);
    EXPECT_EQ(dialog->result.horizontalScroll, 2);
}

TEST_F(Fixture, DefaultOnTheWheelPageKeepsTheBindingsDistinct)
{
    // The record starts from 0, 1, 2, 3, while the factory order is 1, 3, 2, 0. Three of the four
    // bindings have to move, and each wants a number that another one holds.
    Preferences record;
    record.horizontalWheel = 0;
    record.verticalWheel = 1;
    record.horizontalScroll = 2;
    record.verticalScroll = 3;
    const struct {
        const char* name;
        QString filter;
        std::array<int, 4> bindings;  // horizontal zoom, vertical zoom, horizontal scroll, vertical scroll
        QStringList messages;
    } cases[] = {
        {"without a filter every binding returns", QString(), {1, 3, 2, 0}, {}},
        {"a filter hiding the holder of a factory binding keeps that chain",
         QStringLiteral("horizontal"),
         {0, 1, 2, 3},
         {QStringLiteral("Default: Clear the filter to reset conflicting mouse wheel shortcuts together.")}},
    };
    // With the filter, horizontal zoom wants 1, which the hidden vertical zoom holds; that one
    // wants 3, held by the hidden vertical scroll, which wants 0. A reset of the visible rows
    // alone would leave two actions on one binding, so the chain stays as it was and a message
    // says why.
    for (const auto& c : cases) {
        messages.clear();
        auto dialog = open(record);
        // The dialog is really shown, because Default works on what is visible.
        dialog->show();
        showPage(*dialog, QStringLiteral("Mouse wheel shortcuts"));
        if (!c.filter.isEmpty()) {
            widgetNamed<QLineEdit>(*dialog, QStringLiteral("PreferencesSearch")).setText(c.filter);
            // Called directly so that the filter is in force before the button is clicked.
            dialog->findSetting();
        }
        widgetNamed<QPushButton>(*dialog, QStringLiteral("RestoreDefaults")).click();
        dialog->collectPreferences();
        const std::array<int, 4> shown{dialog->result.horizontalWheel, dialog->result.verticalWheel,
                                       dialog->result.horizontalScroll, dialog->result.verticalScroll};
        EXPECT_EQ(shown, c.bindings) << c.name;
        // The list is compared even where it should be empty, so an unfiltered reset must not
        // complain.
        EXPECT_EQ(messages, c.messages) << c.name;
    }
}

TEST_F(Fixture, DefaultResetsOnlyTheVisiblePageAndResetAllEverything)
{
    auto dialog = open(everyPageChanged());
    dialog->show();
    showPage(*dialog, QStringLiteral("Score"));
    // Reset after the page is open, so the count below covers the click alone.
    applied = 0;
    widgetNamed<QPushButton>(*dialog, QStringLiteral("RestoreDefaults")).click();
    // Many controls change in one reset. If each of them applied by itself, the count would be far
    // above 1.
    EXPECT_EQ(applied, 1) << "the factory values are applied live, once";
    dialog->collectPreferences();
    EXPECT_EQ(dialog->result.zoom, 100);
    EXPECT_FALSE(dialog->result.hideTab);
    // 512 comes from the opening record, so a reset that reached beyond the shown page would give
    // the factory value here.
    EXPECT_EQ(dialog->result.undoCacheMiB, 512) << "the General page was not shown";
    EXPECT_EQ(dialog->result.outputDevice, "@none");

    // The default score information is not part of the Preferences record, so it needs its own
    // edit and its own check to prove that Reset All reaches it.
    widgetNamed<QLineEdit>(*dialog->scoreInformationEditor, QStringLiteral("Default_artist")).setText(QStringLiteral("Band"));
    showPage(*dialog, QStringLiteral("General"));
    widgetNamed<QPushButton>(*dialog, QStringLiteral("ResetAllSettings")).click();
    dialog->collectPreferences();
    // The expected record is the factory one with four members put back: layout, last file and the
    // two piano roll zooms. No control shows them, so even Reset All must carry them over.
    EXPECT_EQ(stored(dialog->result), stored([] {
                  Preferences factory;
                  factory.layout = QStringLiteral("Vertical");
                  factory.lastFile = QStringLiteral("/scores/last.gp5");
                  factory.pianoRollHorizontalZoom = 150;
                  factory.pianoRollVerticalZoom = 80;
                  return factory;
              }()));
    EXPECT_EQ(widgetNamed<QLineEdit>(*dialog->scoreInformationEditor, QStringLiteral("Default_artist")).text(), "");
}

// Patch files the tests write: Rock.gpp twice, another Rock.gpp, a nameless one, a broken one.
struct PatchImport : Fixture {
    // Gives "Rock 1" to "Rock 128", one per line, which is the length a patch file must have. A
    // smaller count makes a file that the import has to refuse.
    static QByteArray names(const char* prefix, int count = 128)
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += QByteArray(prefix) + ' ' + QByteArray::number(i) + '\n';
        return text;
    }
    void SetUp() override
    {
        // mkpath creates the missing parents as well, so this one call makes both folders.
        QDir(folder.path()).mkpath(QStringLiteral("files/other"));
        write(file("Rock.gpp"), names("Rock"));
        write(file("other/Rock.gpp"), names("Other"));
        write(file(".gpp"), names("Nameless"));
        write(file("Broken.gpp"), names("Broken", 3));
        // The script reads chosen when the file window opens and not when the script is set. One
        // script thus serves every import, as long as chosen is set first.
        runner.setScript([this](QDialog& dialog) {
            if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
                // An empty path plays a user who cancels the file window.
                if (chosen.isEmpty())
                    files->reject();
                else
                    tesk::testing::chooseFile(*files, chosen);
            }
        });
    }
    // Where the files to import lie. userFile below names the folder into which the dialog copies
    // them, so the two must not be mixed up.
    QString file(const char* name) const { return folder.filePath(QStringLiteral("files/") + QLatin1String(name)); }
    QString userFile(const QString& name) const { return folder.filePath(QStringLiteral("gpp/") + name); }

    // Activates "Import..." on the port's combo with the file, as a user would.
    void import(PreferencesDialog& dialog, int port, const QString& path)
    {
        // Must come before the activation below, which opens the file window whose script reads
        // it.
        chosen = path;
        QComboBox& combo = widgetNamed<QComboBox>(dialog, QStringLiteral("MidiPatch%1").arg(port));
        // "Import..." is the last entry, and its index moves as sets are added, so it is worked
        // out for each call.
        const int last = combo.count() - 1;
        combo.setCurrentIndex(last);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex(), so it is
        // sent by hand. Moving the index alone starts no import.
        emit combo.activated(last);
    }

    QString chosen;
};

TEST_F(PatchImport, ImportedSetsJoinEveryPortAndCancelDeletesOnlyTheirFiles)
{
    QDir(folder.path()).mkpath(QStringLiteral("gpp"));
    // This file is in the user folder before the dialog opens, so it is not the dialog's to
    // delete.
    write(userFile(QStringLiteral("Old.gpp")), names("Old"));
    auto dialog = open();
    import(*dialog, 2, file("Rock.gpp"));
    import(*dialog, 2, file("Rock.gpp"));
    import(*dialog, 3, file("other/Rock.gpp"));
    import(*dialog, 1, file(".gpp"));
    import(*dialog, 4, folder.filePath(QStringLiteral("gpp/Old.gpp")));
    // The five imports take different ways. Rock.gpp a second time reuses its set, the other
    // Rock.gpp has different names and becomes "Rock (2)", the nameless file becomes "Custom", and
    // Old.gpp already lies in the user folder and is simply selected.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    for (int port = 1; port <= 4; ++port) {
        QComboBox& combo = widgetNamed<QComboBox>(*dialog, QStringLiteral("MidiPatch%1").arg(port));
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        // The last six entries are the same on all ports, whichever port did the import. "Old" was
        // there at the start, and the new sets follow the empty entry in the order of their
        // import.
        EXPECT_EQ(texts.mid(texts.size() - 6), (QStringList{"Old", "", "Rock", "Rock (2)", "Custom", "Import..."}))
            << "port " << port;
    }
    EXPECT_EQ(comboNamed(*dialog, "MidiPatch2").currentText(), "Rock");
    EXPECT_EQ(comboNamed(*dialog, "MidiPatch3").currentText(), "Rock (2)");
    EXPECT_EQ(comboNamed(*dialog, "MidiPatch1").currentText(), "Custom");
    EXPECT_EQ(comboNamed(*dialog, "MidiPatch4").currentText(), "Old");
    EXPECT_GE(applied, 4) << "each chosen set is applied live";
    // Four files after five imports: importing the same file twice wrote it once, and Old.gpp got
    // no copy.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("gpp"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"Custom.gpp", "Old.gpp", "Rock (2).gpp", "Rock.gpp"}));

    dialog->reject();
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("gpp"))).entryList(QDir::Files, QDir::Name), QStringList{"Old.gpp"})
        << "Cancel deletes what this dialog wrote, and only that";
    // The chosen sets were applied live, so Cancel has to put the earlier state back, and to do so
    // once.
    EXPECT_EQ(reverted, 1);
}

TEST_F(PatchImport, AFailedImportIsShownAndTheComboStaysOnItsSet)
{
    const struct {
        const char* name;
        QString path;
        QString message;
    } cases[] = {
        {"three lines", file("Broken.gpp"),
         "Instrument Patch: A GP5 patch file must contain exactly 128 lines, one name per MIDI program."},
        {"a file gone since it was chosen", file("Gone.gpp"), "Instrument Patch: Could not read the patch file."},
    };
    for (const auto& c : cases) {
        // Messages and the apply count belong to the fixture and outlast a dialog, so each case
        // clears them.
        messages.clear();
        applied = 0;
        auto dialog = open();
        import(*dialog, 2, c.path);
        EXPECT_EQ(messages, QStringList{c.message}) << c.name;
        // The import helper had moved the combo to "Import...", so the dialog must set it back
        // itself after the failure.
        EXPECT_EQ(comboNamed(*dialog, "MidiPatch2").currentText(), "General MIDI") << c.name;
        EXPECT_EQ(applied, 0) << c.name;
        // The list records the files this dialog wrote, which Cancel deletes. A failed import must
        // leave nothing in it.
        EXPECT_TRUE(dialog->importedPatchFiles.isEmpty()) << c.name;
    }
    messages.clear();
    auto dialog = open();
    chosen.clear();
    import(*dialog, 2, QString());
    EXPECT_TRUE(messages.isEmpty()) << "a cancelled file dialog says nothing";
    EXPECT_EQ(comboNamed(*dialog, "MidiPatch2").currentText(), "General MIDI");
}

TEST_F(Fixture, OkStoresTheRecordAndChangedDefaultsOnly)
{
    {
        auto dialog = open(everyPageChanged());
        // commit() collects the widgets itself, so the test does not call collectPreferences()
        // first.
        dialog->commit();
        EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
        // The record is loaded from the settings file again, so this compares what was really
        // stored and not the dialog's own copy.
        EXPECT_EQ(stored(Preferences::load(settings(), assets())), stored(dialog->result));
        EXPECT_FALSE(QSettings(settings(), QSettings::IniFormat).contains(QStringLiteral("ScoreInformationDefaults/artist")))
            << "unchanged defaults write nothing";
    }
    auto dialog = open();
    // Changed by the user, unlike in the block above, so this time OK has to write the default
    // score information too.
    widgetNamed<QLineEdit>(*dialog->scoreInformationEditor, QStringLiteral("Default_artist")).setText(QStringLiteral("The Band"));
    widgetNamed<QPlainTextEdit>(*dialog->scoreInformationEditor, QStringLiteral("Default_notice"))
        .setPlainText(QStringLiteral("line one\nline two"));
    dialog->commit();
    const tesk::Json song = tesk::information::applyDefaults(settings(), tesk::editing::blankScore().at("song"));
    EXPECT_EQ(song.at("artist"), "The Band");
    // The notice is typed as one text and stored as a list with one entry per line.
    EXPECT_EQ(song.at("notice"), tesk::Json::array({"line one", "line two"}));
}

TEST_F(Fixture, OkThatCannotStoreShowsWhyAndStaysOpen)
{
    // A folder where the settings file should be: nothing can be written there.
    QDir(folder.path()).mkpath(QStringLiteral("TeskRivare.ini"));
    auto dialog = open();
    // Sets a known value, so that the check after commit() tells whether commit() accepted the
    // dialog.
    dialog->setResult(QDialog::Rejected);
    dialog->commit();
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Rejected);
    // The message gives the path with the platform's own separators, so the expectation converts
    // it in the same way.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Preferences: Could not save preferences to ")
                                    + QDir::toNativeSeparators(settings())});

    messages.clear();
    auto defaults = open();
    // An edited default makes commit() store the score information as well, which fails for the
    // same reason but with a message of its own.
    widgetNamed<QLineEdit>(*defaults->scoreInformationEditor, QStringLiteral("Default_album")).setText(QStringLiteral("X"));
    defaults->commit();
    // Exactly one message, so commit() stops at the first failure and does not go on to report the
    // preferences too.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Preferences: Could not save default score information.")});
}

TEST_F(Fixture, CancelRevertsOnlyAfterALiveApplyAndAFailedRevertStillCloses)
{
    {
        auto dialog = open();
        dialog->reject();
        EXPECT_EQ(reverted, 0) << "nothing applied, nothing to put back";
    }
    auto dialog = open();
    // This tick is applied live, which is what makes the later reject() call the revert callback
    // at all.
    tesk::testing::tick(*dialog, QStringLiteral("ShowDynamicNotes"), true);
    // Replaced after the tick, so the live apply above succeeds and the failure comes from the
    // revert alone.
    dialog->revertCallback = [] { throw std::runtime_error("General MIDI patch file is missing."); };
    // Shown so that the check for a closed window means something: a dialog that was never open is
    // invisible anyway.
    dialog->show();
    dialog->reject();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Preferences: General MIDI patch file is missing.")});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Rejected);
}

TEST_F(Fixture, AFailedLiveApplyIsShownUnderPreferences)
{
    auto dialog = open();
    // The callback throws while a signal from the check box is being handled. The dialog has to
    // catch it there, because an exception must not travel through Qt's signal code.
    dialog->applyCallback = [] { throw std::runtime_error("General MIDI patch file is missing."); };
    tesk::testing::tick(*dialog, QStringLiteral("ShowDynamicNotes"), true);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Preferences: General MIDI patch file is missing.")});
}

TEST_F(Fixture, ListenButtonsHandTheirDeviceAndClick)
{
    auto dialog = open();
    QStringList heard;
    // The callbacks stand in for the sound output and write down what they were given, so the test
    // can read both the arguments and the order.
    dialog->auditionOutputCallback = [&](const QString& device) { heard << QStringLiteral("output ") + device; };
    dialog->auditionClickCallback = [&](int note, int velocity) { heard << QStringLiteral("click %1 %2").arg(note).arg(velocity); };
    // The device is chosen but not stored. The button must hand over what the list shows at the
    // moment of the click.
    tesk::testing::choose(*dialog, QStringLiteral("MidiDevice2"), QStringLiteral("Recording Destination 2"));
    widgetNamed<QPushButton>(*dialog, QStringLiteral("AudioSample2")).click();
    // Port 1 is still on the factory setting, System default, which is handed over as an empty
    // device name.
    widgetNamed<QPushButton>(*dialog, QStringLiteral("AudioSample")).click();
    widgetNamed<QSpinBox>(*dialog, QStringLiteral("MetronomeNote1")).setValue(42);
    widgetNamed<QPushButton>(*dialog, QStringLiteral("MetronomeListen1")).click();
    // The note 42 comes from the box edited above, and the velocity 90 from its neighbour, which
    // was left at the factory value.
    EXPECT_EQ(heard, (QStringList{"output Recording Destination 2", "output ", "click 42 90"}));
}

}
