#include "formats/gp/gp5_encoder.h"

#include "formats/gp/codec_stream.h"
#include "formats/gp/presave_checks.h"
#include "formats/gp/save_integer.h"
#include "formats/gp/song_codec.h"

#include <stdexcept>

namespace tesk::gp {

namespace {

void checkStringCounts(const Json& song)
{
    for (const Json& track : modelList(song, "tracks"))
        if (modelList(track, "strings").size() > 7)
            throw std::runtime_error(
                "GP5 supports at most seven strings per track. This score has an extended-range track. Modify the "
                "track to use at most seven strings before saving. The existing file has not been changed.");
}

// A mix-table change imported between two beats keeps its distance from the beat in "_gpifOffset";
// GP5 can only place it on the beat.
bool isBetweenBeats(const Json& mixTableChange)
{
    const auto offset = mixTableChange.find("_gpifOffset");
    if (offset == mixTableChange.end() || offset->is_null())
        return false;
    if (offset->is_number())
        return offset->get<double>() != 0.0;
    return modelInteger(*offset) != 0;
}

void checkMixTableChangesOnBeats(const Json& song)
{
    for (const Json& track : modelList(song, "tracks"))
        for (const Json& measure : modelList(track, "measures"))
            for (const Json& voice : modelList(measure, "voices"))
                for (const Json& beat : modelList(voice, "beats")) {
                    const Json& effect = beat.at("effect");
                    if (!effect.is_object())
                        continue;
                    const auto change = effect.find("mixTableChange");
                    if (change != effect.end() && change->is_object() && isBetweenBeats(*change))
                        throw std::runtime_error(
                            "An imported Mix Table event occurs between beats and cannot be saved in GP5. Open that "
                            "event and confirm it to align it to its beat, or delete it, before saving. The existing "
                            "file has not been changed.");
                }
}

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
    const Json& song = document.at("song");
    checkStringCounts(song);
    checkMixTableChangesOnBeats(song);
    checkStringAssignment(document, nullptr);
    checkPitchRange(document, nullptr);
    checkNoteEffects(document, nullptr);
    return writeDocument(document);
}

QByteArray encodeCheckedNotes(const Json& document)
{
    const Json& song = document.at("song");
    checkStringCounts(song);
    checkMixTableChangesOnBeats(song);
    return writeDocument(document);
}

}
