#pragma once
// The folder the MIDI import's file dialog opens in: the folder of the file chosen last time.
#include <QString>

namespace tesk::midiImport {

// "Files/ImportFolder" of the settings file, else the last folder.
QString importFolder(const QString& settingsPath, const QString& lastFolder);

// Stores the absolute folder of the chosen file as "Files/ImportFolder".
void rememberImportFolder(const QString& settingsPath, const QString& filePath);

}
