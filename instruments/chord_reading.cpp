/*
 * Reads numbers, flags, texts and lists out of JSON whose shape may be wrong: an unexpected type
 * or an absent key yields a fallback value. intOr decides what counts as an integer, and the
 * integer, enumeration, fret and finger reads go through it, so a change there reaches them all.
 * The functions keep no state and leave the JSON they are given unchanged.
 */
#include "instruments/chord_reading.h"

#include <cmath>
#include <limits>

namespace tesk::chords {

int intOr(const Json& value, int fallback)
{
    if (value.is_number_integer()) {
        // Unsigned values are compared before any signed read: 18446744073709551615 taken as a
        // signed 64-bit number would be -1 and pass as a valid int.
        if (value.is_number_unsigned())
            return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max()) ? value.get<int>()
                                                                                                 : fallback;
        const std::int64_t number = value.get<std::int64_t>();
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() ? int(number)
                                                                                                       : fallback;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The range is checked before the cast because converting an out-of-range double to int is
        // undefined; 3.0 gives 3 and 3.5 the fallback.
        if (std::isfinite(number) && number == std::floor(number) && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max())
            return int(number);
    }
    return fallback;
}

int intMember(const Json& object, const char* key, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    return found == object.end() ? fallback : intOr(*found, fallback);
}

bool boolMember(const Json& object, const char* key, bool fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

std::string textMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int enumMember(const Json& object, const char* key, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    // A bare number under the key gives the fallback here, whereas fingerAt accepts one.
    return intMember(*found, "value", fallback);
}

std::vector<int> fretList(const Json& object, const char* key)
{
    std::vector<int> frets;
    if (!object.is_object())
        return frets;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return frets;
    // The cap bounds only the memory reserved up front; longer lists are still read whole.
    frets.reserve(std::min<std::size_t>(found->size(), 64));
    for (const Json& fret : *found)
        frets.push_back(intOr(fret, -1));
    return frets;
}

int fingerAt(const Json& chord, std::size_t i)
{
    if (!chord.is_object())
        return -2;
    const auto found = chord.find("fingerings");
    if (found == chord.end() || !found->is_array() || i >= found->size())
        return -2;
    const Json& entry = (*found)[i];
    return entry.is_object() ? intMember(entry, "value", -2) : intOr(entry, -2);
}

}
