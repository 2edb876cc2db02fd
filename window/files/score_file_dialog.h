#pragma once
// The modal score file dialog shared by opening and saving; it remembers the folder it was left in.
#include <QString>

class QWidget;

namespace tesk::scoreFiles {

// Opening (save false) offers existing score files; saving offers ".gp5" targets with the suggestion selected.
// Starts in "Files/LastFolder" and stores the dialog's folder there when it closes, accepted or not. Returns
// the first selected file, or an empty text when cancelled.
QString askScoreFile(QWidget* parent, const QString& settingsPath, bool save, const QString& suggested);

// The folder stored as "Files/LastFolder": the path's own folder for a file, the path itself for a folder.
void rememberFolder(const QString& settingsPath, const QString& path);

}
