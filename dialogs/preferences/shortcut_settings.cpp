/*
 * Writes the shortcuts into an INI file through QSettings; stored ids that the map does not hold
 * keep their old entries.
 */
#include "dialogs/preferences/shortcut_settings.h"

#include <QSettings>

namespace tesk::shortcutSettings {

bool save(const QString& settingsPath, const std::map<QString, QKeySequence>& shortcuts)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    for (const auto& [id, keys] : shortcuts)
        settings.setValue(QStringLiteral("Shortcuts/") + id, keys.toString(QKeySequence::PortableText));
    // Writes now, so that the status read next covers it.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}
