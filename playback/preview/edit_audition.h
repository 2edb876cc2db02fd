#pragma once
// What an edit sounds like: the beats of the edited bar that start at the cursor tick, with the instrument, bank,
// volume and balance of the track's mix lanes and the tempo in force there.
#include <cstdint>

#include "model/json.h"
#include "model/score.h"
#include "playback/mix_automation.h"
#include "playback/playback_sequence.h"

namespace tesk::preview {

struct EditAudition {
    PlaybackSequence sequence;  // no events: nothing to sound
    int bpm = 120;
    int attacks = 0;            // note-ons with a velocity
};

// measure is a bar of the track at `bar`, stored or edited; a stored one is taken compiled from the score. Throws
// the bar compiler's errors for an edited bar the score cannot hold, the event builder's for a channel outside
// 0..63, and the JSON library's for a mistyped track channel.
EditAudition buildEditAudition(const tesk::Score& score, const tesk::mixing::Automation& automation, int track,
                               int bar, const tesk::Json& measure, std::int64_t tick);

}
