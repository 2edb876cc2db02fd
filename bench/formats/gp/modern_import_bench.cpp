// Time and peak memory of the version 6-8 import: the largest archive or container of the corpus, and a generated
// version 7 archive of about 100,000 notes. Run one benchmark per process (--benchmark_filter) for its own peak.
#include "bench/bench_support.h"
#include "formats/gp/modern_import.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>

#include <cstdint>

namespace {

// Times the import of bytes held in memory, so neither disk reading nor the making of the input
// counts. The bytes come either from a corpus file or from generated XML that is packed into a zip
// archive here. Both ways end in one shared loop, which decodes the bytes, counts the notes of the
// result and reports the count, the input size and the peak memory. That peak belongs to the whole
// process and never falls, so it also includes what preparing the input took.
double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB.
    return double(usage.ru_maxrss) / 1024.0;
}

using tesk::bench::corpusFolder;

// Starts from an empty QFileInfo of size 0, so a file must hold at least one byte to be chosen,
// and of two equal sizes the first one met stays. With no candidate the empty info is returned,
// and the caller notices it through exists().
QFileInfo largestModernCorpusFile()
{
    QFileInfo largest;
    for (const QString& folder : {QStringLiteral("gp"), QStringLiteral("gpx")}) {
        const QDir dir(QDir(corpusFolder()).filePath(folder));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
            if (file.size() > largest.size())
                largest = file;
        }
    }
    return largest;
}

