/*
 * Decides where an export's save dialog opens and which name it proposes, runs that dialog, and
 * words the question about files that would be replaced. The settings file at settingsPath carries
 * the export folder from one export to the next: a confirmed choice writes it, and later exports
 * read it back. Apart from that file the functions keep no state, so the caller has to remember
 * which score was exported last and pass it in.
 */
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
    // The fallback depends on whether the key exists, not on its value, so a stored empty folder
    // is returned as it is.
    return settings.contains(exportFolderKey) ? settings.value(exportFolderKey).toString() : lastFolder;
}

void rememberExportFolder(const QString& settingsPath, const QString& file)
{
    QSettings(settingsPath, QSettings::IniFormat).setValue(exportFolderKey, QFileInfo(file).absolutePath());
}

QString startFolder(const QString& exportFolder, const QString& scorePath, const QString& exportedScorePath)
{
    // For "/a/x.gp5" with nothing exported yet this gives "/a"; once that path is also the
    // exported one, the export folder is used. A score without a file goes straight to the export
    // folder.
    if (!scorePath.isEmpty() && scorePath != exportedScorePath)
        return QFileInfo(scorePath).absolutePath();
    return exportFolder;
}

QString defaultExportPath(const QString& folder, const QString& currentPath, const std::string& title,
                          const QString& suffix)
{
    // Only the last suffix is dropped, so "song.v2.gp5" exported as "mid" becomes "song.v2.mid".
    QString base = currentPath.isEmpty() ? QString::fromStdString(title) : QFileInfo(currentPath).completeBaseName();
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Untitled");
    // Applied to the base name alone, before it is joined, so a slash in a title cannot turn into
    // a folder: "Intro: A/B" becomes "Intro_ A_B".
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        base.replace(c, QLatin1Char('_'));
    return QDir(folder).filePath(base + QLatin1Char('.') + suffix);
}

QString chooseExportFile(const dialogs::ModalRunner& runner, QWidget* parent, const QString& settingsPath,
                         const QString& proposedPath, const QString& caption, const QString& suffix,
                         const QString& filter, bool confirmOverwrite)
{
    QFileDialog dialog(parent, caption, QFileInfo(proposedPath).absolutePath(), filter);
    dialog.setObjectName(QStringLiteral("ExportSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(proposedPath);
    // Cancelling returns before the folder is remembered, so the stored export folder stays
    // unchanged.
    if (runner.run(dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    rememberExportFolder(settingsPath, files.first());
    return files.first();
}

QString replaceQuestion(const QStringList& targets)
{
    QStringList names;
    QString folder;
    for (const QString& target : targets) {
        const QFileInfo file(target);
        // exists() follows links and is false for a link whose target is gone, so the link itself
        // is tested as well.
        if (!file.exists() && !file.isSymLink())
            continue;
        names << file.fileName();
        // The question has room for one folder, that of the last target found, so the targets are
        // expected to share a folder.
        folder = QDir::toNativeSeparators(file.absolutePath());
    }
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return QStringLiteral("\"%1\" already exists in \"%2\". Do you want to replace it?").arg(names.front(), folder);
    // A long run of pages is named by its ends.
    const QString listed = names.size() <= 4
                               ? QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", "))
                                     + QStringLiteral(" and ") + names.back()
                               : names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" \u2026 ") + names.back();
    // Four names read "a, b, c and d", five read "a, b … e". All places are filled by one arg
    // call, so a "%1" inside a file name is not taken for a place.
    return QStringLiteral("%1 files already exist in \"%2\": %3. Do you want to replace them?")
        .arg(QString::number(names.size()), folder, listed);
}

}
