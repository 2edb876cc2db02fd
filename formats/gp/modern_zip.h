#pragma once
// The entries of a zip archive, read from its central directory, and the bounded, checked inflation of one
// entry: never more than its declared size, and exactly that size with a matching CRC-32.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::gp {

struct ModernZipEntry {
    QString path;
    bool isFile = true;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
};

// The entries in the archive's order; nothing when the archive has no readable central directory, which a file cut
// short loses first, since it is written last.
std::optional<std::vector<ModernZipEntry>> readZipDirectory(const QByteArray& archive);

// The entry's data; throws "The compressed GPIF score is damaged" for anything but a clean, complete entry.
QByteArray inflateZipEntry(const QByteArray& archive, const ModernZipEntry& entry);

}
