#include "formats/gp/saved_spelling.h"

#include "formats/gp/codec_stream.h"
#include "model/measure.h"
#include "model/pitch_spelling.h"
#include "model/score.h"

#include <stdexcept>

namespace tesk::gp {

bool savedSwapAccidentals(const Json& note, const Json& track, const Json* header)
{
    const bool own = isTrue(note.at("swapAccidentals"));
    const auto written = note.find("writtenPitch");
    if (written == note.end() || written->is_null() || isTrue(track.at("isPercussionTrack")))
        return own;
    if (header == nullptr)
        throw std::out_of_range("Missing measure header");

    Track strings;
    for (const Json& string : track.at("strings"))
        strings.tuning.push_back(integerOf(string.at("value")));
    strings.stringCount = int(strings.tuning.size());
    strings.offset = integerOf(track.at("offset"));
    strings.isBanjoTrack = isTrue(track.value("isBanjoTrack", Json(false)));
    Note compiled;
    compiled.string = integerOf(note.at("string"));
    compiled.fret = integerOf(note.at("value"));
    compiled.swapAccidentals = own;
    compiled.writtenPitch = compileWrittenPitch(*written);
    // A note off the tuning is refused by the save's own checks; it has no pitch to spell.
    if (compiled.string < 1 || compiled.string > strings.stringCount)
        return own;
    return engraving::heldSwapAccidentals(compiled, engraving::concertPitch(strings, compiled),
                                          headerKeyAccidentals(*header));
}

}
