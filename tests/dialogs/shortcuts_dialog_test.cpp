// The shortcut editor: descriptions, sorting, the search, the conflict check, the factory shortcuts under a search,
// keypad digits apart from the main ones, and acceptance as its own dialog and as an embedded page, stored in the
// settings file and checked there.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

#include "common/modal_script.h"
#include "dialogs/modal_runner.h"
#include "dialogs/shortcuts/shortcuts_dialog.h"

namespace {

using tesk::dialogs::DistinctKeypadShortcutEdit;
using tesk::dialogs::Shortcuts;
using tesk::testing::widgetNamed;

// Actions as the window builds them: object name = command id, the factory shortcut in "DefaultShortcut".
struct ShortcutActions {
    // Parent of the actions: they are deleted with it, so the pointers in table are good only
    // while this object lives. Tests declare it before the dialog, which is therefore destroyed
    // first.
    QObject owner;
    // Keyed by command id. A hash gives no dependable order, so the row order the tests expect has
    // to come from the dialog's own sorting.
    QHash<QString, QAction*> table;

    // Sets the current shortcut and the factory shortcut to the same text, so a fresh dialog opens
    // on the defaults. Adding an id twice would replace the table entry, while the earlier action
    // stays alive under owner.
    QAction* add(const QString& id, const QString& text, const QString& shortcut = QString())
    {
        auto* action = new QAction(text, &owner);
        action->setObjectName(id);
        // Portable text is parsed the same way whatever the platform's native key names are.
        action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
        // Kept as plain text, which is empty for a command without a factory shortcut.
        action->setProperty("DefaultShortcut", shortcut);
        table.insert(id, action);
        return action;
    }

    ShortcutActions()
    {
        add("File_Open", "&Open...", "Ctrl+O");
        add("Bar_Next", "Next", "Right");
        add("Bar_First", "First", "Home");
        add("Bar_Insert", "Insert Measure", "Ins");  // found by its id alone
        add("Edit_Copy", "&Copy", "Ctrl+C");
        add("Toolbar_Edit", "Edit");
        add("Transport_Play", "Play", "Space");
    }
};

// Each row's editor carries the command id in its object name, for example Shortcut_File_Open, so
// tests need not know the row a command was sorted into.
DistinctKeypadShortcutEdit& shortcutEditor(Shortcuts& dialog, const QString& id)
{
    return widgetNamed<DistinctKeypadShortcutEdit>(dialog, QStringLiteral("Shortcut_") + id);
}

// Returns the first-column text of the rows that are not hidden, from top to bottom, so one
// comparison checks both the sorting and the search filter.
QStringList shownRows(Shortcuts& dialog)
{
    auto& table = widgetNamed<QTableWidget>(dialog, "ShortcutTable");
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row)
        if (!table.isRowHidden(row))
            rows << table.item(row, 0)->text();
    return rows;
}

// Delivers a press and a release straight to the widget, so the editor needs neither keyboard
// focus nor a visible window.
void typeKey(QWidget& editor, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent returns only after the event was handled and takes no ownership, which is why the
    // events can live on the stack.
    QCoreApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&editor, &release);
}

// Reads through a QSettings object of its own, using the path and the Shortcuts/ group the saving
// code is expected to write.
QString storedShortcut(const QString& settingsPath, const QString& id)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    // The marker separates a command that was never stored from one stored with an empty shortcut,
    // which reads back as "".
    return settings.value(QStringLiteral("Shortcuts/") + id, QStringLiteral("<missing>")).toString();
}

