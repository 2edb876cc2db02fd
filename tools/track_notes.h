#pragma once
// Whether a track has notes and how many, for the questions a tuning change asks before it moves any note, and
// for telling the user how many notes a retuning had to drop.
#include "model/json.h"

namespace tesk::editing {

// True at the first beat of any voice of any measure whose "notes" is neither null nor empty. A missing
// "measures", "voices", "beats" or "notes" reads as empty; one that is there but not a list (or an element that
// is not an object) throws "The track's notes cannot be read." rather than being taken for no notes.
bool hasNotes(const Json& track);

// The number of notes of the track, read the same way.
long long noteCount(const Json& track);

// Retunes the way the unplayable-notes question chose: octave shift first (what still does not fit is removed)
// or deleting what does not fit. Returns how many notes were removed, for the status bar.
long long retuneRemovingUnplayable(const Json& oldTrack, Json& newTrack, bool octaveShift);

}
