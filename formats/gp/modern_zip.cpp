/*
 * Reads a zip archive held in memory in two steps that a caller runs in order. The first finds the
 * end record at the tail, walks the central directory it points to and turns its records into
 * entries. The second takes one such entry with the same archive bytes, follows its offset to the
 * local header and copies or inflates the data. A directory that can't be found gives an empty
 * optional, while a bad entry throws. Nothing is kept between calls, so the entry carries the
 * sizes, method and CRC the second step relies on.
 */
#include "formats/gp/modern_zip.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace tesk::gp {

namespace {

constexpr std::uint32_t endOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t directorySignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;

// A little-endian view that doesn't own its memory, so the QByteArray must outlive it and stay
// unmodified. The readers don't check bounds; callers establish the range first, mostly through
// has().
class Bytes {
public:
    explicit Bytes(const QByteArray& data)
        : data_(reinterpret_cast<const unsigned char*>(data.constData()))
        , size_(std::uint64_t(data.size()))
    {
    }

    // Subtracting only after offset <= size_ holds keeps the unsigned arithmetic from wrapping,
    // which offset + count could do.
    bool has(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

    std::uint16_t u16(std::uint64_t offset) const { return std::uint16_t(data_[offset] | data_[offset + 1] << 8); }

    std::uint32_t u32(std::uint64_t offset) const
    {
        return std::uint32_t(u16(offset)) | std::uint32_t(u16(offset + 2)) << 16;
    }

    const unsigned char* at(std::uint64_t offset) const { return data_ + offset; }
    std::uint64_t size() const { return size_; }

private:
    const unsigned char* data_;
    std::uint64_t size_;
};

[[noreturn]] void damaged()
{
    throw std::runtime_error("The compressed GPIF score is damaged");
}

bool isFileEntry(const QString& path, std::uint16_t madeBy, std::uint32_t externalAttributes)
{
    if (path.endsWith(QLatin1Char('/')))
        return false;
    const unsigned host = madeBy >> 8;
    // Host 3 is Unix, whose file mode sits in the upper 16 bits: attributes 0x41ED0010 give mode
    // 040755, a directory. Symbolic links are refused too. For other hosts the DOS directory bit
    // 0x10 decides.
    if (host == 3) {
        const std::uint32_t kind = (externalAttributes >> 16) & 0170000;
        if (kind == 0040000 || kind == 0120000)
            return false;
    }
    return (externalAttributes & 0x10) == 0 || host == 3;
}

// Leading dots and slashes and trailing slashes are not part of an entry's path.
QString normalizedPath(const QString& stored)
{
    qsizetype first = 0;
    while (first < stored.size() && (stored[first] == QLatin1Char('.') || stored[first] == QLatin1Char('/')))
        ++first;
    qsizetype last = stored.size();
    // The last > first bound makes a path of only dots and slashes come out empty.
    while (last > first && stored[last - 1] == QLatin1Char('/'))
        --last;
    return stored.mid(first, last - first);
}

}

std::optional<std::vector<ModernZipEntry>> readZipDirectory(const QByteArray& archive)
{
    const Bytes bytes(archive);
    std::vector<ModernZipEntry> entries;
    if (bytes.size() < 22)
        return std::nullopt;
    // The end record is 22 bytes plus a comment of at most 65535, so an archive of 100000 bytes is
    // searched back no further than offset 34443.
    const std::uint64_t lowest = bytes.size() > 22 + 65535 ? bytes.size() - 22 - 65535 : 0;
    std::uint64_t end = bytes.size() - 22;
    while (bytes.u32(end) != endOfDirectorySignature) {
        // Tested before the decrement, since end is unsigned and would wrap below 0.
        if (end == lowest)
            return std::nullopt;
        --end;
    }
    const std::uint64_t directorySize = bytes.u32(end + 12);
    std::uint64_t offset = bytes.u32(end + 16);
    if (!bytes.has(offset, directorySize))
        return std::nullopt;
    const std::uint64_t directoryEnd = offset + directorySize;
    while (offset + 46 <= directoryEnd && bytes.u32(offset) == directorySignature) {
        const std::uint16_t nameLength = bytes.u16(offset + 28);
        const std::uint64_t recordLength = 46ull + nameLength + bytes.u16(offset + 30) + bytes.u16(offset + 32);
        // A record running past the directory ends the walk, and the entries read so far are still
        // returned.
        if (offset + recordLength > directoryEnd)
            break;
        ModernZipEntry entry;
        const auto* name = reinterpret_cast<const char*>(bytes.at(offset + 46));
        const QString stored = QString::fromUtf8(name, nameLength).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Decided on the stored name, because normalizedPath strips the trailing slash that marks
        // a directory.
        entry.isFile = isFileEntry(stored, bytes.u16(offset + 4), bytes.u32(offset + 38));
        entry.path = normalizedPath(stored);
        entry.flags = bytes.u16(offset + 8);
        entry.method = bytes.u16(offset + 10);
        entry.crc = bytes.u32(offset + 16);
        entry.compressedSize = bytes.u32(offset + 20);
        entry.uncompressedSize = bytes.u32(offset + 24);
        entry.localHeaderOffset = bytes.u32(offset + 42);
        entries.push_back(std::move(entry));
        offset += recordLength;
    }
    return entries;
}

QByteArray inflateZipEntry(const QByteArray& archive, const ModernZipEntry& entry)
{
    const Bytes bytes(archive);
    // Flag bit 0 means encrypted; method 0 is stored and 8 is deflate.
    if ((entry.flags & 1) != 0 || (entry.method != 0 && entry.method != 8))
        damaged();
    const std::uint64_t local = entry.localHeaderOffset;
    if (!bytes.has(local, 30) || bytes.u32(local) != localSignature)
        damaged();
    // The name and extra lengths come from the local header, as its extra field may differ in
    // length from the directory's.
    const std::uint64_t dataStart = local + 30 + bytes.u16(local + 26) + bytes.u16(local + 28);
    if (!bytes.has(dataStart, entry.compressedSize))
        damaged();
    const std::uint64_t declared = entry.uncompressedSize;
    QByteArray output;
    if (entry.method == 0) {
        if (entry.compressedSize != declared)
            damaged();
        output = QByteArray(reinterpret_cast<const char*>(bytes.at(dataStart)), qsizetype(declared));
    } else {
        z_stream stream{};
        // Negative window bits select raw deflate, since zip data has no zlib header or trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            damaged();
        // The output grows with what the stream really yields, up to one byte past the declared size so that
        // an entry inflating beyond it is caught; a tiny entry cannot make us reserve its claimed size.
        const std::uint64_t ceiling = declared + 1;
        // With 10 compressed bytes and a declared size of 1000000, this starts at 65576 and
        // doubles as needed up to 1000001.
        std::uint64_t capacity = std::min<std::uint64_t>(ceiling, entry.compressedSize * 4 + 65536);
        output.resize(qsizetype(capacity));
        stream.next_in = const_cast<Bytef*>(bytes.at(dataStart));
        std::uint64_t inputLeft = entry.compressedSize;
        int result = Z_OK;
        while (true) {
            if (stream.avail_in == 0 && inputLeft > 0) {
                const auto chunk = std::uint32_t(std::min<std::uint64_t>(inputLeft, 1u << 30));
                stream.avail_in = chunk;
                inputLeft -= chunk;
            }
            if (stream.total_out == capacity) {
                if (capacity == ceiling)
                    break;
                capacity = std::min<std::uint64_t>(ceiling, capacity * 2);
                output.resize(qsizetype(capacity));
            }
            // Recomputed on each pass because resize may have moved the buffer.
            stream.next_out = reinterpret_cast<Bytef*>(output.data()) + stream.total_out;
            stream.avail_out = uInt(std::min<std::uint64_t>(capacity - stream.total_out, 1u << 30));
            result = inflate(&stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR))
                break;
            // With no input left to feed, the stream was cut short, and looping again would make
            // no progress.
            if (result == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0)
                break;
        }
        const std::uint64_t produced = stream.total_out;
        // Released before the checks below, which may throw.
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != declared)
            damaged();
        output.resize(qsizetype(declared));
    }
    std::uint32_t crc = std::uint32_t(crc32(0L, Z_NULL, 0));
    // An empty output skips the loop, so its entry must carry the initial CRC value, 0.
    for (qsizetype done = 0; done < output.size();) {
        const auto chunk = uInt(std::min<qsizetype>(output.size() - done, 1 << 30));
        crc = std::uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(output.constData()) + done, chunk));
        done += chunk;
    }
    if (crc != entry.crc)
        damaged();
    return output;
}

}
