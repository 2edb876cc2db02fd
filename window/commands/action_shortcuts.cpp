/*
 * Carries the user's keys between QSettings and the window's actions. fixStoredShortcuts edits
 * only the stored texts and restoreShortcuts reads them afterwards, so the settings are the one
 * state they share. The repair has to run before the restore, or the actions get the unrepaired
 * keys.
 */
#include "window/commands/action_shortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QSettings>

namespace tesk::ui {

void fixStoredShortcuts(QSettings& settings)
{
    // Ctrl+D once belonged to Bar_Delete by mistake: dropping the key brings its built-in shortcut back.
    const QString barDelete = QStringLiteral("Shortcuts/Bar_Delete");
    if (settings.contains(barDelete)
        && QKeySequence(settings.value(barDelete).toString(), QKeySequence::PortableText)
               == QKeySequence(QStringLiteral("Ctrl+D"), QKeySequence::NativeText))
        settings.remove(barDelete);

    // Ctrl+M on moving a note between voices clashed with other commands: that command keeps no shortcut.
    const QString moveNote = QStringLiteral("Shortcuts/Voice_MoveNoteToActive");
    // An empty text is written here instead of removing the entry, because restoreShortcuts skips
    // a missing key and the action would then keep its built-in shortcut.
    if (settings.contains(moveNote)
        && QKeySequence(settings.value(moveNote).toString(), QKeySequence::NativeText)
               == QKeySequence(QStringLiteral("Ctrl+M"), QKeySequence::NativeText))
        settings.setValue(moveNote, QString());

    const QString oldTranspose = QStringLiteral("Shortcuts/Tools_TransposeBars");
    const QString transpose = QStringLiteral("Shortcuts/Tools_Transpose");
    if (settings.contains(oldTranspose)) {
        // A shortcut already stored under the new name wins. Otherwise the old text moves over, so
        // "Ctrl+Shift+T" is kept as it is, while an empty old text becomes Ctrl+T; the old entry
        // goes either way.
        if (settings.value(transpose).toString().isEmpty()) {
            const QString value = settings.value(oldTranspose).toString();
            settings.setValue(transpose, value.isEmpty() ? QStringLiteral("Ctrl+T") : value);
        }
        settings.remove(oldTranspose);
    }
}

void restoreShortcuts(const QHash<QString, QAction*>& actions, QSettings& settings)
{
    for (QAction* action : actions) {
        const QString key = QStringLiteral("Shortcuts/") + action->objectName();
        if (settings.contains(key))
            action->setShortcut(QKeySequence(settings.value(key).toString(), QKeySequence::PortableText));
    }
}

}
