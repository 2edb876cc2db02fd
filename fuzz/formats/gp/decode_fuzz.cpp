// libFuzzer target: tesk::gp::decode on arbitrary bytes, for the Rivare Pro 3-5 reader. Any input must end in a
// document or in an exception with a message, within bounded time and memory; a document goes on to be compiled
// into a score and to the playback builder.
#include "formats/gp/read_score.h"
#include "fuzz/playback_of_score.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Container data is left to the version 6-8 importer, so runs of this target stay on the classic codec.
    if (bytes.startsWith("PK") || bytes.startsWith("BCFS") || bytes.startsWith("BCFZ"))
        return 0;
    try {
        tesk::fuzzing::buildPlaybackOf(tesk::gp::decode(bytes));
    } catch (const std::exception&) {
    }
    return 0;
}
