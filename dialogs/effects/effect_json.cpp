/*
 * Reads integers out of stored effect JSON, reporting whatever is missing or mistyped as an empty
 * optional, which leaves the choice of a default to the caller.
 */
#include "dialogs/effects/effect_json.h"

#include "model/checked_numbers.h"

namespace tesk::effects {

std::optional<int> memberInt(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !(found->is_number() || found->is_boolean()))
        return std::nullopt;
    return checked::clamped(checked::integer(*found));
}

std::optional<int> nestedInt(const Json& object, const char* outer, const char* inner)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(outer);
    if (found == object.end())
        return std::nullopt;
    // memberInt refuses a non-object, so "transition": 3 gives nothing here.
    return memberInt(*found, inner);
}

}
