#pragma once
// Default objects of every model kind, and the small builders every new document object starts from.
#include "model/json.h"

namespace tesk::gp {
// Compact JSON: one object mapping each of the 46 kind names to its default object.
extern const char modelDefaults[];
}

namespace tesk::editing {

// The parsed default objects, keyed by kind name. Built once on first use (from any thread), never changed.
const Json& defaults();

// The integer "value" of an enumeration object such as {"$enum": "Octave", "value": 3}.
int enumValue(const Json& object);

// The enumeration object of the named kind holding the value.
Json makeEnum(const char* name, int value);

// Sets an enumeration member: an object member keeps its other members and gets the integer "value"; any other
// member (missing, null, a number) becomes makeEnum(enumName, value).
void setEnum(Json& object, const char* key, const char* enumName, int value);

// A rest of the given Duration: a fresh "Beat" with status 2 and no notes; its start is left for the timeline.
Json restBeat(const Json& duration);

// A new document with one six-string track and one empty bar of 4/4.
Json blankScore();

}
