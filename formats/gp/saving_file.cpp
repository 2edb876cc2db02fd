#include "formats/gp/saving_file.h"

#include "formats/gp/read_score.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {

namespace {

const QString savingMark = QStringLiteral(".saving-");

QString randomSuffix()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return suffix;
}

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

constexpr qsizetype longestName = 255;

}

QString siblingName(const QString& fileName, const QString& suffix)
{
    QString stem = fileName;
    while (!stem.isEmpty() && nativeName(stem + suffix).size() > longestName)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + suffix;
}

QString siblingPath(const QString& path, const QString& suffix)
{
    const QFileInfo file(path);
    return QDir(file.absolutePath()).filePath(siblingName(file.fileName(), suffix));
}

SavingFile::SavingFile(const QString& finalPath, std::optional<unsigned> permissions)
    : final_(finalPath)
{
    // Until it has the permissions of the file it replaces, nobody else may read what is being written.
    const mode_t created = permissions ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        path_ = siblingPath(finalPath, savingMark + randomSuffix());
        fd_ = ::open(nativeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        error_ = errno;
        path_.clear();
        return;
    }
    if (permissions && ::fchmod(fd_, mode_t(*permissions)) != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlink(nativeName(path_).constData());
        path_.clear();
    }
}

SavingFile::~SavingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (removeAtEnd_ && !path_.isEmpty())
        ::unlink(nativeName(path_).constData());
}

bool SavingFile::writeAndSync(const QByteArray& bytes)
{
    if (fd_ < 0)
        return false;
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step = ::write(fd_, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            error_ = step < 0 ? errno : EIO;
            return false;
        }
        written += step;
    }
    // A network folder may report a full disk only when the data reaches it, at the sync or the close.
    const bool synced = ::fsync(fd_) == 0;
    error_ = synced ? 0 : errno;
    const bool closed = ::close(fd_) == 0;
    if (synced && !closed)
        error_ = errno;
    fd_ = -1;
    return synced && closed;
}

bool SavingFile::putInPlace()
{
    if (path_.isEmpty() || fd_ >= 0)
        return false;
    if (std::rename(nativeName(path_).constData(), nativeName(final_).constData()) != 0) {
        error_ = errno;
        return false;
    }
    path_.clear();
    // The new name is on the disk once the folder is; where a folder cannot be synced the rename still stands.
    const int folder = ::open(nativeName(QFileInfo(final_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::optional<unsigned> permissionsOf(const QString& path)
{
    struct stat info {};
    if (::stat(nativeName(path).constData(), &info) != 0)
        return std::nullopt;
    return unsigned(info.st_mode & 0777);
}

namespace {

bool isRegularFile(const QString& path)
{
    struct stat info {};
    return ::lstat(nativeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The bytes of a score-sized regular file; nothing when it cannot be read.
std::optional<QByteArray> contentOf(const QString& path)
{
    try {
        return readScoreBytes(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}

void clearLeftovers(const QString& path)
{
    const QFileInfo score(path);
    const QDir folder = score.absoluteDir();
    // The names SavingFile gives, without their six random characters. Where a long name is cut short so far that
    // the two are alike, a file is taken for a copy meant for the ".bak", which is only cleared when redundant.
    const auto stem = [](const QString& fileName) {
        return siblingName(fileName, savingMark + QStringLiteral("XXXXXX")).chopped(6);
    };
    const QRegularExpression ours(QStringLiteral("^(?:(%1)|%2)[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(stem(score.fileName() + QStringLiteral(".bak"))),
                                           QRegularExpression::escape(stem(score.fileName()))));
    std::optional<std::optional<QByteArray>> scoreContent;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        const QString leftover = folder.filePath(name);
        if (!match.hasMatch() || !isRegularFile(leftover))
            continue;
        if (match.hasCaptured(1)) {
            if (!scoreContent)
                scoreContent = contentOf(path);
            const std::optional<QByteArray> copy = contentOf(leftover);
            if (!*scoreContent || !copy || *copy != **scoreContent)
                continue;
        }
        ::unlink(nativeName(leftover).constData());
    }
}

}
