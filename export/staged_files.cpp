#include "export/staged_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/output_file.h"

namespace tesk {

namespace {

// rename() replaces a file of the new name without opening it and never crosses a file system: the staging folder
// sits beside the targets for that reason.
bool moveFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}

StagedFiles::StagedFiles(const QString& folder, const QString& baseName, const QString& what, const QString& shownPath)
    : what_(what)
    , folder_(folder + QStringLiteral("/.") + baseName + QStringLiteral("-XXXXXX"))
{
    if (!folder_.isValid())
        outputFile::fail(what_, shownPath, folder_.errorString());
}

void StagedFiles::add(const QString& target, const QByteArray& bytes)
{
    Entry entry{target, folder_.filePath(QFileInfo(target).fileName()), QString()};
    outputFile::replace(entry.staged, bytes, what_, target);
    entries_.push_back(std::move(entry));
}

void StagedFiles::commit()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        const QString older = folder_.filePath(QStringLiteral("older-") + QString::number(i));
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
