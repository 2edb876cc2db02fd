// "Settings_Open" on a window: each change reaches the page at once, the delays and the playhead colour wait for
// OK, Cancel puts the window back, OK stores the record and the default score information that File > New
// carries, and a record the window cannot take leaves the one applied last.
#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "app/preferences.h"
#include "common/modal_script.h"
#include "dialogs/preferences/default_score_information_editor.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "model/score.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"

namespace {

using tesk::testing::widgetNamed;

// Turns a record into the keys and values it writes, so that two records can be compared by what
// they store. The file at the path is scratch: it is written, read back and removed, and must not
// be one that a test still needs.
QMap<QString, QVariant> storedKeys(const Preferences& record, const QString& path)
{
    EXPECT_TRUE(record.save(path));
    const QSettings file(path, QSettings::IniFormat);
    QMap<QString, QVariant> keys;
    for (const QString& key : file.allKeys())
        keys.insert(key, file.value(key));
    QFile::remove(path);
    return keys;
}

// A window whose settings live in a temporary folder. Its messages are gathered as "title: text",
// so a test can demand silence or name the exact message.
struct PreferencesWindow : ::testing::Test {
    void SetUp() override
    {
        window = tesk::testing::testWindow(folder);
        window->reportMessagesTo([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }
    // Members are destroyed in reverse order, so the messages would go before the window whose
    // handler appends to them. Resetting here ends the window while they still live.
    void TearDown() override { window.reset(); }

    // Opens the dialog; `inside` acts in it while it is open and finishes it. Colour choosers answer `colour`.
    void openPreferences(const std::function<void(PreferencesDialog&)>& inside)
    {
        // One script serves both dialogs, because a colour button pressed by `inside` opens a
        // chooser while the preferences dialog is still open. The cast tells the two apart, and
        // each branch has to finish its own dialog.
        window->modalRunner.setScript([this, inside](QDialog& dialog) {
            if (auto* chooser = dynamic_cast<QColorDialog*>(&dialog)) {
                chooser->setCurrentColor(colour);
                chooser->accept();
            } else if (auto* preferences = dynamic_cast<PreferencesDialog*>(&dialog)) {
                inside(*preferences);
            }
        });
        window->dispatch(QStringLiteral("Settings_Open"), QStringLiteral("Settings"));
    }
    // Uses a file apart from TeskRivare.ini, so that comparing records leaves the window's own
    // settings alone.
    QMap<QString, QVariant> stored(const Preferences& record)
    {
        return storedKeys(record, folder.filePath(QStringLiteral("compare.ini")));
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
    QColor colour{0xf0, 0xe0, 0xc0};
};

TEST_F(PreferencesWindow, ChangesReachThePageAtOnceAndCancelPutsEverythingBack)
{
    QAction* open = window->actions.value(QStringLiteral("File_Open"));
    ASSERT_NE(open, nullptr);
    // A value set apart from the factory shortcut and from the one typed below, so the check after
    // Cancel can tell a return to the opened state from a reset to the factory one.
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F8")));
    const Preferences opened = window->preferences;
    openPreferences([this, &opened, open](PreferencesDialog& d) {
        widgetNamed<QKeySequenceEdit>(d, QStringLiteral("Shortcut_File_Open")).setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
        EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F9"))) << "a shortcut applies live too";
        widgetNamed<QRadioButton>(d, QStringLiteral("NotationDisplay_2")).click();
        EXPECT_TRUE(window->scorePage->hideTab == false && window->scorePage->hideNotation) << "Tab only";
        tesk::testing::choose(d, QStringLiteral("Zoom"), QStringLiteral("150%"));
        // The record counts zoom in percent and the page as a factor, so 150% becomes 1.5.
        EXPECT_DOUBLE_EQ(window->scorePage->zoom, 1.5);
        widgetNamed<QPushButton>(d, QStringLiteral("ViewPaperColor")).click();
        EXPECT_EQ(window->scorePage->paperColor, colour);
        widgetNamed<QSpinBox>(d, QStringLiteral("MidiDelay1")).setValue(120);
        widgetNamed<QPushButton>(d, QStringLiteral("ViewPlayheadColor")).click();
        // The widgets count from 1 and the array from 0: the 120 typed into MidiDelay1 belongs to
        // element 0 and must not be there yet.
        EXPECT_EQ(window->preferences.outputDelays[0], 0) << "a delay waits for OK";
        EXPECT_EQ(window->scorePage->playheadColor, opened.playheadColor) << "so does the playhead colour";
        widgetNamed<QPushButton>(d, QStringLiteral("ResetAllSettings")).click();
        // The property holds the factory shortcut as portable text, so the live shortcut is
        // brought into the same form before comparing.
        EXPECT_EQ(open->shortcut().toString(QKeySequence::PortableText), open->property("DefaultShortcut").toString())
            << "Reset All Settings restores the factory shortcuts";
        // Cancel comes after the reset, so it has to take back the reset as well as the single
        // edits.
        d.reject();
    });
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F8")));
    // Comparing all stored keys also catches a setting that the reset changed and that no check
    // here names.
    EXPECT_EQ(stored(window->preferences), stored(opened));
    EXPECT_FALSE(window->scorePage->hideNotation);
    EXPECT_DOUBLE_EQ(window->scorePage->zoom, opened.zoom / 100.0);
    EXPECT_EQ(window->scorePage->paperColor, opened.paperColor);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Edits settings of several kinds, presses OK once and then looks in three places: the settings
// file, the live window, and a record loaded anew from that file.
TEST_F(PreferencesWindow, OkStoresTheRecordAndNewScoresTakeTheDefaultInformation)
{
    openPreferences([](PreferencesDialog& d) {
        widgetNamed<QSpinBox>(d, QStringLiteral("MidiDelay1")).setValue(120);
        widgetNamed<QPushButton>(d, QStringLiteral("ViewPlayheadColor")).click();
        widgetNamed<QSpinBox>(d, QStringLiteral("UndoCacheMiB")).setValue(64);
        widgetNamed<QLineEdit>(*d.scoreInformationEditor, QStringLiteral("Default_artist")).setText(QStringLiteral("The Band"));
        widgetNamed<QKeySequenceEdit>(d, QStringLiteral("Shortcut_File_Open")).setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
        // A cleared shortcut has to be stored as an empty value. Leaving its key out is not
        // enough, since the loop below demands a key for every action.
        widgetNamed<QKeySequenceEdit>(d, QStringLiteral("Shortcut_File_Save")).clear();
        tesk::testing::press(d, QDialogButtonBox::Ok);
    });
    const QSettings file(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
    for (auto it = window->actions.cbegin(); it != window->actions.cend(); ++it)
        EXPECT_TRUE(file.contains(QStringLiteral("Shortcuts/") + it.key())) << it.key().toStdString();
    EXPECT_EQ(file.value(QStringLiteral("Shortcuts/File_Open")).toString(), "Ctrl+Shift+F9");
    EXPECT_EQ(file.value(QStringLiteral("Shortcuts/File_Save")).toString(), "");
    EXPECT_EQ(window->actions.value(QStringLiteral("File_Open"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
    EXPECT_TRUE(window->actions.value(QStringLiteral("File_Save"))->shortcut().isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(window->preferences.outputDelays[0], 120);
    EXPECT_EQ(window->scorePage->playheadColor, colour) << "OK applies the playhead colour";
    // The record counts in MiB and the undo stack in bytes: 64 becomes 67,108,864.
    EXPECT_EQ(window->undoStack.costLimit, std::uint64_t(64) << 20) << "the undo budget follows";
    const QString settings = folder.filePath(QStringLiteral("TeskRivare.ini"));
    EXPECT_EQ(stored(Preferences::load(settings, window->assetsDirectory)), stored(window->preferences));
    EXPECT_EQ(file.value(QStringLiteral("ScoreInformationDefaults/artist")).toString(), "The Band");
    window->dispatch(QStringLiteral("File_New"), QStringLiteral("New"));
    ASSERT_NE(window->score, nullptr);
    EXPECT_EQ(window->score->document.at("song").at("artist"), "The Band");
}

// Applies one good record, then one that fails, and checks that the window stands at the good one
// in between and at the opened one after Cancel.
TEST_F(PreferencesWindow, ARecordTheWindowCannotTakeLeavesTheOneAppliedLast)
{
    // A user patch set to choose, and an assets folder whose General MIDI file breaks once the dialog is open.
    QDir(folder.path()).mkpath(QStringLiteral("gpp"));
    QFile mine(folder.filePath(QStringLiteral("gpp/Mine.gpp")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    // One name on each line for the 128 MIDI programs. The file is written before the dialog
    // opens, so that "Mine" is there to be chosen.
    for (int i = 1; i <= 128; ++i)
        mine.write("Mine " + QByteArray::number(i) + '\n');
    mine.close();
    const QString assets = window->assetsDirectory;
    openPreferences([&](PreferencesDialog& d) {
        tesk::testing::tick(d, QStringLiteral("ShowDynamicNotes"), true);
        EXPECT_TRUE(window->preferences.showDynamics);
        // This folder does not exist, so the next record applied cannot find its General MIDI
        // file, although the chosen set itself is complete.
        window->assetsDirectory = folder.filePath(QStringLiteral("no-assets/"));
        tesk::testing::choose(d, QStringLiteral("MidiPatch1"), QStringLiteral("Mine"));
        EXPECT_EQ(window->preferences.patchSets[0], "General MIDI") << "the failed record did not stay";
        EXPECT_TRUE(window->preferences.showDynamics) << "the one applied before it did";
        // Cancel runs with the real assets again, so the choice above stays the only failure the
        // test brings about.
        window->assetsDirectory = assets;
        d.reject();
    });
    // The whole list is compared, so the failure must be reported once and Cancel must add
    // nothing.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Preferences: General MIDI patch file is missing.")});
    EXPECT_FALSE(window->preferences.showDynamics);
}

TEST_F(PreferencesWindow, TheShortcutPageIsFoundWithoutFilteringItsTable)
{
    openPreferences([](PreferencesDialog& d) {
        d.show();
        widgetNamed<QLineEdit>(d, QStringLiteral("PreferencesSearch")).setText(QStringLiteral("shortcut"));
        // Called directly, so the tree is filtered before it is read below.
        d.findSetting();
        QTreeWidget& tree = widgetNamed<QTreeWidget>(d, QStringLiteral("PreferencesCategories"));
        QStringList shown;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (!tree.topLevelItem(i)->isHidden())
                shown << tree.topLevelItem(i)->text(0);
        EXPECT_EQ(shown, (QStringList{"Mouse wheel shortcuts", "Shortcuts"}));
        EXPECT_EQ(tree.topLevelItem(tree.topLevelItemCount() - 1)->text(0), "Shortcuts") << "the last page";
        // A widget on a page that is not current does not count as visible to the dialog, so the
        // page is selected before its row is checked.
        tree.setCurrentItem(tree.topLevelItem(tree.topLevelItemCount() - 1));
        EXPECT_TRUE(widgetNamed<QWidget>(d, QStringLiteral("Shortcut_File_Open")).isVisibleTo(&d)) << "its table stays whole";
        d.reject();
    });
}

}
