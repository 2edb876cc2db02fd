/*
 * Looks up members of JSON values and converts them, giving a fallback or an empty value where the
 * type does not match. The typed readers go through one lookup that answers null for a non-object
 * or a missing key, so each of them needs just one null check and one type check. The int
 * conversion and the last two functions take a value directly.
 */
#include "online/songsterr_members.h"

#include "model/checked_numbers.h"

namespace songsterrNative {

const Json* member(const Json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    // The pointer refers into value, so it holds only while value lives and keeps this member.
    const auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

const Json& array(const Json& value, const char* key)
{
    // Static, because the function returns a reference that must outlive the call.
    static const Json empty = Json::array();
    const Json* found = member(value, key);
    return found != nullptr && found->is_array() ? *found : empty;
}

QString text(const Json& value, const char* key, const QString& fallback)
{
    const Json* found = member(value, key);
    if (found == nullptr || !found->is_string())
        return fallback;
    const std::string& bytes = found->get_ref<const std::string&>();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

int toInt(const Json& number)
{
    return tesk::checked::clamped(tesk::checked::numberOnly(number));
}

int number(const Json& value, const char* key, int fallback)
{
    const Json* found = member(value, key);
    return found != nullptr && found->is_number() ? toInt(*found) : fallback;
}

double real(const Json& value, const char* key, double fallback)
{
    const Json* found = member(value, key);
    return found != nullptr && found->is_number() ? found->get<double>() : fallback;
}

bool isTrue(const Json& value, const char* key)
{
    const Json* found = member(value, key);
    return found != nullptr && found->is_boolean() && found->get<bool>();
}

bool flag(const Json& value, const char* key, bool fallback)
{
    const Json* found = member(value, key);
    return found != nullptr && found->is_boolean() ? found->get<bool>() : fallback;
}

bool isInteger(const Json& value)
{
    return value.is_number_integer();
}

std::int64_t wideInteger(const Json& value)
{
    return tesk::checked::numberOnly(value);
}

}
