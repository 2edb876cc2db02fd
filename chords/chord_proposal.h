#pragma once
// The chord the diagram dialog proposes for a beat that carries none: the chord recognised at the cursor (or over
// the range), in the shape the track plays there or else its easiest voicing on the track, named as the track is
// shown.
#include "model/json.h"
#include "model/score.h"

#include <cstdint>

namespace tesk::chords {

// The shape the track plays at the tick when it is a voicing of the detected chord, else the first "Simple"
// voicing of that chord on the track (its tuning, capo and "fretCount", default 24), with the definition written
// in, root and bass moved by the transposition and the name built; null when no chord is detected or none can be
// voiced.
Json proposedChord(const Score& score, int track, std::int64_t first, std::int64_t last, bool range,
                   int transposition, int currentTrack);

// Every chord stored on a beat of the document, in document order (tracks, measures, voices, beats).
Json usedChords(const Json& document);

}
