/*
 * Keeps one folder path under a single key of an INI file, which both functions open afresh on
 * each call.
 */
#include "formats/midi/import_folder.h"

#include <QFileInfo>
#include <QSettings>

namespace tesk::midiImport {

namespace {
const QString importFolderKey = QStringLiteral("Files/ImportFolder");
}

QString importFolder(const QString& settingsPath, const QString& lastFolder)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    return settings.value(importFolderKey, lastFolder).toString();
}

void rememberImportFolder(const QString& settingsPath, const QString& filePath)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    // A relative path is made absolute against the current directory.
    settings.setValue(importFolderKey, QFileInfo(filePath).absolutePath());
}

}
