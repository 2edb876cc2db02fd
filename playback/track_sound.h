#pragma once
// What playback makes of one track's notes on their own, in score ticks: every sounding note with its start, end,
// pitch, velocity and effects, after ties, let ring, links to the next note and legato runs. An edit that changes
// the beats but leaves this as it was leaves the track sounding as it did.
#include "model/score.h"
#include "playback/note_span.h"

#include <vector>

namespace tesk {

// The sounding notes of a track whose bars are swung already (see swingBar); autoLetRing as the track's settings
// say.
std::vector<NoteSpan> trackSound(const Track& swungTrack, bool autoLetRing);

}
