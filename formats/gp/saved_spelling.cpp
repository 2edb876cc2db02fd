/*
 * Finds the flag by rebuilding the note's pitch from its record, giving it the record's own flag
 * and written letter, and asking the engraving code which flag holds that spelling in the bar's
 * key; the early returns give back the record's flag.
 */
#include "formats/gp/saved_spelling.h"

#include "formats/gp/codec_stream.h"
#include "formats/gp/record_pitch.h"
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

    std::optional<RecordPitch> pitch = recordPitch(note, track);
    // A note off the tuning is refused by the save's own checks; it has no pitch to spell.
    if (!pitch)
        return own;
    // A reference into pitch, not a copy; both fields must be set before the call below reads
    // them.
    Note& compiled = pitch->note;
    compiled.swapAccidentals = own;
    compiled.writtenPitch = compileWrittenPitch(*written);
    return engraving::heldSwapAccidentals(compiled, engraving::concertPitch(pitch->strings, compiled),
                                          headerKeyAccidentals(*header));
}

}
