#pragma once
// The shortcut editor: every command of the window in a table of self-explaining descriptions and one key
// combination each, with a search, a clear button, the factory shortcuts and a check that refuses a new shortcut
// another command already holds. It runs as its own dialog ("Settings_Shortcuts") and as the last page of the
// preferences, which takes its button box away and reads the same result.
#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QTableWidget;

namespace tesk::dialogs {

class ModalRunner;

// Takes one key combination; a digit on the numeric keypad stays apart from the same digit on the main keyboard.
class DistinctKeypadShortcutEdit : public QKeySequenceEdit {
public:
    using QKeySequenceEdit::QKeySequenceEdit;
    ~DistinctKeypadShortcutEdit() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class Shortcuts : public QDialog {
public:
    // The actions are not owned; their shortcuts change only when the caller applies `shortcuts`.
    Shortcuts(const QHash<QString, QAction*>& actions, QWidget* parent);
    ~Shortcuts() override;

    // The name a command is listed under, also its sort key.
    static QString shortcutDescription(const QAction* action);

    // Fills `shortcuts` with every row's sequence; false, with the reason in the error label, when a changed
    // shortcut is already another row's.
    bool collectShortcuts();
    // Puts the factory shortcuts ("DefaultShortcut") into the editors, only into the shown rows with visibleOnly.
    void restoreDefaults(bool visibleOnly);
    // Shows the rows whose description or command id holds the text, ignoring case.
    void filter(const QString& text);
    // Closes only when collectShortcuts passes.
    void accept() override;

    // Row i of the table belongs to actions[i]: sorted by description.
    QList<QAction*> actions;
    // Command id to sequence, one entry per row; empty until collectShortcuts succeeds.
    QHash<QString, QKeySequence> shortcuts;
    // Called after "Restore defaults" changed editors with their signals blocked.
    std::function<void()> changed;

private:
    QTableWidget* table = nullptr;
    QLabel* error = nullptr;
};

// Gives each action the sequence its command id has in the map; other actions keep theirs.
void applyShortcuts(const QHash<QString, QAction*>& actions, const QHash<QString, QKeySequence>& shortcuts);

// Writes "Shortcuts/" + command id for every entry (portable text, an empty text for none) into the settings file
// and reads the store's status back: false when the file could not be written.
bool saveShortcuts(const QString& settingsPath, const QHash<QString, QKeySequence>& shortcuts);

// The sentence a failed write of the settings file shows.
QString couldNotSavePreferencesText(const QString& settingsPath);

// "Settings_Shortcuts": the dialog over the window's actions; once accepted, every action takes its row's
// sequence and every one is stored. False when cancelled; throws couldNotSavePreferencesText when storing failed
// (the actions keep their new shortcuts for this session).
bool editShortcuts(const ModalRunner& runner, const QHash<QString, QAction*>& actions, QWidget* parent,
                   const QString& settingsPath);

}
