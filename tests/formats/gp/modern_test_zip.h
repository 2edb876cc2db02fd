/*
 * Collects entry descriptions and turns them into the bytes of a zip archive in memory. TestZip
 * keeps the entries in the order they were added; bytes() writes a local header and payload for
 * each, gathers the matching directory records alongside, and appends these and the end record
 * last. Since bytes() changes nothing in the object, it can be called again or after further
 * entries.
 */
#pragma once
// Test-only zip writer: builds archives entry by entry, with knobs to make them lie about sizes and checksums.
#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tesk::gp::test {

// Tests fill this by position, so inserting or reordering fields would silently shift the meaning
// of their values.
struct ZipEntrySpec {
    QString path = {};
    QByteArray data = {};
    bool deflate = true;
    bool directory = false;
    // Sets the flag bit only; the payload is written unencrypted.
    bool encrypted = false;
    // An override changes the recorded number, not the payload: method 14 still carries deflated
    // data.
    std::uint16_t method = 0xffff;                 // 0xffff: stored or deflate as chosen above
    std::int64_t declaredSize = -1;                // -1: the real size
    std::int64_t crcDelta = 0;                     // added to the real CRC-32
};

class TestZip {
public:
    TestZip& add(ZipEntrySpec entry)
    {
        entries_.push_back(std::move(entry));
        return *this;
    }

    TestZip& file(const QString& path, const QByteArray& data)
    {
        return add({path, data});
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QByteArray directory;
        for (const ZipEntrySpec& entry : entries_) {
            const QByteArray name = entry.path.toUtf8();
            // Directories keep their data as it is and get method 0, whatever the deflate flag
            // says.
            const QByteArray payload = entry.deflate && !entry.directory ? rawDeflate(entry.data) : entry.data;
            const std::uint16_t method = entry.method != 0xffff ? entry.method : (entry.deflate && !entry.directory ? 8 : 0);
            // The checksum is of the uncompressed data; adding the delta wraps at 32 bits.
            const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), uInt(entry.data.size()))
                                           + std::uint32_t(entry.crcDelta));
            // Goes into both the local header and the directory record, so a false size is the
            // same in both, while the compressed size stays true.
            const auto size = std::uint32_t(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size());
            const std::uint16_t flags = entry.encrypted ? 1 : 0;
            // Must be taken before the header is written, because the directory record points to
            // the start of the local header.
            const auto offset = std::uint32_t(out.size());
            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, flags);
            put16(out, method);
            put32(out, 0);
            put32(out, crc);
            put32(out, std::uint32_t(payload.size()));
            put32(out, size);
            put16(out, std::uint16_t(name.size()));
            put16(out, 0);
            out += name;
            out += payload;

            put32(directory, 0x02014b50);
            put16(directory, 3 << 8 | 20);
            put16(directory, 20);
            put16(directory, flags);
            put16(directory, method);
            put32(directory, 0);
            put32(directory, crc);
            put32(directory, std::uint32_t(payload.size()));
            put32(directory, size);
            put16(directory, std::uint16_t(name.size()));
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, 0);
            // The upper half holds the Unix mode, directory or regular file; 0x10 is the DOS
            // directory attribute.
            put32(directory, entry.directory ? (040755u << 16 | 0x10) : (0100644u << 16));
            put32(directory, offset);
            directory += name;
        }
        const auto directoryOffset = std::uint32_t(out.size());
        out += directory;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        // Entry count for this disk, then for the whole archive; they agree because there is one
        // disk.
        put16(out, std::uint16_t(entries_.size()));
        put16(out, std::uint16_t(entries_.size()));
        put32(out, std::uint32_t(directory.size()));
        put32(out, directoryOffset);
        put16(out, 0);
        return out;
    }

    static QByteArray rawDeflate(const QByteArray& data)
    {
        z_stream stream{};
        // Negative window bits give a raw deflate stream without the zlib header and trailer, as
        // zip entries require.
        deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
        // complete the stream; the spare bytes are cut off afterwards.
        QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(qsizetype(stream.total_out));
        deflateEnd(&stream);
        return out;
    }

private:
    // Low byte first, as zip stores its numbers: 0x04034b50 comes out as 50 4b 03 04.
    static void put16(QByteArray& out, std::uint16_t value)
    {
        out.append(char(value & 0xff));
        out.append(char(value >> 8));
    }

    static void put32(QByteArray& out, std::uint32_t value)
    {
        put16(out, std::uint16_t(value & 0xffff));
        put16(out, std::uint16_t(value >> 16));
    }

    std::vector<ZipEntrySpec> entries_;
};

}
