#pragma once
// How the effect dialogs read the stored effect they open on: a member counts as an integer when it is any JSON
// number (a fraction truncated toward zero) or a boolean; anything else is absent, so an imported effect with a
// missing or mistyped member opens on the dialog's default instead of failing.
#include "model/json.h"

#include <optional>

namespace tesk::effects {

// object[key] as an integer when `object` is an object holding a number or boolean there.
std::optional<int> memberInt(const Json& object, const char* key);

// object[outer][inner] likewise, when object[outer] is an object ("duration"."value", "transition"."value").
std::optional<int> nestedInt(const Json& object, const char* outer, const char* inner);

}
