// The Shortcuts page of the preferences dialog: the shortcut editor embedded as its last page, its check before
// every apply and its factory shortcuts with the reset buttons.
#include "dialogs/preferences/preferences_dialog.h"

#include <QDialogButtonBox>
#include <QKeySequenceEdit>

#include "dialogs/shortcuts/shortcuts_dialog.h"

void PreferencesDialog::addShortcuts(const QHash<QString, QAction*>& actions)
{
    shortcutsPage = new tesk::dialogs::Shortcuts(actions, this);
    shortcutsPage->setWindowFlags(Qt::Widget);
    // OK and Cancel of the preferences serve the page.
    if (auto* buttons = shortcutsPage->findChild<QDialogButtonBox*>())
        delete buttons;
    registerPage(QStringLiteral("Shortcuts"), shortcutsPage, false);
    shortcutsPage->changed = [this] {
        if (changedCallback)
            changedCallback();
    };
    for (QKeySequenceEdit* edit : shortcutsPage->findChildren<QKeySequenceEdit*>())
        connect(edit, &QKeySequenceEdit::keySequenceChanged, this, [this] {
            if (changedCallback)
                changedCallback();
        });
}

bool PreferencesDialog::shortcutsCollected()
{
    return shortcutsPage == nullptr || shortcutsPage->collectShortcuts();
}

void PreferencesDialog::restoreShortcutDefaults(bool allRows)
{
    if (shortcutsPage == nullptr)
        return;
    if (allRows)
        shortcutsPage->restoreDefaults(false);
    else if (shortcutsPage->isVisibleTo(this))
        shortcutsPage->restoreDefaults(true);
}

std::map<QString, QKeySequence> PreferencesDialog::editedShortcuts() const
{
    std::map<QString, QKeySequence> edited;
    if (shortcutsPage != nullptr)
        for (auto it = shortcutsPage->shortcuts.cbegin(); it != shortcutsPage->shortcuts.cend(); ++it)
            edited.emplace(it.key(), it.value());
    return edited;
}
