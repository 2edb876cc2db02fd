#include "formats/gp/save_destination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/gp/folder_refusal.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_lock.h"
#include "formats/gp/saving_file.h"

namespace tesk::gp {

namespace {

// Where a chain of links at path ends, followed even when it leads nowhere, so that a link to a vanished file still
// names that file.
QString linkEnd(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(target);
        if (!link.isSymLink())
            break;
        target = link.symLinkTarget();
    }
    return target;
}

QString resolvedPath(const QString& path)
{
    const QFileInfo info(linkEnd(path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

QString quoted(const QString& path)
{
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
}

[[noreturn]] void fail(const QString& sentence)
{
    throw std::runtime_error(sentence.toStdString());
}

// A rename needs only the folder's permission, so without this a save would replace a file that its owner made
// write-protected, or one that another user did not let this one change. The mode bits decide for the superuser
// too, whom the system lets write any file.
void refuseWriteProtected(const QString& target)
{
    const QByteArray native = QFile::encodeName(target);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return;
    QString why;
    if ((info.st_mode & 0222) == 0) {
        why = QStringLiteral("it is write-protected.");
    } else if (::access(native.constData(), W_OK) != 0) {
        const int error = errno;
        if (error != EACCES && error != EPERM)
            return;
        why = QStringLiteral("it is write-protected for you (%1).").arg(systemReason(error));
    } else {
        return;
    }
    throw DestinationRefusal(DestinationRefusal::Reason::WriteProtected,
                             QStringLiteral("Could not prepare GP5 save: Existing file %1 is not writable: %2")
                                 .arg(quoted(target), why)
                                 .toStdString());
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

void writeAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeCommit,
                     bool backUp, const SaveHooks& hooks)
{
    const QString target = linkEnd(path);
    if (QFileInfo(target).isDir())
        fail(QStringLiteral("Could not prepare GP5 save: %1 is a folder, not a score file.").arg(quoted(target)));
    refuseWriteProtected(target);
    const SaveLock lock(target, hooks.lockBusy);
    if (lock.held())
        clearLeftovers(target);
    SavingFile file(target, permissionsOf(target));
    if (!file.isOpen())
        fail(QStringLiteral("Could not prepare GP5 save: ") + folderRefusal(QFileInfo(target).absolutePath(), file.error()));
    // The reason (a full disk, a quota) is what the user can act on.
    if (!file.writeAndSync(bytes))
        fail(QStringLiteral("Could not write complete GP5 score to %1: %2").arg(quoted(target), systemReason(file.error())));
    // From here every exit before putInPlace() removes the temporary files.
    if (beforeCommit)
        beforeCommit();
    // Copied only now, when nothing but the rename is left to fail.
    std::optional<Backup> backup;
    if (backUp)
        backup.emplace(path);
    if (hooks.beforeReplace)
        hooks.beforeReplace();
    if (!file.putInPlace())
        fail(QStringLiteral("Could not commit GP5 save of %1: %2").arg(quoted(target), systemReason(file.error())));
    // The save is done; a copy that cannot be renamed into place stays beside the ".bak".
    if (backup)
        backup->keep();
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

[[noreturn]] void unreadableForBackup(const QString& path, const QString& reason)
{
    fail(QStringLiteral("Could not read existing score %1 for backup: %2").arg(quoted(path), reason));
}

// A regular file's bytes and permission bits.
struct RegularFile {
    QByteArray bytes;
    unsigned permissions = 0;
};

// The content of path when it is a regular file reached without a link; nothing otherwise. Opening
// does not block, so a FIFO in the file's place cannot hold the save.
std::optional<RegularFile> regularFileContent(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP || errno == ENXIO)
            return std::nullopt;
        unreadableForBackup(path, systemReason(errno));
    }
    const auto unreadable = [&](const QString& reason) {
        ::close(fd);
        unreadableForBackup(path, reason);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        unreadable(systemReason(errno));
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const QString tooLarge = QStringLiteral("it is larger than a score may be");
    if (info.st_size > maxScoreBytes)
        unreadable(tooLarge);
    RegularFile file{QByteArray(), unsigned(info.st_mode & 0777)};
    file.bytes.reserve(qsizetype(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            unreadable(systemReason(errno));
        if (file.bytes.size() + got > maxScoreBytes)
            unreadable(tooLarge);
        if (got == 0)
            break;
        file.bytes.append(chunk, qsizetype(got));
    }
    ::close(fd);
    return file;
}

}

Backup::Backup(const QString& path)
    : target_(path + QStringLiteral(".bak"))
{
    const std::optional<RegularFile> original = regularFileContent(path);
    if (!original)
        return;
    auto copy = std::make_unique<SavingFile>(target_, original->permissions);
    if (!copy->isOpen())
        fail(QStringLiteral("Could not create automatic backup: ")
             + folderRefusal(QFileInfo(target_).absolutePath(), copy->error()));
    // The reason (a full disk, a quota) is what the user can act on.
    if (!copy->writeAndSync(original->bytes))
        fail(QStringLiteral("Could not create automatic backup %1: %2").arg(quoted(target_), systemReason(copy->error())));
    copy_ = std::move(copy);
}

Backup::~Backup() = default;

bool Backup::keep()
{
    if (!copy_)
        return true;
    const bool kept = copy_->putInPlace();
    // The save has already replaced the file: a copy that cannot take its name is the only one left of what the
    // file held.
    if (!kept)
        copy_->keep();
    copy_.reset();
    return kept;
}

}
