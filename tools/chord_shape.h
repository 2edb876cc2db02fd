#pragma once
// Where notes sounding together must change strings, the shape of the chord a guitarist plays: under one hand,
// strings in the order of the pitches, as few notes moved and as little as can be.
#include "tools/retune_group.h"

#include <cstddef>

namespace tesk::editing::retuning {

// A beat's search stops after this many partial placements and keeps the best found by then: a beat of seven
// notes on seven strings needs far fewer, and a track has thousands of beats.
inline constexpr std::size_t chordShapeStateLimit = 5000;
// Finger positioning searches every beat further: a chord on up to eight strings never reaches this, while
// close-tuned chords on many strings would otherwise run for minutes.
inline constexpr std::size_t positionStateLimit = 200000;

// Replaces the group's choice with a better shape (ShapeCost) where one exists. The notes it removes stay removed,
// no more octave steps are taken than the choice takes, and no note goes beyond the neck where the choice keeps
// every one on it; among those placements slides and hammer-ons stay on their strings, the fretted notes lie
// within one hand span (else as narrow as they go), the fewest notes are shifted, notes left alone keep their
// places, the strings follow the pitches, beyond the neck too, the fewest notes change strings and the nearest
// strings are taken. A choice that keeps every note on its string at its own pitch stays as it is. `held`: the
// frets that notes of earlier beats still sounding stop, which the hand keeps beside the beat's.
void chooseChordShape(TickGroup& group, const Fretboard& board, HandReach held = {});

// Finger positioning's choice of a beat's places (the group's choice, complete, is the one to beat): of the
// placements with the fewest faults (slides and hammer-ons parted, frets past one hand span, strings across the
// pitches) the one whose hand position costs least (FretSpan, notePositionCost), measured from `reference`.
void choosePosition(TickGroup& group, const Fretboard& board, HandReach held, int reference);

}
