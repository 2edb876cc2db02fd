// The Shortcuts page of the preferences dialog: the shortcut editor embedded as its last page.
#include "dialogs/preferences/preferences_dialog.h"

#include <QAction>

void PreferencesDialog::addShortcuts(const QHash<QString, QAction*>&)
{
    // TODO(shortcut editor): embed the editor once it is available.
}

bool PreferencesDialog::shortcutsCollected()
{
    return true;
}

void PreferencesDialog::restoreShortcutDefaults(bool)
{
}

std::map<QString, QKeySequence> PreferencesDialog::editedShortcuts() const
{
    return {};
}