// Calls the static function on bare actions, without a dialog. Ids with a known form get a
// composed text, such as Track_GoTo3 giving "Go to Track 3". An unknown ending falls back to the
// action's text, as Fingering_Left7 gives "Seven", and when nothing is left of that text once its
// ampersand is removed, the id itself is shown.
TEST(ShortcutsDialog, DescribesEachCommandByItsRule)
{
    struct Case {
        const char* id;
        const char* text;
        const char* description;
    } const cases[] = {
        {"File_Open", "&Open...", "Open Score"},
        {"Transport_Play", "Play", "Play / Pause"},
        {"View_ResetToolbars", "Reset", "Reset Toolbar Positions"},
        {"File_Export_PDF", "PDF...", "Export Score as PDF"},
        {"Track_GoTo3", "Track 3", "Go to Track 3"},
        {"Track_GoToP", "Previous", "Previous Track (Selector)"},
        {"Track_GoToX", "Somewhere", "Somewhere"},
        {"Fingering_Right1", "i", "Right-hand Fingering: Index"},
        {"Fingering_Left0", "T", "Left-hand Fingering: Thumb"},
        {"Fingering_Left4", "4", "Left-hand Fingering: Little"},
        {"Fingering_Left7", "Seven", "Seven"},
        {"Rhythm_Tuplet_5", "5", "Tuplet: 5 notes"},
        {"NoteEffect_TremoloPicking_8", "&Eighth", "Tremolo Picking: Eighth"},
        {"Settings_InterfaceSize", "Interface Size", "Interface Size"},
        {"Settings_Interface20", "&20", "Toolbar Icon Size: 20"},
        {"Tempo_Coefficient", "Speed", "Speed"},
        {"Tempo_Coefficient50", "50%", "Playback Speed: 50%"},
        {"View_Toolbar_File", "&File", "Toggle File Toolbar"},
        {"Toolbar_Edit", "Edit", "Edit Toolbar"},
        {"ToolbarMenu_Edit", "Edit", "Edit Toolbar Menu"},
        {"Bar_Insert", "  &Insert Bar ", "Insert Bar"},
        {"Custom_Nameless", "", "Custom_Nameless"},
        {"Custom_Ampersand", "&", "Custom_Ampersand"},
    };
    for (const Case& c : cases) {
        // Adds the id to any failure message, since the cases share one expectation.
        SCOPED_TRACE(c.id);
        QAction action(QString::fromUtf8(c.text));
        action.setObjectName(QLatin1String(c.id));
        EXPECT_EQ(Shortcuts::shortcutDescription(&action).toStdString(), c.description);
    }
}

// The order is that of the descriptions, not of the ids: Bar_First is shown as "Go to First Bar"
// and so comes after Edit_Copy's "Copy".
TEST(ShortcutsDialog, ListsEveryCommandSortedWithItsIdAndShortcut)
{
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    EXPECT_EQ(dialog.objectName(), "ShortcutsDialog");
    EXPECT_EQ(dialog.windowTitle(), "Shortcuts Configuration");
    EXPECT_EQ(shownRows(dialog), QStringList({"Copy", "Edit Toolbar", "Go to First Bar", "Insert Measure", "Next Bar",
                                              "Open Score", "Play / Pause"}));
    auto& table = widgetNamed<QTableWidget>(dialog, "ShortcutTable");
    // Must hold before the loop, which uses table rows as indices into dialog.actions; at() with a
    // row past the list would be out of range.
    ASSERT_EQ(dialog.actions.size(), table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        // The action list has to be in the same order as the table rows, since a row is matched to
        // its action by index alone.
        const QAction* action = dialog.actions.at(row);
        EXPECT_EQ(table.item(row, 0)->data(Qt::ToolTipRole).toString(), action->objectName());
        EXPECT_EQ(shortcutEditor(dialog, action->objectName()).keySequence(), action->shortcut());
    }
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "Command");
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Shortcut");
    EXPECT_EQ(widgetNamed<QLineEdit>(dialog, "ShortcutSearch").placeholderText(), "Find a command");
}

