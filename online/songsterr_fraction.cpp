/*
 * Does exact rational arithmetic on 64-bit numerators and denominators. The constructor, sum and
 * product each hand an unreduced pair in 128 bits to one reducing step, which is where the normal
 * form is set and overflow is thrown. Comparison cross-multiplies and needs no reduction.
 */
#include "online/songsterr_fraction.h"

#include <limits>

namespace songsterrNative {

namespace {

using Wide = __int128;

Wide wideGcd(Wide a, Wide b)
{
    if (a < 0)
        a = -a;
    while (b != 0) {
        const Wide rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Every intermediate product of two 64-bit values fits in 128 bits; only the reduced result must fit in 64.
Fraction normalised(Wide numerator, Wide denominator)
{
    if (denominator == 0)
        denominator = 1;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // The divisor of 0 and d is d, so zero reduces to 0/1. For 6/-4 the sign moves first, giving
    // -6/4, and the divisor 2 then leaves -3/2.
    const Wide divisor = wideGcd(numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    constexpr Wide low = std::numeric_limits<std::int64_t>::min();
    constexpr Wide high = std::numeric_limits<std::int64_t>::max();
    if (numerator < low || numerator > high || denominator > high)
        throw FractionOverflow();
    // Filled field by field, since the two-argument constructor calls this function and would
    // recurse.
    Fraction result;
    result.numerator = static_cast<std::int64_t>(numerator);
    result.denominator = static_cast<std::int64_t>(denominator);
    return result;
}

}

FractionOverflow::FractionOverflow()
    : std::overflow_error("Length out of range")
{
}

Fraction::Fraction(std::int64_t n, std::int64_t d)
{
    *this = normalised(n, d);
}

Fraction Fraction::operator+(const Fraction& other) const
{
    return normalised(Wide(numerator) * other.denominator + Wide(other.numerator) * denominator,
                      Wide(denominator) * other.denominator);
}

Fraction Fraction::operator*(const Fraction& other) const
{
    return normalised(Wide(numerator) * other.numerator, Wide(denominator) * other.denominator);
}

std::strong_ordering Fraction::operator<=>(const Fraction& other) const
{
    // Both denominators are at least 1, so cross-multiplying keeps the order: 1/3 against 2/7
    // compares 7 with 6.
    const Wide left = Wide(numerator) * other.denominator;
    const Wide right = Wide(other.numerator) * denominator;
    return left < right ? std::strong_ordering::less
                        : (left > right ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}
