// Loading a score file under the size cap and decoding it by its first bytes.
#include "formats/gp/read_score.h"

#include "formats/gp/codec_stream.h"
#include "formats/gp/modern_import.h"
#include "formats/gp/song_codec.h"
#include "model/measure.h"
#include "model/reading_budget.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {
namespace {

constexpr qint64 readChunk = 1 << 20;

[[noreturn]] void tooLarge()
{
    throw ScoreTooLarge();
}

[[noreturn]] void cannotOpen(const QString& reason)
{
    throw ScoreUnreadable("Could not open score: " + reason.toStdString(), reason);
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

// Compiles each bar of a song being read as it is kept. Any refusal stops it and drops what it compiled: the
// score is then compiled from the document as a whole, which meets the refusals in its own order.
class BarCompiler {
public:
    void see(int track, int bar, const Json& song, const Json& measure)
    {
        if (stopped_)
            return;
        try {
            if (bar == 0 && std::size_t(track) == bars_.tracks.size())
                startTrack(song, track);
            // The reader keeps bars bar by bar, each in track order; anything else is left to the whole walk.
            if (std::size_t(track) >= bars_.tracks.size() || bars_.tracks[std::size_t(track)].size() != std::size_t(bar)) {
                stop();
                return;
            }
            std::vector<Measure>& measures = bars_.tracks[std::size_t(track)];
            measures.push_back(compileMeasure(measure, *headers_, bars_.stringCounts[std::size_t(track)], headerCount_));
            countReadingBytes(recordBytes(measures.back()));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            stop();
        }
    }

    CompiledBars take() { return std::move(bars_); }

private:
    void startTrack(const Json& song, int track)
    {
        if (track == 0) {
            headers_ = &song.at("measureHeaders");
            headerCount_ = int(std::min<std::size_t>(headers_->size(), std::size_t(1) << 30));
        }
        const Json& strings = song.at("tracks").at(std::size_t(track)).at("strings");
        if (!strings.is_array() || strings.empty() || strings.size() > 16) {
            stop();
            return;
        }
        bars_.stringCounts.push_back(int(strings.size()));
        bars_.tracks.emplace_back();
        bars_.tracks.back().reserve(std::size_t(headerCount_));
    }

    void stop()
    {
        stopped_ = true;
        bars_ = CompiledBars();
    }

    // What a compiled bar takes beside the document, for the reading budget.
    static std::int64_t recordBytes(const Measure& measure)
    {
        std::int64_t bytes = std::int64_t(sizeof(Measure) + measure.beats.capacity() * sizeof(Beat));
        for (const Beat& beat : measure.beats)
            bytes += std::int64_t(beat.notes.capacity() * sizeof(Note));
        return bytes;
    }

    CompiledBars bars_;
    const Json* headers_ = nullptr;
    int headerCount_ = 0;
    bool stopped_ = false;
};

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
            throw ScoreUnreadable("Could not read complete score", file.errorString());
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

Json decodeCompilingBars(const QByteArray& bytes, CompiledBars& bars)
{
    bars = CompiledBars();
    if (bytes.size() > maxScoreBytes)
        tooLarge();
    if (startsWith(bytes, "PK") || startsWith(bytes, "BCFS") || startsWith(bytes, "BCFZ"))
        return decode(bytes);
    BarCompiler compiler;
    const ReadingBudget budget(bytes.size());
    CodecStream stream;
    stream.bytes = bytes;
    Json document = readSongSeeingBars(stream, [&compiler](int track, int bar, const Json& song, const Json& measure) {
        compiler.see(track, bar, song, measure);
    });
    bars = compiler.take();
    return document;
}

Score decodeScore(const QByteArray& bytes)
{
    CompiledBars bars;
    Json document = decodeCompilingBars(bytes, bars);
    return Score(std::move(document), std::move(bars));
}

Score readScore(const QString& path)
{
    return decodeScore(readScoreBytes(path));
}

}
