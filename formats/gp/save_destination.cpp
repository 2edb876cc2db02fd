#include "formats/gp/save_destination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

#include <sys/stat.h>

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

}
