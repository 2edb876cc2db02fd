#include "export/staged_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "export/output_file.h"

namespace tesk {

namespace {

const QString stagingMark = QStringLiteral(".tesk-export-");
const QString newPrefix = QStringLiteral("new-");
const QString olderPrefix = QStringLiteral("old-");

// rename() replaces a file of the new name without opening it and never crosses a file system: the staging folder
// sits beside the targets for that reason.
bool moveFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The machine's name as it stands in a folder name: letters, digits, dots and underscores.
QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._]")), QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("host") : host;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool stale(const QFileInfo& folder)
{
    static const QRegularExpression ours(QStringLiteral("^\\.tesk-export-([^-]+)-(\\d+)-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = ours.match(folder.fileName());
    if (!match.hasMatch())
        return false;
    if (match.captured(1) == hostPart()) {
        const qint64 pid = match.captured(2).toLongLong();
        return pid != QCoreApplication::applicationPid() && !processRuns(pid);
    }
    // Another machine's process cannot be asked; a folder nobody has written to for a day is not in use.
    return folder.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 60 * 60;
}

}

QString stagingPrefix()
{
    return stagingMark + hostPart() + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid())
           + QLatin1Char('-');
}

void removeStaleStaging(const QString& folder)
{
    const QDir place(folder);
    for (const QFileInfo& entry :
         place.entryInfoList({stagingMark + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() || !stale(entry))
            continue;
        const QDir staging(entry.absoluteFilePath());
        for (const QFileInfo& file : staging.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString name = file.fileName();
            // An older file moved aside when the export was killed goes back where no new file took its place.
            if (name.startsWith(olderPrefix) && !file.isSymLink()) {
                const QString target = place.filePath(name.mid(olderPrefix.size()));
                if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink() && moveFile(file.absoluteFilePath(), target))
                    continue;
            }
            QFile::remove(file.absoluteFilePath());
        }
        place.rmdir(entry.fileName());
    }
}

StagedFiles::StagedFiles(const QString& folder, const QString& what, const QString& shownPath)
    : what_(what)
    , folder_(folder + QLatin1Char('/') + stagingPrefix() + QStringLiteral("XXXXXX"))
{
    if (!folder_.isValid())
        outputFile::fail(what_, shownPath, folder_.errorString());
}

void StagedFiles::add(const QString& target, const QByteArray& bytes)
{
    Entry entry{target, folder_.filePath(newPrefix + QFileInfo(target).fileName()), QString()};
    outputFile::replace(entry.staged, bytes, what_, target);
    entries_.push_back(std::move(entry));
}

void StagedFiles::commit()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        const QString older = folder_.filePath(olderPrefix + QFileInfo(entry.target).fileName());
        if (QFileInfo(entry.target).isFile() && moveFile(entry.target, older))
            entry.older = older;
        if (moveFile(entry.staged, entry.target))
            continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        // Back to how the folder was: the new files out, the older ones in again.
        for (std::size_t j = 0; j <= i; ++j) {
            const Entry& moved = entries_[j];
            if (j < i)
                QFile::remove(moved.target);
            if (!moved.older.isEmpty())
                moveFile(moved.older, moved.target);
        }
        outputFile::fail(what_, entry.target, reason);
    }
}

}
