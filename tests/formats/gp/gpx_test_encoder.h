#pragma once
// Test-only writer of Rivare Pro 6 containers: "BCFS" sector file systems and "BCFZ" bit streams made of
// literal runs and back-references, written bit by bit as the reader expects them.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tesk::gp::test {

class BitWriter {
public:
    void bits(std::uint32_t value, unsigned count, bool reversed = false)
    {
        for (unsigned k = 0; k < count; ++k) {
            const unsigned bit = reversed ? (value >> k) & 1u : (value >> (count - 1 - k)) & 1u;
            if (position_ % 8 == 0)
                bytes_.append('\0');
            if (bit)
                bytes_[bytes_.size() - 1] = char(bytes_[bytes_.size() - 1] | char(1 << (7 - position_ % 8)));
            ++position_;
        }
    }

    // A literal run of up to three bytes.
    void literal(const QByteArray& run)
    {
        bits(0, 1);
        bits(std::uint32_t(run.size()), 2, true);
        for (const char byte : run)
            bits(std::uint8_t(byte), 8);
    }

    void backReference(unsigned wordSize, std::uint32_t offset, std::uint32_t length)
    {
        bits(1, 1);
        bits(wordSize, 4);
        bits(offset, wordSize, true);
        bits(length, wordSize, true);
    }

    // Every byte as literal runs.
    void literals(const QByteArray& data)
    {
        for (qsizetype i = 0; i < data.size(); i += 3)
            literal(data.mid(i, 3));
    }

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    std::uint64_t position_ = 0;
};

inline void putLittleEndian(QByteArray& out, qsizetype offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((value >> (8 * i)) & 0xff);
}

inline QByteArray bcfz(std::uint32_t declaredSize, const BitWriter& stream)
{
    QByteArray out("BCFZ");
    out.append(4, '\0');
    putLittleEndian(out, 4, declaredSize);
    return out + stream.bytes();
}

// Compresses a whole file system as literal runs.
inline QByteArray bcfzOf(const QByteArray& fileSystem)
{
    BitWriter writer;
    writer.literals(fileSystem);
    return bcfz(std::uint32_t(fileSystem.size()), writer);
}

struct GpxFileSpec {
    QString name = {};
    QByteArray data = {};
    std::int64_t declaredSize = -1;
    std::vector<std::uint32_t> sectors = {};  // empty: consecutive sectors after the entry
    std::int32_t type = 2;
};

// A "BCFS" file system: sector 0 unused, then per file an entry sector followed by its data sectors.
inline QByteArray bcfs(const std::vector<GpxFileSpec>& files)
{
    constexpr qsizetype sector = 4096;
    QByteArray area(sector, '\0');
    for (const GpxFileSpec& file : files) {
        const qsizetype entry = area.size();
        area.append(sector, '\0');
        putLittleEndian(area, entry, std::uint32_t(file.type));
        const QByteArray name = file.name.toLatin1().left(127);
        area.replace(entry + 4, name.size(), name);
        putLittleEndian(area, entry + 140, std::uint32_t(file.declaredSize >= 0 ? file.declaredSize : file.data.size()));
        std::vector<std::uint32_t> sectors = file.sectors;
        if (sectors.empty()) {
            for (qsizetype done = 0; done < file.data.size(); done += sector) {
                sectors.push_back(std::uint32_t(area.size() / sector));
                QByteArray chunk = file.data.mid(done, sector);
                chunk.append(sector - chunk.size(), '\0');
                area += chunk;
            }
        }
        for (std::size_t i = 0; i < sectors.size() && 148 + 4 * qsizetype(i) + 4 <= sector; ++i)
            putLittleEndian(area, entry + 148 + 4 * qsizetype(i), sectors[i]);
    }
    return "BCFS" + area;
}

}
