// Loading a score file under the size cap and decoding it by its first bytes.
#include "formats/gp/read_score.h"

#include "formats/gp/codec_stream.h"
#include "formats/gp/modern_import.h"
#include "formats/gp/song_codec.h"
#include "model/reading_budget.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {
namespace {

constexpr qint64 readChunk = 1 << 20;

[[noreturn]] void tooLarge()
{
    throw std::runtime_error("Score exceeds 128 MB limit");
}

[[noreturn]] void cannotOpen(const QString& reason)
{
    throw std::runtime_error("Could not open score: " + reason.toStdString());
}

bool startsWith(const QByteArray& bytes, const char* prefix)
{
    return bytes.startsWith(QByteArrayView(prefix));
}

// Opens without blocking (a FIFO would otherwise wait for a writer) and refuses anything but a
// regular file, judged on the opened descriptor so the path cannot change in between.
int openRegularFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        cannotOpen(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        cannotOpen(QStringLiteral("not a regular file"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}

QByteArray readScoreBytes(const QString& path)
{
    const int fd = openRegularFile(path);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        const QString reason = file.errorString();
        ::close(fd);
        cannotOpen(reason);
    }
    if (file.size() > maxScoreBytes)
        tooLarge();

    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(file.size(), maxScoreBytes) + 1));
    while (true) {
        const qint64 wanted = std::min<qint64>(readChunk, maxScoreBytes + 1 - bytes.size());
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(wanted));
        const qint64 got = file.read(bytes.data() + before, wanted);
        if (got < 0 || file.error() != QFileDevice::NoError)
            throw std::runtime_error("Could not read complete score");
        bytes.resize(before + qsizetype(got));
        if (bytes.size() > maxScoreBytes)
            tooLarge();
        if (got == 0)
            break;
    }
    return bytes;
}

Json decode(const QByteArray& bytes)
{
    if (bytes.size() > maxScoreBytes)
        tooLarge();
    const ReadingBudget budget(bytes.size());
    if (startsWith(bytes, "PK") || startsWith(bytes, "BCFS") || startsWith(bytes, "BCFZ"))
        return decodeModern(bytes);
    CodecStream stream;
    stream.bytes = bytes;
    return transferSong(stream, codecTemplate("Song"));
}

Json readFile(const QString& path)
{
    return decode(readScoreBytes(path));
}

}
