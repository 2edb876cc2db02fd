/*
 * Runs one modal file dialog for opening and for saving, and keeps one folder in the settings file
 * between runs. Both functions write the same key, so the next dialog starts where the last one
 * was left or where the last remembered path lies.
 */
#include "window/files/score_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace tesk::scoreFiles {

namespace {

const QString lastFolderKey = QStringLiteral("Files/LastFolder");

}

QString askScoreFile(QWidget* parent, const QString& settingsPath, bool save, const QString& suggested)
{
    const QString folder = QSettings(settingsPath, QSettings::IniFormat).value(lastFolderKey).toString();
    QFileDialog dialog(parent, save ? QStringLiteral("Save GP5 score") : QStringLiteral("Open score"), folder);
    if (save) {
        dialog.setNameFilter(QStringLiteral("Rivare Pro 5 (*.gp5)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Completes a name typed without a suffix: "Song" comes back as "Song.gp5".
        dialog.setDefaultSuffix(QStringLiteral("gp5"));
        if (!suggested.isEmpty())
            dialog.selectFile(suggested);
    } else {
        dialog.setNameFilter(QStringLiteral("Rivare Pro (*.gp *.gpx *.gp8 *.gp7 *.gp3 *.gp4 *.gp5)"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QSettings(settingsPath, QSettings::IniFormat).setValue(lastFolderKey, dialog.directory().absolutePath());
    const QStringList files = dialog.selectedFiles();
    return accepted && !files.isEmpty() ? files.first() : QString();
}

void rememberFolder(const QString& settingsPath, const QString& path)
{
    // isDir asks the file system, so a path that does not exist yet counts as a file: "/a/new.gp5"
    // stores "/a".
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QSettings(settingsPath, QSettings::IniFormat).setValue(lastFolderKey, folder);
}

}
