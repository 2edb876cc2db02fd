#pragma once
// Whether a track has notes, how many, and which lie beyond its neck, for the questions a change of its strings
// or frets asks before it is applied, and for telling the user how many notes a retuning had to drop.
#include "model/json.h"
#include "tools/struck_tie_places.h"

#include <set>

namespace tesk::editing {

// True at the first beat of any voice of any measure whose "notes" is neither null nor empty. A missing
// "measures", "voices", "beats" or "notes" reads as empty; one that is there but not a list (or an element that
// is not an object) throws "The track's notes cannot be read." rather than being taken for no notes.
bool hasNotes(const Json& track);

// The number of notes of the track, read the same way.
long long noteCount(const Json& track);

// Where a pitched track holds notes its neck cannot reach: a fret (the note's own, its grace note's or its
// trill's) above the track's "fretCount" (24 when missing). Nothing on a drum track, whose frets are drum keys.
struct NotesBeyondNeck {
    int fretCount = 24;
    std::set<int> bars;  // from 0
    int highestFret = 0;
};
NotesBeyondNeck notesBeyondNeck(const Json& track);

// Retunes on the neck (retuneOnNeck) the way the unplayable-notes question chose: octave shift first (what still
// does not fit is removed) or deleting what does not fit. Returns how many notes were removed, for the status bar.
// A tie in `struckTies` holds nothing and is placed as the note it sounds.
long long retuneRemovingUnplayable(const Json& oldTrack, Json& newTrack, bool octaveShift,
                                   const NotePlaces& struckTies = {});

}
