// Saving the generated 50,000-beat score (10 tracks of one-note quarter beats) as ".gp5", the
// verifying decode included: encoded afresh as after an edit, and kept as the unchanged source bytes.
// Reports time per save, the peak resident memory, and how many copies of the document the save's peak of
// pooled document blocks amounts to, measured against the blocks one decoded document takes.
#include "formats/gp/gp5_encoder.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_back.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double peakMiB() { return statusMiB("VmHWM:"); }

// Starts a new high-water mark at the present resident size.
void resetPeak()
{
    malloc_trim(0);
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, "5", 1);
        ::close(fd);
    }
}

const QByteArray& generatedBytes()
{
    static const QByteArray bytes = tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(50000, 10));
    return bytes;
}

double pooledMiB(std::int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The pooled blocks one decoded document of the generated score takes, measured once. The resident size
// cannot show it: the pool keeps the blocks of freed documents for the next ones.
double documentMiB()
{
    static const double size = [] {
        const std::int64_t before = tesk::json::pooledBytesInUse();
        tesk::Json document = tesk::gp::decode(generatedBytes());
        const std::int64_t after = tesk::json::pooledBytesInUse();
        benchmark::DoNotOptimize(document);
        return pooledMiB(after - before);
    }();
    return size;
}

void save(benchmark::State& state, bool fromSource)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source.gp5");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedBytes()) != generatedBytes().size()) {
            state.SkipWithError("Could not write the source file");
            return;
        }
    }
    const double oneDocument = documentMiB();
    const tesk::Json document = tesk::gp::readFile(source);
    resetPeak();
    const std::int64_t baseline = tesk::json::pooledBytesInUse();
    tesk::json::startPooledBytesPeak();
    std::string method;
    for (auto _ : state) {
        const tesk::Json report = tesk::gp::saveFile(document, folder.filePath("saved.gp5"), fromSource ? source : QString(), nullptr);
        method = report.at("method").get<std::string>();
    }
    const double savePeak = pooledMiB(tesk::json::mostPooledBytesInUse() - baseline);
    state.SetLabel(method);
    state.counters["documentMiB"] = oneDocument;
    state.counters["peakRssMiB"] = peakMiB();
    // The documents' blocks the save holds at its peak beside the caller's document.
    state.counters["savePeakMiB"] = savePeak;
    // The caller's document plus what the save holds at its peak, in documents.
    state.counters["documentsAlive"] = oneDocument > 0 ? 1.0 + savePeak / oneDocument : 0.0;
}

void BM_SaveGeneratedEncodedAfresh(benchmark::State& state) { save(state, false); }
BENCHMARK(BM_SaveGeneratedEncodedAfresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveGeneratedUnchangedOverSource(benchmark::State& state) { save(state, true); }
BENCHMARK(BM_SaveGeneratedUnchangedOverSource)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves of an encoded save, to show where its time goes: the encoder with its checks, and
// the verification (the bytes read back and compared bar by bar, as a save does).
void BM_SavePartEncode(benchmark::State& state)
{
    const tesk::Json document = tesk::gp::decode(generatedBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::gp::encode(document));
}
BENCHMARK(BM_SavePartEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SavePartVerify(benchmark::State& state)
{
    const tesk::Json document = tesk::gp::decode(generatedBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::gp::readBack(generatedBytes(), document.at("song")).same);
}
BENCHMARK(BM_SavePartVerify)->Unit(benchmark::kMillisecond)->Iterations(3);

}
