#include "window/files/export_files.h"

#include "dialogs/modal_runner.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace tesk::exportFiles {

namespace {

const QString exportFolderKey = QStringLiteral("Files/ExportFolder");

}

QString exportFolder(const QString& settingsPath, const QString& lastFolder)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    return settings.contains(exportFolderKey) ? settings.value(exportFolderKey).toString() : lastFolder;
}

void rememberExportFolder(const QString& settingsPath, const QString& file)
{
    QSettings(settingsPath, QSettings::IniFormat).setValue(exportFolderKey, QFileInfo(file).absolutePath());
}

QString defaultExportPath(const QString& folder, const QString& currentPath, const std::string& title,
                          const QString& suffix)
{
    QString base = currentPath.isEmpty() ? QString::fromStdString(title) : QFileInfo(currentPath).completeBaseName();
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Untitled");
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        base.replace(c, QLatin1Char('_'));
    return QDir(folder).filePath(base + QLatin1Char('.') + suffix);
}

QString chooseExportFile(const dialogs::ModalRunner& runner, QWidget* parent, const QString& settingsPath,
                         const QString& proposedPath, const QString& caption, const QString& suffix,
                         const QString& filter)
{
    QFileDialog dialog(parent, caption, QFileInfo(proposedPath).absolutePath(), filter);
    dialog.setObjectName(QStringLiteral("ExportSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(proposedPath);
    if (runner.run(dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    rememberExportFolder(settingsPath, files.first());
    return files.first();
}

}