// Matching ignores case and looks at both texts: "bar" finds "Edit Toolbar" by its description,
// but "Insert Measure" only through its id Bar_Insert.
TEST(ShortcutsDialog, SearchKeepsRowsWhoseDescriptionOrIdHoldsTheText)
{
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    struct Case {
        const char* text;
        QStringList shown;
    } const cases[] = {
        {"bar", {"Edit Toolbar", "Go to First Bar", "Insert Measure", "Next Bar"}},
        {"BAR_IN", {"Insert Measure"}},
        {"open", {"Open Score"}},
        {"nothing like it", {}},
        {"", {"Copy", "Edit Toolbar", "Go to First Bar", "Insert Measure", "Next Bar", "Open Score", "Play / Pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One dialog serves the whole list, so a search must also bring back rows the previous one
        // hid; the empty text at the end has to show all seven again.
        widgetNamed<QLineEdit>(dialog, "ShortcutSearch").setText(QLatin1String(c.text));
        EXPECT_EQ(shownRows(dialog), c.shown);
    }
}

// Only one side of a clash has to give way. Here the command that held the key first is cleared,
// and the newly edited one keeps it.
TEST(ShortcutsDialog, ANewShortcutAnotherCommandHoldsIsRefusedUntilOneIsCleared)
{
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    // Shown so that isVisible() can tell a refused accept, which leaves the dialog open, from a
    // successful one.
    dialog.show();
    // The Right key belongs to Bar_Next from the start, so this edit creates the clash.
    shortcutEditor(dialog, "Edit_Copy").setKeySequence(QKeySequence(Qt::Key_Right));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
    EXPECT_EQ(widgetNamed<QLabel>(dialog, "ShortcutError").text(),
              "That shortcut is also assigned to Next Bar. Clear or change one assignment.");

    shortcutEditor(dialog, "Bar_Next").clear();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The message of the earlier refusal has to be gone once the check passes.
    EXPECT_EQ(widgetNamed<QLabel>(dialog, "ShortcutError").text(), "");
    // Commands without a shortcut are in the result as well. The size matters because value()
    // would return an empty sequence for a missing id too, so the last check alone could not show
    // that Bar_Next is present.
    EXPECT_EQ(dialog.shortcuts.size(), actions.table.size());
    EXPECT_EQ(dialog.shortcuts.value("Edit_Copy"), QKeySequence(Qt::Key_Right));
    EXPECT_TRUE(dialog.shortcuts.value("Bar_Next").isEmpty());
}

TEST(ShortcutsDialog, CommandsSharingAShortcutFromTheStartPass)
{
    ShortcutActions actions;
    // The same keys as Edit_Copy, present before the dialog opens. Neither editor is touched, so
    // the pair is let through, unlike a clash made by an edit in the dialog.
    actions.add("Edit_Again", "Again", "Ctrl+C");
    Shortcuts dialog(actions.table, nullptr);
    EXPECT_TRUE(dialog.collectShortcuts());
    EXPECT_EQ(dialog.shortcuts.value("Edit_Again"), dialog.shortcuts.value("Edit_Copy"));
}

TEST(ShortcutsDialog, RestoreDefaultsReachesOnlyTheRowsTheSearchShows)
{
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    // Counts calls of the callback over the whole test: one is expected for the two edits by code
    // and the restore together, and a second after the full restore.
    int changes = 0;
    dialog.changed = [&changes] { ++changes; };
    shortcutEditor(dialog, "File_Open").setKeySequence(QKeySequence(QStringLiteral("F9")));
    shortcutEditor(dialog, "Bar_Next").setKeySequence(QKeySequence(QStringLiteral("F10")));
    // Leaves only "Open Score" visible, so the button may reset File_Open but not the hidden
    // Bar_Next.
    widgetNamed<QLineEdit>(dialog, "ShortcutSearch").setText("open");
    widgetNamed<QPushButton>(dialog, "ShortcutRestoreDefaults").click();
    EXPECT_EQ(shortcutEditor(dialog, "File_Open").keySequence(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(shortcutEditor(dialog, "Bar_Next").keySequence(), QKeySequence(QStringLiteral("F10")));
    EXPECT_EQ(changes, 1);

    // With false the search no longer limits the restore: "open" is still in the search box, yet
    // the hidden Bar_Next returns to its default.
    dialog.restoreDefaults(false);
    EXPECT_EQ(shortcutEditor(dialog, "Bar_Next").keySequence(), QKeySequence(Qt::Key_Right));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(actions.table.value("Bar_Next")->shortcut(), QKeySequence(Qt::Key_Right)) << "actions untouched";
}

TEST(ShortcutsDialog, ClearSelectedShortcutEmptiesTheEditorLastFocused)
{
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    auto& clear = widgetNamed<QPushButton>(dialog, "ShortcutClear");
    auto& table = widgetNamed<QTableWidget>(dialog, "ShortcutTable");
    // Removes the current cell, so the button has nothing to act on and must leave the shortcuts
    // as they are.
    table.setCurrentCell(-1, -1);
    clear.click();
    // Copies the editors' contents into dialog.shortcuts; without this call the map would not
    // reflect them.
    EXPECT_TRUE(dialog.collectShortcuts());
    EXPECT_EQ(dialog.shortcuts.value("File_Open"), QKeySequence(QStringLiteral("Ctrl+O"))) << "no current row";

    // The dialog is not shown, so no real focus change happens; the event is sent by hand to mark
    // File_Open as the editor last used.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&shortcutEditor(dialog, "File_Open"), &focus);
    clear.click();
    EXPECT_TRUE(shortcutEditor(dialog, "File_Open").keySequence().isEmpty());
    EXPECT_EQ(shortcutEditor(dialog, "Edit_Copy").keySequence(), QKeySequence(QStringLiteral("Ctrl+C")));
}

TEST(ShortcutsDialog, AKeypadDigitIsStoredApartFromTheMainKeyboardDigit)
{
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath("TeskRivare.ini");
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    // The two digits differ only in the keypad modifier. Were it dropped, both commands would hold
    // "1" and the conflict check would refuse them.
    typeKey(shortcutEditor(dialog, "Bar_First"), Qt::Key_1, Qt::KeypadModifier, "1");
    typeKey(shortcutEditor(dialog, "Bar_Next"), Qt::Key_1, Qt::NoModifier, "1");
    // The keypad flag has to survive next to another modifier, and is written as Ctrl+Num+2.
    typeKey(shortcutEditor(dialog, "Toolbar_Edit"), Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier, "2");
    ASSERT_TRUE(dialog.collectShortcuts()) << widgetNamed<QLabel>(dialog, "ShortcutError").text().toStdString();
    EXPECT_NE(dialog.shortcuts.value("Bar_First"), dialog.shortcuts.value("Bar_Next"));
    // The file holds text, so the difference must also survive the conversion to text, as "Num+1"
    // against "1".
    ASSERT_TRUE(tesk::dialogs::saveShortcuts(settingsPath, dialog.shortcuts));
    EXPECT_EQ(storedShortcut(settingsPath, "Bar_First"), "Num+1");
    EXPECT_EQ(storedShortcut(settingsPath, "Bar_Next"), "1");
    EXPECT_EQ(storedShortcut(settingsPath, "Toolbar_Edit"), "Ctrl+Num+2");
}

TEST(ShortcutsDialog, AnEditorTakesOneCombinationAndTheNextReplacesIt)
{
    ShortcutActions actions;
    Shortcuts dialog(actions.table, nullptr);
    DistinctKeypadShortcutEdit& editor = shortcutEditor(dialog, "Edit_Copy");
    // Collects what the editor signals, so the last entry shows what a listener was left with.
    QList<QKeySequence> reported;
    QObject::connect(&editor, &QKeySequenceEdit::keySequenceChanged,
                     [&reported](const QKeySequence& sequence) { reported << sequence; });
    // A modifier pressed alone is not yet a shortcut; the combination is complete only with the K
    // that follows.
    typeKey(editor, Qt::Key_Control, Qt::ControlModifier);
    typeKey(editor, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "K");
    EXPECT_EQ(editor.keySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    // A plain QKeySequenceEdit would append this as a second chord of the same sequence; here it
    // has to replace the first.
    typeKey(editor, Qt::Key_J, Qt::AltModifier, "j");
    EXPECT_EQ(editor.keySequence(), QKeySequence(QStringLiteral("Alt+J")));
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), QKeySequence(QStringLiteral("Alt+J"))) << "the page's live apply hears each one";
}

// The window's command: the script edits as a user would and presses OK; every action is stored.
TEST(ShortcutsDialog, AcceptanceSetsTheActionsAndStoresEveryCommand)
{
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath("TeskRivare.ini");
    ShortcutActions actions;
    tesk::dialogs::ModalRunner runner;
    // The script is handed the dialog in place of a user, so the test goes through editShortcuts
    // without waiting for input.
    runner.setScript([](QDialog& dialog) {
        // Casting to a reference throws if some other dialog was opened, instead of going on with
        // a null pointer.
        auto& shortcuts = dynamic_cast<Shortcuts&>(dialog);
        shortcutEditor(shortcuts, "File_Open").setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        shortcutEditor(shortcuts, "Edit_Copy").clear();
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(tesk::dialogs::editShortcuts(runner, actions.table, nullptr, settingsPath));
    EXPECT_EQ(actions.table.value("File_Open")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    EXPECT_TRUE(actions.table.value("Edit_Copy")->shortcut().isEmpty());
    EXPECT_EQ(actions.table.value("Bar_Next")->shortcut(), QKeySequence(Qt::Key_Right));
    // Unedited commands are stored too, so the file holds the full set and not just the
    // differences.
    for (const QString& id : actions.table.keys())
        EXPECT_NE(storedShortcut(settingsPath, id), "<missing>") << id.toStdString();
    EXPECT_EQ(storedShortcut(settingsPath, "File_Open"), "Ctrl+Shift+O");
    // A cleared shortcut is written as an empty value, which the reading helper keeps apart from a
    // missing one.
    EXPECT_EQ(storedShortcut(settingsPath, "Edit_Copy"), "");
    EXPECT_EQ(storedShortcut(settingsPath, "Transport_Play"), "Space");

    // The second round edits and then cancels: the call returns false, and both the action and the
    // file keep the earlier value.
    runner.setScript([](QDialog& dialog) {
        shortcutEditor(dynamic_cast<Shortcuts&>(dialog), "Bar_Next").clear();
        tesk::testing::press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(tesk::dialogs::editShortcuts(runner, actions.table, nullptr, settingsPath));
    EXPECT_EQ(actions.table.value("Bar_Next")->shortcut(), QKeySequence(Qt::Key_Right));
    EXPECT_EQ(storedShortcut(settingsPath, "Bar_Next"), "Right");
}

TEST(ShortcutsDialog, AStoreThatCannotBeWrittenIsReportedAfterTheActionsChanged)
{
    QTemporaryDir folder;
    // A settings file whose folder is a plain file cannot be written.
    QFile blocker(folder.filePath("blocker"));
    // An assertion, since without this file the path below would be an ordinary writable one and
    // the test would prove nothing.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString settingsPath = folder.filePath("blocker/TeskRivare.ini");
    ShortcutActions actions;
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& dialog) {
        shortcutEditor(dynamic_cast<Shortcuts&>(dialog), "File_Open").setKeySequence(QKeySequence(QStringLiteral("F2")));
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });
    // Caught by hand rather than with a throw macro, because the message has to name the settings
    // path.
    try {
        tesk::dialogs::editShortcuts(runner, actions.table, nullptr, settingsPath);
        // Reached only if nothing was thrown; FAIL returns from the test, so the last check is
        // then skipped.
        FAIL() << "no failure reported";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Could not save preferences to " + settingsPath.toStdString());
    }
    // The save function itself reports the failure by returning false; the exception comes from
    // editShortcuts.
    EXPECT_FALSE(tesk::dialogs::saveShortcuts(settingsPath, {{QStringLiteral("File_Open"), QKeySequence()}}));
}

// As the preferences embed it: a plain child page without its own button box, read by the same check.
TEST(ShortcutsDialog, EmbeddedPageChecksAndHandsBackTheSameResult)
{
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath("TeskRivare.ini");
    ShortcutActions actions;
    QDialog preferences;
    // Owned by the preferences dialog through its parent, so the test does not delete it.
    auto* page = new Shortcuts(actions.table, &preferences);
    // A QDialog is a window of its own even with a parent; this flag turns it into an ordinary
    // child. It has to come before show(), because changing window flags hides a widget.
    page->setWindowFlags(Qt::Widget);
    // Without OK and Cancel the embedding dialog decides when to accept, and the page has to work
    // without the box.
    delete page->findChild<QDialogButtonBox*>();
    preferences.show();
    // The page was never shown itself; it becomes visible with its parent because it is now a
    // plain child.
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->findChild<QDialogButtonBox*>(), nullptr);

    // File_Open already holds Ctrl+O, so the check must refuse without any accept() being
    // involved.
    shortcutEditor(*page, "Transport_Play").setKeySequence(QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_FALSE(page->collectShortcuts());
    EXPECT_EQ(widgetNamed<QLabel>(*page, "ShortcutError").text(),
              "That shortcut is also assigned to Open Score. Clear or change one assignment.");
    shortcutEditor(*page, "Transport_Play").setKeySequence(QKeySequence(QStringLiteral("Ctrl+P")));
    ASSERT_TRUE(page->collectShortcuts());
    // collectShortcuts only fills page->shortcuts. Setting the actions and writing the file are
    // separate steps left to the caller, who should take them only after the check passed.
    tesk::dialogs::applyShortcuts(actions.table, page->shortcuts);
    ASSERT_TRUE(tesk::dialogs::saveShortcuts(settingsPath, page->shortcuts));
    EXPECT_EQ(actions.table.value("Transport_Play")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(storedShortcut(settingsPath, "Transport_Play"), "Ctrl+P");
    EXPECT_EQ(storedShortcut(settingsPath, "Bar_First"), "Home");
}

}
