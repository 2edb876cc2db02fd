/*
 * Copies the few numbers a pitch depends on out of the JSON records into otherwise default Track
 * and Note values.
 */
#include "formats/gp/record_pitch.h"

#include "formats/gp/codec_stream.h"

namespace tesk::gp {

std::optional<RecordPitch> recordPitch(const Json& note, const Json& track)
{
    RecordPitch result;
    Track& strings = result.strings;
    for (const Json& string : track.at("strings"))
        strings.tuning.push_back(integerOf(string.at("value")));
    strings.stringCount = int(strings.tuning.size());
    strings.offset = track.contains("offset") ? integerOf(track.at("offset")) : 0;
    strings.isBanjoTrack = isTrue(track.value("isBanjoTrack", Json(false)));
    result.note.string = integerOf(note.at("string"));
    result.note.fret = integerOf(note.at("value"));
    // Strings count from 1: on a six-string track, 0 and 7 both give none, while 6 passes.
    if (result.note.string < 1 || result.note.string > strings.stringCount)
        return std::nullopt;
    return result;
}

}
