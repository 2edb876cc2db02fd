// libFuzzer target: tesk::gp::decode on arbitrary bytes, for the Rivare Pro 3-5 reader, with the score built from
// the document as a load does. Any input must end in a score or in an exception with a message, within bounded
// time and memory.
#include "formats/gp/read_score.h"
#include "model/score.h"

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
        const tesk::Score score(tesk::gp::decode(bytes));
        (void)score;
    } catch (const std::exception&) {
    }
    return 0;
}
