#pragma once
// A beat cut into pieces of given durations that together sound as the beat did: the first piece strikes, the
// later ones hold on with ties.
#include "model/json.h"

#include <vector>

namespace tesk::editing {

// The pieces of a beat cut into the given durations: only the first piece of the first call keeps the notes'
// attacks, later pieces carry the still sounding notes as ties, and a piece where nothing sounds any more is a
// rest. The marks of the beat's start (text, chord diagram, mix-table change, strum, pick stroke, ...) and of each
// note's attack (accent, grace, bend, slides in and out, ...) stay on that first piece and a dead note is struck
// there alone; a hammer-on or slide to the next note goes with the piece where the note ends; what sounds through
// the beat (vibrato, let ring, palm mute, ...) is kept on every piece. startOffset is where in the beat the first
// of the durations begins. Their starts are left for the caller to stamp.
std::vector<Json> splitBeat(const Json& beat, const std::vector<Json>& parts, bool keepsAttack, int startOffset);

// Whether every note of the beat sounds to its end and can be held on by a tie, so that the beat cut anywhere keeps
// each of its notes, tied, in every piece: no dead note (struck once, in the first piece alone) and none that stops
// before the beat's end (gone from the pieces after it).
bool holdsEveryNote(const Json& beat);

// A beat's written ticks, at least 1.
int writtenTicks(const Json& beat);
// durationPercent of a length over a beat's written ticks, held within 0.001..1000.
double lengthFraction(long long length, int beatTicks);

}
