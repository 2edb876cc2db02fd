#pragma once
// One note of the tab service's notation as a model "Note" with its effects, and its bends as a "BendEffect".
#include <QString>

#include "model/json.h"

namespace songsterrNative {

using tesk::Json;

// The velocity of a dynamic mark ("ppp" 15 ... "fff" 127, exact spelling) held by the member, else fallback.
int dynamicVelocity(const Json& object, const char* key, int fallback);

// The model note, or null when it has no string on the track: a drum note takes the string of its place
// among the beat's sounding notes, any other note its own "string" (counted from 0).
Json makeNote(const Json& note, const Json& beat, bool percussion, int noteIndex, int stringCount, int velocity);

// The model bend of a bend or tremolo-bar object, or null when it has no points.
Json bend(const Json& shape);

}
