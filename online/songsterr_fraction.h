#pragma once
// Exact lengths and positions in whole notes, as the tab service's rhythms need them: a dotted triplet of a
// sixty-fourth is no whole number of ticks. Arithmetic that would leave 64 bits throws, so an absurd length
// from outside is noticed instead of wrapping.
#include <compare>
#include <cstdint>
#include <stdexcept>

namespace songsterrNative {

// A numerator or denominator of a result no longer fits in 64 bits.
class FractionOverflow : public std::overflow_error {
public:
    FractionOverflow();
};

// Always normalised: denominator at least 1, the sign in the numerator, no common divisor; zero is 0/1.
struct Fraction {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    Fraction() = default;
    // A zero denominator counts as 1. Throws FractionOverflow only for a result of 2^63 (INT64_MIN over -1).
    Fraction(std::int64_t numerator, std::int64_t denominator);

    Fraction operator+(const Fraction& other) const;
    Fraction operator*(const Fraction& other) const;

    bool operator==(const Fraction& other) const = default;
    // Exact, by cross-multiplication in 128 bits.
    std::strong_ordering operator<=>(const Fraction& other) const;
};

}