// Low byte first, as zip stores its numbers, whatever the byte order of the machine.
void put16(QByteArray& out, std::uint16_t value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

// The low half goes first too: 0x04034b50 comes out as the bytes 50 4b 03 04, the "PK" mark of a
// zip entry.
void put32(QByteArray& out, std::uint32_t value)
{
    put16(out, std::uint16_t(value & 0xffff));
    put16(out, std::uint16_t(value >> 16));
}

// A one-entry zip archive holding the score deflated as "Content/score.gpif".
QByteArray archiveOf(const QByteArray& score)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream without zlib's header and checksum, which is
    // what zip's method 8 holds.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible result, so the single deflate call with Z_FINISH has
    // room for everything; the array is cut to the real length afterwards.
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(score.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(score.constData()));
    stream.avail_in = uInt(score.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Zip wants the checksum of the unpacked bytes, not of the deflated ones.
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(score.constData()), uInt(score.size())));
    const QByteArray name = "Content/score.gpif";
    QByteArray out;
    // The local header: its checksum and both sizes are known already, so the flags stay 0 and no
    // data descriptor follows the packed bytes.
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, 8);
    put32(out, 0);
    put32(out, crc);
    put32(out, std::uint32_t(packed.size()));
    put32(out, std::uint32_t(score.size()));
    put16(out, std::uint16_t(name.size()));
    put16(out, 0);
    out += name + packed;
    QByteArray directory;
    // The central directory repeats the entry's fields, as readers find entries through it; the
    // values must agree with the local header.
    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 8);
    put32(directory, 0);
    put32(directory, crc);
    put32(directory, std::uint32_t(packed.size()));
    put32(directory, std::uint32_t(score.size()));
    put16(directory, std::uint16_t(name.size()));
    for (int i = 0; i < 4; ++i)
        put16(directory, 0);
    put32(directory, 0);
    // Offset of the local header: 0, since the entry opens the archive.
    put32(directory, 0);
    directory += name;
    // Taken before the directory is appended, when out holds just the entry: 30 header bytes, 18
    // of name and the packed data.
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    // The end record closes the archive with one entry on one disk, then the directory's size and
    // offset, by which a reader finds it.
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, std::uint32_t(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// Two guitar tracks of 3,125 bars each; every bar holds sixteen sixteenths of one note, every beat and note its
// own element: 100,000 notes in all.
QByteArray generatedScore()
{
    constexpr int tracks = 2;
    constexpr int bars = 3125;
    constexpr int beatsPerBar = 16;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF><GPVersion>7.6.0</GPVersion>"
                     "<Score><Title>Generated</Title></Score><MasterTrack><Tracks>0 1</Tracks></MasterTrack><Tracks>";
    for (int t = 0; t < tracks; ++t)
        xml += "<Track id=\"" + QByteArray::number(t) + "\"><Name>Guitar " + QByteArray::number(t) +
               "</Name><Properties><Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches></Property>"
               "</Properties></Track>";
    xml += "</Tracks><MasterBars>";
    // Bars are numbered track after track, so master bar 10 names bar 10 of the first track and
    // bar 3135 of the second.
    for (int b = 0; b < bars; ++b)
        xml += "<MasterBar><Time>4/4</Time><Bars>" + QByteArray::number(b) + " " + QByteArray::number(bars + b) +
               "</Bars></MasterBar>";
    xml += "</MasterBars><Bars>";
    // Each bar uses the voice of its own number; the other three places hold -1, an id no voice
    // here has.
    for (int b = 0; b < tracks * bars; ++b)
        xml += "<Bar id=\"" + QByteArray::number(b) + "\"><Clef>G2</Clef><Voices>" + QByteArray::number(b) +
               " -1 -1 -1</Voices></Bar>";
    xml += "</Bars><Voices>";
    for (int v = 0; v < tracks * bars; ++v) {
        xml += "<Voice id=\"" + QByteArray::number(v) + "\"><Beats>";
        // Voice 2 lists beats 32 to 47; the last voice, 6249, ends at beat 99,999, so the ids
        // match the beats written below without gaps.
        for (int i = 0; i < beatsPerBar; ++i)
            xml += QByteArray::number(v * beatsPerBar + i) + " ";
        xml += "</Beats></Voice>";
    }
    xml += "</Voices><Beats>";
    const int beats = tracks * bars * beatsPerBar;
    for (int i = 0; i < beats; ++i)
        xml += "<Beat id=\"" + QByteArray::number(i) + "\"><Rhythm ref=\"0\"/><Notes>" + QByteArray::number(i) +
               "</Notes></Beat>";
    xml += "</Beats><Notes>";
    // Strings run from 0 to 5, one for each of the six tuning pitches, and frets from 0 to 12; a
    // pair of string and fret comes back after 78 notes.
    for (int i = 0; i < beats; ++i)
        xml += "<Note id=\"" + QByteArray::number(i) + "\"><Properties><Property name=\"String\"><String>" +
               QByteArray::number(i % 6) + "</String></Property><Property name=\"Fret\"><Fret>" +
               QByteArray::number(i % 13) + "</Fret></Property></Properties></Note>";
    xml += "</Notes><Rhythms><Rhythm id=\"0\"><NoteValue>16th</NoteValue></Rhythm></Rhythms></GPIF>";
    return xml;
}

void importBytes(benchmark::State& state, const QByteArray& bytes)
{
    std::size_t notes = 0;
    for (auto _ : state) {
        const tesk::Json document = tesk::gp::decodeModern(bytes);
        benchmark::DoNotOptimize(document);
        // Set back on every pass, so the counter shows the notes of one import and not the sum of
        // all passes. The count and the freeing of the document are inside the timed part.
        notes = 0;
        for (const tesk::Json& track : document["song"]["tracks"])
            for (const tesk::Json& measure : track["measures"])
                for (const tesk::Json& voice : measure["voices"])
                    for (const tesk::Json& beat : voice["beats"])
                        notes += beat["notes"].size();
    }
    state.counters["notes"] = double(notes);
    state.counters["file_KiB"] = double(bytes.size()) / 1024.0;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_ModernImportLargestCorpusFile(benchmark::State& state)
{
    const QFileInfo file = largestModernCorpusFile();
    QFile input(file.filePath());
    // With no corpus file the path is empty and exists() fails; returning here keeps the timed
    // loop from being entered after the error.
    if (!file.exists() || !input.open(QIODevice::ReadOnly)) {
        state.SkipWithError("No version 6-8 corpus (set TESK_CORPUS)");
        return;
    }
    state.SetLabel(file.fileName().toStdString());
    importBytes(state, input.readAll());
}

void BM_ModernImportGenerated100kNotes(benchmark::State& state)
{
    // Packed once, ahead of the loop, and used again by every pass.
    const QByteArray archive = archiveOf(generatedScore());
    importBytes(state, archive);
}

}

BENCHMARK(BM_ModernImportLargestCorpusFile)->Unit(benchmark::kMillisecond);
// Three passes are fixed here, while the corpus benchmark above leaves the number to the library.
BENCHMARK(BM_ModernImportGenerated100kNotes)->Unit(benchmark::kMillisecond)->Iterations(3);
