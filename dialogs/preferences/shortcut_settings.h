#pragma once
// The user's keyboard shortcuts in the settings file: "Shortcuts/" + command id = the keys in portable text.
#include <QKeySequence>
#include <QString>

#include <map>

namespace tesk::shortcutSettings {

// Writes one key per command, an empty text for no shortcut; true when the settings file reports no error.
bool save(const QString& settingsPath, const std::map<QString, QKeySequence>& shortcuts);

}
