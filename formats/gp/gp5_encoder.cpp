/*
 * Encodes a score document to bytes in memory. Both entry points end in writeDocument, which tests
 * the model's schema before the codec runs; encode first passes the document through the checks.
 */
#include "formats/gp/gp5_encoder.h"

#include "formats/gp/codec_stream.h"
#include "formats/gp/presave_checks.h"
#include "formats/gp/song_codec.h"

#include <stdexcept>

namespace tesk::gp {

namespace {

// Steps after the note checks: the model must be this program's, then the codec writes the song.
QByteArray writeDocument(const Json& document)
{
    if (document.at("schema") != "tesk.score" || document.at("schemaVersion") != 2)
        throw std::runtime_error("Unsupported score model");
    CodecStream stream;
    stream.writing = true;
    stream.major = 5;
    stream.isV510 = true;
    writeSong(stream, document.at("song"));
    return stream.bytes;
}

}

QByteArray encode(const Json& document)
{
    checkTrackStrings(document, nullptr);
    checkTrackChannels(document, nullptr);
    checkDirectionSigns(document, nullptr);
    // False, where saveFile passes true, because no separate pitch check has run before this call.
    checkBeats(document, nullptr, false);
    return writeDocument(document);
}

QByteArray encodeChecked(const Json& document)
{
    return writeDocument(document);
}

}
