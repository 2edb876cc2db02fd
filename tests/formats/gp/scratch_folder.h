#pragma once
// A temporary folder for the save tests, with the few file operations they need: files, links and FIFOs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp::testing {

class ScratchFolder : public ::testing::Test {
public:
    QString path(const QString& name) const { return folder.filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Every entry of the folder, links, FIFOs and hidden temporary files included.
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    void link(const QString& target, const QString& name) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(name)).constData()), 0);
    }

    void fifo(const QString& name) const { ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0); }

    // A regular file itself, not a link to one.
    bool isRegular(const QString& name) const
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path(name)).constData(), &info) == 0 && S_ISREG(info.st_mode);
    }

    QTemporaryDir folder;
};

}
