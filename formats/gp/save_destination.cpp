#include "formats/gp/save_destination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/gp/read_score.h"

namespace tesk::gp {

namespace {

// Links are followed even when they lead nowhere, so a link to a vanished file still names that file.
QString resolvedPath(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(target);
        if (!link.isSymLink())
            break;
        target = link.symLinkTarget();
    }
    const QFileInfo info(target);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

}

bool sameFile(const QString& path, const QString& otherPath)
{
    if (path.isEmpty() || otherPath.isEmpty())
        return false;
    // Two names of one existing file, hard links included, share their device and inode.
    struct stat info {};
    struct stat otherInfo {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0
        && ::stat(QFile::encodeName(otherPath).constData(), &otherInfo) == 0)
        return info.st_dev == otherInfo.st_dev && info.st_ino == otherInfo.st_ino;
    return resolvedPath(path) == resolvedPath(otherPath);
}

void writeAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeCommit)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Could not prepare GP5 save: " + file.errorString().toStdString());
    // From here every exit without commit() drops the temporary file in QSaveFile's destructor.
    if (!writeWhole(file, bytes)) {
        // The reason (a full disk, a quota) is what the user can act on.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error("Could not write complete GP5 score: " + reason);
    }
    if (beforeCommit) {
        try {
            beforeCommit();
        } catch (...) {
            file.cancelWriting();
            throw;
        }
    }
    if (!file.commit())
        throw std::runtime_error("Could not commit GP5 save: " + file.errorString().toStdString());
}

bool writeWhole(QIODevice& device, const QByteArray& bytes)
{
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 step = device.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

namespace {

[[noreturn]] void unreadableForBackup()
{
    throw std::runtime_error("Could not read existing score for backup.");
}

// The reason (a full disk, a quota) is what the user can act on.
[[noreturn]] void backupNotCreated(const QString& reason)
{
    throw std::runtime_error("Could not create automatic backup: " + reason.toStdString());
}

// The content of path when it is a regular file reached without a link; nothing otherwise. Opening
// does not block, so a FIFO in the file's place cannot hold the save.
std::optional<QByteArray> regularFileContent(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENXIO)
            return std::nullopt;
        unreadableForBackup();
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        unreadableForBackup();
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    if (info.st_size > maxScoreBytes) {
        ::close(fd);
        unreadableForBackup();
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + got > maxScoreBytes) {
            ::close(fd);
            unreadableForBackup();
        }
        if (got == 0)
            break;
        bytes.append(chunk, qsizetype(got));
    }
    ::close(fd);
    return bytes;
}

}

Backup::Backup(const QString& path)
    : target_(path + QStringLiteral(".bak"))
{
    const std::optional<QByteArray> bytes = regularFileContent(path);
    if (!bytes)
        return;
    QTemporaryFile copy(target_ + QStringLiteral(".XXXXXX"));
    if (!copy.open() || !writeWhole(copy, *bytes) || !copy.flush())
        backupNotCreated(copy.errorString());
    copy.setAutoRemove(false);
    copy_ = copy.fileName();
}

Backup::~Backup()
{
    if (!copy_.isEmpty())
        QFile::remove(copy_);
}

bool Backup::keep()
{
    if (copy_.isEmpty())
        return true;
    // rename() replaces whatever has the name, a link or a FIFO included, without opening it.
    const bool kept = std::rename(QFile::encodeName(copy_).constData(), QFile::encodeName(target_).constData()) == 0;
    copy_.clear();
    return kept;
}

}
