#pragma once
// Note checks that run before a score is written as GP5: every note on a string the track has, at most
// one note per string in a beat, and every sounding note inside MIDI pitch 0..127. A refusal names the
// track, bar, voice, beat and string, so the window can jump to the note.
#include "formats/gp/save_result.h"
#include "model/json.h"

namespace tesk::gp {

// Throws when a note sits on a string outside 1..min(strings, 7) or shares its string with an earlier
// note of the same beat; fills *location (when given) with {"track", "bar", "voice", "beat", "string"}.
void checkStringAssignment(const Json& document, SaveFailure* location);

// Throws when a sounding note, or its grace note, would play outside MIDI pitch 0..127; fills *location
// (when given) as above.
void checkPitchRange(const Json& document, SaveFailure* location);

// Throws when a note carries an effect GP5 cannot store as it is: an artificial harmonic without its
// pitch or octave (as read from version 3 files) or a grace note whose fret lies outside 0..255 (a
// version 4 dead grace note keeps fret -1); fills *location (when given) as above.
void checkNoteEffects(const Json& document, SaveFailure* location);

}
