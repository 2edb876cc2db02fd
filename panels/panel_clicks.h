#pragma once
// What a click on a panel removes from the cursor bar before it would enter anything: the notes of the cursor
// beat that already sound the clicked key, drum note or position.
#include "model/json.h"
#include "model/score.h"

#include <cstdint>

namespace tesk::panels {

// Removes, from the beats of the voice that start at the tick, every note whose shown pitch (the drum note on a
// percussion track, else the open string plus the larger of fret and capo, plus the transposition) is the pitch;
// a beat left without notes becomes a rest. Notes on strings the track lacks are kept. True when any went.
bool removeKeyboardPitch(Json& measure, int voice, std::int64_t tick, const Track& track, int pitch,
                         int transposition);

// The same for a drum note, in both voices.
bool removeDrumNote(Json& measure, std::int64_t tick, int drumNote);

// Whether the beat of the voice holds a note on the string with the fret (a fretboard click then removes it);
// under a capo every fret up to the capo's is the one place the capo stands on.
bool beatHasPosition(const Json& measure, int voice, int beat, int string, int fret, int capo = 0);

}
