/*
 * Turns each kind of JSON number into a 64-bit integer that saturates instead of wrapping, and
 * narrows such integers to int by refusing or by clamping. integer accepts booleans and leaves the
 * rest to numberOnly, which ends in throwTypeError for anything that is not a number.
 */
#include "model/checked_numbers.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tesk::checked {

namespace {

constexpr auto wideMin = std::numeric_limits<std::int64_t>::min();
constexpr auto wideMax = std::numeric_limits<std::int64_t>::max();

std::int64_t fromDouble(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it has to be caught first.
    if (std::isnan(value))
        return wideMin;
    // 2^63 is exactly representable; anything at or past it cannot be cast without undefined behaviour.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return wideMax;
    if (value <= -limit)
        return wideMin;
    return static_cast<std::int64_t>(value);
}

}

void throwTypeError(const Json& value, const char* expected)
{
    throw Json::type_error::create(302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

std::int64_t numberOnly(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto unsignedValue = value.get<std::uint64_t>();
        // Compared as unsigned, because casting first could turn 2^63 into a negative number that
        // passes as small.
        return unsignedValue > static_cast<std::uint64_t>(wideMax) ? wideMax : static_cast<std::int64_t>(unsignedValue);
    }
    case Json::value_t::number_float:
        return fromDouble(value.get<double>());
    default:
        throwTypeError(value, "number");
    }
}

std::int64_t integer(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return numberOnly(value);
}

int bounded(std::int64_t value, std::int64_t low, std::int64_t high)
{
    if (value < low || value > high)
        throw std::runtime_error("Score value out of bounds");
    // The cast keeps the value only if the caller's low and high themselves lie within int.
    return static_cast<int>(value);
}

int clamped(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<int>::min();
    constexpr std::int64_t high = std::numeric_limits<int>::max();
    return static_cast<int>(value < low ? low : (value > high ? high : value));
}

}
