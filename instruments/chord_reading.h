#pragma once
// Checked reads of the members of "Chord" objects. Chords come from score files, from the settings' chord library
// and from list items, so a member may be missing or of another type; every read falls back to a default
// instead of throwing inside a paint event or a slot.
#include "model/json.h"

#include <string>
#include <vector>

namespace tesk::chords {

// An integral number (a float with no fraction counts) within the int range, else the fallback.
int intOr(const Json& value, int fallback);
int intMember(const Json& object, const char* key, int fallback);
bool boolMember(const Json& object, const char* key, bool fallback);
std::string textMember(const Json& object, const char* key);
// The "value" of an enumeration member ({"$enum", "value"}), else the fallback.
int enumMember(const Json& object, const char* key, int fallback);
// A member array read as frets: entries that are no integer count as -1 (not played); empty when absent.
std::vector<int> fretList(const Json& object, const char* key);
// The finger value of slot i of "fingerings" ({"$enum": "Fingering", "value"} or a bare number); -2 when absent.
int fingerAt(const Json& chord, std::size_t i);

}
