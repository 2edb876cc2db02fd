#include "formats/gp/save_integer.h"

#include "model/checked_numbers.h"

namespace tesk::gp {

std::int64_t modelInteger(const Json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_object()) {
        const Json& inner = value.at("value");
        // An enumeration holds a plain number; a nested object would be a malformed model.
        return inner.is_null() ? 0 : checked::integer(inner);
    }
    return checked::integer(value);
}

const Json& modelList(const Json& parent, const char* key)
{
    static const Json empty = Json::array();
    const Json& list = parent.at(key);
    if (list.is_null())
        return empty;
    if (!list.is_array())
        checked::throwTypeError(list, "array");
    return list;
}

}
