#pragma once
// The user's shortcuts over the built-in ones: old stored values that are repaired first, then every stored
// "Shortcuts/" + command id applied to its action.
#include <QHash>
#include <QString>

class QAction;
class QSettings;

namespace tesk::ui {

// Repairs stored shortcuts written by older versions.
void fixStoredShortcuts(QSettings& settings);

// Gives every action with a stored key that shortcut (an empty text clears it); "DefaultShortcut" stays.
void restoreShortcuts(const QHash<QString, QAction*>& actions, QSettings& settings);

}
