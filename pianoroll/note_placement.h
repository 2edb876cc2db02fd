#pragma once
// Whether a note of a pitch, start and length can be played on a track at all: every note that sounds at the
// same time needs a string of its own. Other notes may change strings to make room (the edit is written with a
// new string assignment later), but tied and dead notes stay on theirs. Looks only at the bars the new note
// overlaps.
#include "model/score.h"

#include <optional>

namespace tesk::pianoRoll {

// The note being moved, which neither it nor its tied continuations collide with; pitch without transposition.
struct MovedNote {
    int string = 0;
    int pitch = 0;
    long long tick = 0;
};

// tick is absolute, pitch without display transposition. False for a length below 1, a start outside the track's
// bars, a length that would pass the largest tick, or a pitch no string reaches within fretCount. On a percussion
// track any MIDI note fits.
bool notePlaceable(const Track& track, int fretCount, long long tick, int pitch, long long length,
                   const std::optional<MovedNote>& moved);

}
