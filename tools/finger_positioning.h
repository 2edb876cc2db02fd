#pragma once
// Chooses new strings and frets for the notes of a bar range of one track so that every chord is played low on
// the neck, with a narrow hand span and little movement from the chord before, each note keeping the pitch it
// sounds, and the notes sounding together in a shape a hand plays: strings in the order of the pitches, a slide
// or hammer-on on one string, one note a string at a time, within one hand span. Works on the track's JSON in
// place and keeps no state between calls.
#include "model/json.h"

#include <cstddef>
#include <functional>

namespace tesk::editing {

// Told after each chord (chords placed so far, chords in the range); answering false stops the work.
using PositioningProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Positions bars firstBar..lastBar (0-based, both included); nothing changes when firstBar > lastBar. Tied notes,
// the notes they continue and dead notes keep their places, and so do the notes outside the range, which the
// notes sounding with them make room for; grace, trill and tapped frets move with their note, a natural harmonic
// goes only to a node that sounds it, and a note that its finger bends, shakes or slides (or that a slide reaches)
// goes on no open string. The notes of every beat of the range end in string order. A chord
// with a note that no string holds within the frets stays as it was. Malformed notes make the JSON library throw
// (the track may then be partly rewritten: callers work on a copy). Returns false when the progress callback
// stopped the work, the track then partly rewritten as well.
bool automaticPosition(Json& track, int firstBar, int lastBar, const PositioningProgress& progress = {});

}
