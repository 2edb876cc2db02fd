/*
 * Takes the bytes of a GPX container down to the bytes of its score.gpif. extractScore first has
 * unpackFileSystem remove the four-byte magic, decompressing through BitReader when the file
 * starts with BCFZ, and then walks the result as 4096-byte sectors. An entry sector gives a name,
 * a size and a list of data sectors, from which the score is put together. Failures leave as
 * std::runtime_error; running out of bits has its own subtype, EndOfBits, because decompress
 * accepts it in one case.
 */
#include "formats/gp/gpx_container.h"

#include <QString>

#include <algorithm>

namespace tesk::gp::gpx {

namespace {

constexpr std::uint64_t sizeLimit = 134217728;
constexpr qsizetype sectorSize = 4096;

// Bytes go through unsigned char so that values from 0x80 up are not sign-extended: 04 20 00 00
// reads as 0x2004, or 8196.
std::uint32_t readLittleEndian(const QByteArray& bytes, qsizetype offset)
{
    require(offset >= 0 && offset + 4 <= bytes.size(), "Truncated GPX filesystem");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
}

// After the magic come the unpacked size and then the bit stream, where a 1 bit starts a
// back-reference and a 0 bit a run of 0 to 3 literal bytes. The size counts the inner BCFS magic,
// hence its minimum of 4.
QByteArray decompress(const QByteArray& bytes)
{
    require(bytes.size() >= 8, "Truncated GPX filesystem");
    const std::uint32_t declared = readLittleEndian(bytes, 4);
    require(declared >= 4 && declared <= sizeLimit, "Invalid GPX decompressed size");
    // A back-reference of 35 bits copies at most 32767 bytes, so no stream expands by more than about 7,500
    // times; reserving that much (never more than declared) keeps a tiny hostile file from claiming 128 MiB.
    const std::uint64_t plausible = std::uint64_t(bytes.size()) * 7500 + 4096;
    QByteArray output;
    output.reserve(qsizetype(std::min<std::uint64_t>(declared, plausible)));
    BitReader reader(bytes);
    try {
        while (std::uint64_t(output.size()) < declared) {
            const std::uint64_t remaining = declared - std::uint64_t(output.size());
            if (reader.read(1, false) == 1) {
                const unsigned wordSize = reader.read(4, false);
                const std::uint32_t offset = reader.read(wordSize, true);
                const std::uint32_t length = reader.read(wordSize, true);
                // Never more than offset bytes, so the source lies wholly in what is already
                // written: with 10 bytes out, offset 3 and length 5, the 3 bytes from index 7 are
                // copied. A word size of 0 gives offset 0 and is refused below.
                const std::uint32_t count = std::min(offset, length);
                require(offset >= 1 && offset <= std::uint64_t(output.size()) && length >= 1 && count <= remaining,
                        "Invalid GPX compressed back-reference");
                const qsizetype from = output.size() - qsizetype(offset);
                // The temporary copy keeps the source valid even if append reallocates output.
                output.append(QByteArray(output.constData() + from, qsizetype(count)));
            } else {
                // Rivare Pro 6 itself ends some streams with a literal run that reaches a byte or two past the
                // declared size; the bytes that fit are kept and decoding ends there, never past the size.
                const std::uint32_t count = std::min<std::uint64_t>(reader.read(2, true), remaining);
                for (std::uint32_t i = 0; i < count; ++i)
                    output.append(char(reader.read(8, false)));
            }
        }
    } catch (const EndOfBits&) {
        // Running dry is accepted only when exactly one byte is missing and the size is the magic
        // plus whole sectors, for example 8195 of 8196 bytes; that byte becomes zero. Errors from
        // require are plain std::runtime_error and pass this catch by.
        require(declared % sectorSize == 4 && std::uint64_t(output.size()) + 1 == declared, "Truncated GPX compressed data");
        output.append('\0');
    }
    require(output.startsWith("BCFS"), "Invalid decompressed GPX filesystem");
    return output.mid(4);
}

}

EndOfBits::EndOfBits()
    : std::runtime_error("Truncated GPX compressed data")
{
}

// Keeps a reference, so source has to outlive the reader. Reading starts at bit 64, just after the
// 8 header bytes.
BitReader::BitReader(const QByteArray& source)
    : source_(source)
{
}

std::uint32_t BitReader::read(unsigned count, bool reversed)
{
    require(count < 16, "Invalid GPX compressed word size");
    if (position_ + count > std::uint64_t(source_.size()) * 8)
        throw EndOfBits();
    const auto* data = reinterpret_cast<const unsigned char*>(source_.constData());
    std::uint32_t value = 0;
    for (unsigned k = 0; k < count; ++k) {
        // Bits come from the highest of each byte down. The bits 1, 0, 0 give 4 in normal order
        // and 1 when reversed.
        const std::uint32_t bit = (data[position_ / 8] >> (7 - position_ % 8)) & 1u;
        ++position_;
        value = reversed ? value | bit << k : value << 1 | bit;
    }
    return value;
}

void require(bool condition, const char* message)
{
    if (!condition)
        throw std::runtime_error(message);
}

QByteArray unpackFileSystem(const QByteArray& bytes)
{
    require(std::uint64_t(bytes.size()) <= sizeLimit, "GPX file exceeds 128 MB limit");
    if (bytes.startsWith("BCFS"))
        return bytes.mid(4);
    if (bytes.startsWith("BCFZ"))
        return decompress(bytes);
    throw std::runtime_error("Unsupported GPX container");
}

QByteArray extractScore(const QByteArray& bytes)
{
    const QByteArray area = unpackFileSystem(bytes);
    const qsizetype length = area.size();
    require(length >= 4100, "This GPX file does not contain score.gpif");
    QByteArray score;
    bool found = false;
    qsizetype position = sectorSize;
    while (position + 4 <= length) {
        const auto type = std::int32_t(readLittleEndian(area, position));
        if (type != 2) {
            position += sectorSize;
            continue;
        }
        require(position + sectorSize <= length, "Truncated GPX file entry");
        const QByteArray nameField = area.mid(position + 4, 127);
        const qsizetype end = nameField.indexOf('\0');
        const QString name = QString::fromLatin1(end < 0 ? nameField : nameField.left(end)).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const bool isScore = name.compare(QLatin1String("score.gpif"), Qt::CaseInsensitive) == 0
            || name.endsWith(QLatin1String("/score.gpif"), Qt::CaseInsensitive);
        const std::uint32_t declared = readLittleEndian(area, position + 140);
        require(declared <= sizeLimit, "GPX embedded file exceeds 128 MB limit");
        QByteArray collected;
        std::uint64_t capacity = 0;
        qsizetype highestEnd = position + sectorSize;
        qsizetype slot = position + 148;
        while (true) {
            // The list starts 148 bytes into the entry, and a zero has to end it before the sector
            // does.
            require(slot + 4 <= position + sectorSize, "Incomplete GPX file sector table");
            const std::uint32_t sector = readLittleEndian(area, slot);
            if (sector == 0)
                break;
            const std::uint64_t sectorEnd = (std::uint64_t(sector) + 1) * sectorSize;
            require(sectorEnd <= std::uint64_t(length), "GPX file references a missing sector");
            if (isScore && std::uint64_t(collected.size()) < declared) {
                // The last sector gives only what is still owed: a size of 5000 takes 4096 bytes
                // and then 904.
                const qsizetype take = qsizetype(std::min<std::uint64_t>(declared - std::uint64_t(collected.size()), sectorSize));
                collected.append(area.constData() + qsizetype(sector) * sectorSize, take);
            }
            capacity += sectorSize;
            highestEnd = std::max(highestEnd, qsizetype(sectorEnd));
            slot += 4;
        }
        require(capacity >= declared, "Incomplete GPX file sector table");
        if (isScore) {
            require(!found, "Multiple score.gpif files in GPX container");
            require(!collected.isEmpty(), "Empty GPX score.gpif");
            score = std::move(collected);
            found = true;
        }
        // Moves past the highest sector the entry names, so that its data is not taken for
        // entries: an entry in sector 1 with data in 2 and 3 continues at sector 4. With an empty
        // list the walk still advances by one sector.
        position = highestEnd;
    }
    require(found, "This GPX file does not contain score.gpif");
    return score;
}

}
