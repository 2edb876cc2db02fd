#pragma once
// What several benchmarks share: where the real-world scores are, and the process's peak memory.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/common/corpus_folder.h"

namespace tesk::bench {

using ::corpusFolder;

// The largest score file of the corpus, empty when there is none.
inline QString largestCorpusFile()
{
    QString largest;
    qint64 size = -1;
    QDirIterator it(corpusFolder(), {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.size() > size) {
            size = info.size();
            largest = info.absoluteFilePath();
        }
    }
    return largest;
}

// Peak resident memory since the last reset, from the kernel's high-water mark, else getrusage's.
inline double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Starts a new high-water mark, so the figure covers what is measured and not the set-up before it.
inline void resetPeakMemory()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, "5", 1);
        ::close(fd);
    }
}

}
