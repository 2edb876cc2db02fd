#pragma once
// The mix-table changes a track carries for the whole song, handed to the other tracks before the track goes.
#include "model/json.h"

#include <set>

namespace tesk::editing {

// Gives the song-wide parts of the mix-table changes on the beats of `track` (a tempo with its name and display,
// and a volume, pan or effect level meant for all tracks) to the other tracks, so that the song keeps them when
// the track is removed. Each goes to a beat of another track that starts when it takes effect, as the track's own
// changes of those kinds there would. Where no other track has a beat then, a tempo stays at its time on the beat
// of another track sounding then, placed inside it as an import places a tempo that falls between beats (a GP5
// file cannot hold it there, and saving asks for it to be aligned to its beat); where no other track has a beat
// in the bar before it, and for a level, it comes with the next beat of any track unless another change of its
// kind comes first. A change that would not have been heard (a later track's change at the same time overrides
// it) is not carried, and one with no beat after it is left out, as the import of a file leaves it. Returns the
// tracks whose bars changed. The document's beat starts must be stamped.
std::set<int> carrySongWideChanges(Json& document, int track);

}
