#pragma once
// What every export shares: the folder its file dialog opens in, the file name it proposes, and the save dialog.
#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::exportFiles {

// "Files/ExportFolder", else the last folder.
QString exportFolder(const QString& settingsPath, const QString& lastFolder);

// Stores the chosen file's absolute folder as "Files/ExportFolder".
void rememberExportFolder(const QString& settingsPath, const QString& file);

// The folder an export's file dialog starts in: beside the score for the first export of a score that has a file
// (`exportedScorePath` is the score whose export was chosen last, empty when none), else the export folder.
QString startFolder(const QString& exportFolder, const QString& scorePath, const QString& exportedScorePath);

// The export folder joined with the score's name and the suffix: the current file's name without its last
// suffix, else the title; "Untitled" when that is blank; characters no file name may hold become "_".
QString defaultExportPath(const QString& folder, const QString& currentPath, const std::string& title,
                          const QString& suffix);

// A save dialog named "ExportSaveDialog" proposing the path, run through the runner. The first chosen file, its
// folder remembered as the export folder; an empty text when cancelled. Without confirmOverwrite the dialog does
// not ask about the chosen name, for exports that write other files than the one named.
QString chooseExportFile(const dialogs::ModalRunner& runner, QWidget* parent, const QString& settingsPath,
                         const QString& proposedPath, const QString& caption, const QString& suffix,
                         const QString& filter, bool confirmOverwrite = true);

// The question an export asks before it writes over files: which of `targets` exist already, by name, in which
// folder; empty when none does and nothing needs asking.
QString replaceQuestion(const QStringList& targets);

}
