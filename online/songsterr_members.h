#pragma once
// Defensive reading of the tab service's notation JSON: a member of the wrong type counts as missing, numbers
// are cut toward zero and saturate instead of wrapping, and nothing here throws.
#include <QString>

#include <cstdint>

#include "model/json.h"

namespace songsterrNative {

using tesk::Json;

// The member when value is an object holding key, else null.
const Json* member(const Json& value, const char* key);

// The member when it is an array, else one shared empty array.
const Json& array(const Json& value, const char* key);

// The member decoded from UTF-8 when it is a string, else the fallback.
QString text(const Json& value, const char* key, const QString& fallback = QString());

// A JSON number cut toward zero and clamped to int (saturating, NaN as the lowest int).
int toInt(const Json& number);

// The member as an int when it is a number, else the fallback.
int number(const Json& value, const char* key, int fallback);

// The member as a double when it is a number, else the fallback.
double real(const Json& value, const char* key, double fallback);

// True only when the member is the boolean true.
bool isTrue(const Json& value, const char* key);

// The member when it is a boolean, else the fallback.
bool flag(const Json& value, const char* key, bool fallback);

// A JSON integer (signed or unsigned), floating values excluded.
bool isInteger(const Json& value);

// A JSON integer as 64 bits, saturating.
std::int64_t wideInteger(const Json& value);

}
