#pragma once
// How the save checks and the save comparison read a number of the model: the enumeration form
// {"$enum", "value"} gives its "value", null gives 0, any JSON number its integer part.
#include "model/json.h"

#include <cstdint>

namespace tesk::gp {

// 0 for null, the "value" member of an object, the integer part of a number (saturating at 64 bits),
// 0 or 1 for a boolean; anything else raises the JSON library's "type must be number" error.
std::int64_t modelInteger(const Json& value);

// The array held by parent[key]: an empty array for null, the library's type error for any other
// non-array value and its key-not-found error when the member is missing.
const Json& modelList(const Json& parent, const char* key);

}
