#pragma once
// Where notes sounding together must change strings, the shape of the chord a guitarist plays: under one hand,
// strings in the order of the pitches, as few notes moved and as little as can be.
#include "tools/retune_group.h"

#include <cstddef>

namespace tesk::editing::retuning {

// A beat's search stops after this many partial placements and keeps the best found by then: a beat of seven
// notes on seven strings needs far fewer, and a track has thousands of beats.
inline constexpr std::size_t chordShapeStateLimit = 5000;

// Replaces the group's choice with a better shape where one exists. The notes it removes stay removed, and no more
// notes go beyond the neck nor more octave steps are taken than the choice takes; among those placements the
// fretted notes lie within one hand span (else as narrow as they go), notes left alone keep their places, the
// strings follow the pitches where they can, the fewest notes change strings and the nearest strings are taken.
// A choice that keeps every note on its string stays as it is.
void chooseChordShape(TickGroup& group, const Fretboard& board);

}
