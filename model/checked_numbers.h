#pragma once
// Number reading for compiled records: the JSON library's conversions made total, and the range checks that
// refuse values a score may not hold.
#include "model/json.h"

#include <cstdint>

namespace tesk::checked {

// A JSON number or boolean as a 64-bit integer, converted the way the library converts to integers (a double is
// truncated toward zero, a boolean gives 0 or 1), but without wrapping: values beyond 64 bits saturate and NaN
// lands below every range. Anything else raises the library's "type must be number" error.
std::int64_t integer(const Json& value);

// The same for fields that accept only JSON numbers: booleans are refused with the library's type error too.
std::int64_t numberOnly(const Json& value);

// The value when it lies in [low, high], else the runtime error "Score value out of bounds".
int bounded(std::int64_t value, std::int64_t low, std::int64_t high);

// A value for a field without a range of its own, clamped to int so that nothing wraps.
int clamped(std::int64_t value);

// The library's type error for a value of the wrong kind, with the library's own wording.
[[noreturn]] void throwTypeError(const Json& value, const char* expected);

}
