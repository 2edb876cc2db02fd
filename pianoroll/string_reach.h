#pragma once
// Where a pitch can be played on a track's strings: the capo each string sees, the pitch a fretted note sounds,
// the strings that reach a pitch within the fret range, and how long a note sounds. The piano roll's placement
// test, its playable rows and its note bars all count by these rules.
#include "model/score.h"

#include <cstdint>

namespace tesk::pianoRoll {

// The frets of a track: its document "fretCount" (24 when missing or not a whole number), limited to 0..99.
int fretCount(const Score& score, int track);

// The capo string (1-based) sees: the track's capo, except none on the short fifth string of a five-string banjo
// whose capo sits below the fifth fret.
int stringCapo(const Track& track, int string);

// The pitch of a note: on a percussion track the fret value itself (the drum note), otherwise the open string plus
// the larger of fret and that string's capo.
int soundingPitch(const Track& track, int string, int fret);

// The strings on which the pitch (without any display transposition) sounds at a fret from the string's capo up to
// fretCount, bit k standing for string k + 1. A fixed string (1-based, above 0) gives just that string when the
// track has it. Strings beyond the 64th are never reported.
std::uint64_t stringMask(const Track& track, int fretCount, int pitch, int fixedString);

// Some string of the track sounds the pitch (without display transposition); on a percussion track any MIDI note.
bool isPitchPlayable(const Track& track, int fretCount, int pitch);

// How long a note sounds: durationPercent of its beat's played ticks, to the nearest tick (halves away from zero),
// at least 1 and at most the largest tick.
int soundingLength(double durationPercent, int beatTicks);

}
