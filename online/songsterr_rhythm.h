#pragma once
// Rhythm of the tab service's beats: written lengths as exact fractions of a whole note, the model Duration
// that writes a beat's length, positions of automations and the model beat found at a position.
#include <cstdint>

#include "model/json.h"
#include "online/songsterr_fraction.h"

namespace songsterrNative {

using tesk::Json;

// The "times" of a tuplet of n notes: 2 for 3, 4 for 5..7, 8 for 9..13, else 1.
int tupletTimes(int n);

// 1/value (a value below 2 counting as 1), with 1 to 15 dots (other counts add nothing), times/enters (enters
// below 2 counting as 1). Throws FractionOverflow for absurd inputs.
Fraction durationFraction(int value, int dots, int enters, int times);

// The length of the longest voice of a notation measure, grace beats left out; 0/1 without voices. Throws
// FractionOverflow when a voice's length cannot be held.
Fraction measureLength(const Json& measure);

// The model "Duration" that writes the beat's rhythm: exactly when the service's form has one, else the first
// plain, dotted or tuplet form of the same length, else the nearest the beat's own members allow.
Json duration(const Json& beat);

// The same rhythm written into an existing model "Duration" (value, dotted, tuplet), as a beat copied from its
// template holds one.
void writeDuration(const Json& beat, Json& target);

// The member as a position in whole notes: integers as whole notes, or as ticks of 3840 a whole note when
// integerTicks; floating values to the nearest tick; [n, d] pairs as n/d; anything else 0/1. Throws
// FractionOverflow for a value beyond 64 bits.
Fraction fraction(const Json& object, const char* key, bool integerTicks);

// The first beat of the model measure's first voice that starts at or after numerator/denominator, else its
// last beat; null when the voice has no beats. Throws FractionOverflow when the beats' starts cannot be held.
Json* beatAt(Json& measure, std::int64_t numerator, std::int64_t denominator);

}
