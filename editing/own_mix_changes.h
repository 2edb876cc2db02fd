#pragma once
// What cleared beats set for their own track in the Mix Table (instrument, volume, pan and the other levels, the
// wah), kept in force at its time on the rests left in the cleared bars.
#include "editing/song_wide_changes.h"
#include "model/json.h"

#include <cstdint>
#include <vector>

namespace tesk::editing {

// The part of a leaving beat's mix-table change that is its track's own, the song-wide items (carried elsewhere)
// taken out: where it stood, and the change holding the rest.
struct OwnMixChange {
    int track = 0;
    int voice = 0;
    std::int64_t tick = 0;
    Json change;
};

// The own parts of the mix-table changes on the leaving beats, in playback's order; the document's beat starts
// must be stamped.
std::vector<OwnMixChange> ownMixChanges(const Json& document, const LeavingBars& leaving);

// Puts each back on a beat of its track and voice starting at its time, the rests of an emptied bar cut there,
// joining what that beat already changes; where no beat can start then, on the beat it falls in, heard as far
// after that beat's start as before.
void keepOwnMixChanges(Json& document, const std::vector<OwnMixChange>& changes);

}
