/*
 * Reads JSON numbers and booleans as 64-bit integers, bringing values out of range to a limit
 * before the cast, and supplies a fallback for absent members.
 */
#include "tools/json_integer.h"

#include <cmath>

namespace tesk::editing {

std::int64_t jsonInteger(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // std::clamp would pass NaN through to the cast, which is undefined for it; infinities are
        // caught by the clamp.
        if (std::isnan(number))
            return 0;
        // Beyond +-2^62 every value is out of any range the score uses; clamping keeps the conversion defined.
        return std::int64_t(std::clamp(number, -4.6e18, 4.6e18));
    }
    if (value.is_number_unsigned())
        return std::int64_t(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT64_MAX));
    return value.get<std::int64_t>();
}

std::int64_t jsonIntegerOr(const Json& object, const char* key, std::int64_t fallback)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? fallback : jsonInteger(*found);
}

}
