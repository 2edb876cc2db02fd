#pragma once
// The note effects a GP5 file holds in another form than older files give them, without changing how the note
// sounds or looks: an artificial harmonic without pitch and octave (version 3 files) sounds the octave of its
// fretted note and is stored as that pitch class one octave up; a dead grace note of fret -1 (versions 3 and 4)
// is drawn as an "x" and plays the open string like fret 0, and is stored as a dead grace of fret 0.
#include "model/json.h"

namespace tesk::gp {

// The harmonic as a GP5 file holds it for this note (its "string" and "value") of this track: an artificial
// harmonic lacking its pitch or its octave gets the pitch class of the fretted note (open string plus the larger
// of fret and capo) and octave 1; any other harmonic, or one on a string the track lacks, is returned as it is.
Json storedHarmonic(const Json& harmonic, const Json& note, const Json& track);

// The grace note as a GP5 file holds it: a dead grace of fret -1 on a track that is not a drum track gets fret 0
// (on a drum track the fret is the drum key, which 0 would make sound); any other as it is.
Json storedGrace(const Json& grace, const Json& track);

// Whether a grace note of fret -1 is one storedGrace gives fret 0.
bool isStorableDeadGrace(const Json& grace, const Json& track);

// Gives a note's effect the stored harmonic and grace note, in place.
void storeNoteEffects(Json& note, const Json& track);

}
