#pragma once
// Where a track's tied notes hold nothing and are struck again, by the rule the page, playback and the export
// share (model/tie_chain.h), told by place so that the pitch tools can read the track's JSON by it: such a tie is
// moved, placed and checked as the note it sounds, and only a tie that holds its note follows that note.
#include "model/json.h"
#include "model/score.h"

#include <array>
#include <cstddef>
#include <set>

namespace tesk::editing {

// A note of a track: its bar, voice, beat in that voice and position in that beat, all from 0.
using NotePlace = std::array<std::size_t, 4>;
using NotePlaces = std::set<NotePlace>;

// The struck ties of a compiled track, whose bars hold every beat and note of its JSON in order.
NotePlaces struckTiePlaces(const Track& track);

// The same for a track of a song, compiled against the song's bar headers; a track that cannot be compiled (a
// fixture without the members a score needs) has every tie held, as the placement reads ties without this.
NotePlaces struckTiePlaces(const Json& track, const Json& measureHeaders);

}
