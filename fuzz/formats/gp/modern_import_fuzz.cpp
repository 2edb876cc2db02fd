// libFuzzer target for the version 6-8 importer. Inputs are taken whole as a file, or (when the first byte is
// odd) as the XML of a score wrapped in a plain GPX container, so that mutations reach the GPIF converter
// without having to get through compression first. A document goes on to the playback builder.
#include "formats/gp/modern_import.h"
#include "fuzz/playback_of_score.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

void putLittleEndian(QByteArray& out, qsizetype offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((value >> (8 * i)) & 0xff);
}

QByteArray plainContainer(const QByteArray& score)
{
    constexpr qsizetype sector = 4096;
    QByteArray area(2 * sector, '\0');
    putLittleEndian(area, sector, 2);
    area.replace(sector + 4, 10, "score.gpif");
    putLittleEndian(area, sector + 140, std::uint32_t(score.size()));
    qsizetype slot = sector + 148;
    for (qsizetype done = 0; done < score.size() && slot + 8 <= 2 * sector; done += sector, slot += 4) {
        putLittleEndian(area, slot, std::uint32_t(area.size() / sector));
        QByteArray chunk = score.mid(done, sector);
        chunk.append(sector - chunk.size(), '\0');
        area += chunk;
    }
    return "BCFS" + area;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray input = (data[0] & 1) ? plainContainer(raw.mid(1)) : raw;
    try {
        tesk::fuzzing::buildPlaybackOf(tesk::gp::decodeModern(input));
    } catch (const std::exception&) {
    }
    return 0;
}
