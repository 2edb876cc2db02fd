#pragma once
// Chooses new strings and frets for the notes of a bar range of one track so that every chord is played low on
// the neck, with a narrow hand span and little movement from the chord before, each note keeping the pitch it
// sounds. Works on the track's JSON in place and keeps no state between calls.
#include "model/json.h"

#include <cstddef>
#include <functional>

namespace tesk::editing {

// A chord's search stops after this many partial assignments and writes the best complete one found by then:
// chords on up to eight strings never reach it, while close-tuned chords on many strings would otherwise run
// for minutes.
inline constexpr std::size_t positioningStateLimit = 200000;

// Told after each chord (chords placed so far, chords in the range); answering false stops the work.
using PositioningProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Positions bars firstBar..lastBar (0-based, both included); nothing changes when firstBar > lastBar. Tied notes,
// the notes they continue and dead notes keep their strings; grace and trill frets move with their note; the
// notes of every beat of the range end in string order. A chord with more notes than strings, or whose notes
// cannot all have strings of their own, stays as it was. Malformed notes make the JSON library throw (the track
// may then be partly rewritten: callers work on a copy). Returns false when the progress callback stopped the
// work, the track then partly rewritten as well.
bool automaticPosition(Json& track, int firstBar, int lastBar, const PositioningProgress& progress = {});

}
