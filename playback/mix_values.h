#pragma once
// The mix in force on a track at a tick, in the scales of a mix-table change: what the mix table shows for rows
// the beat's own change does not set.
#include "model/json.h"
#include "playback/mix_automation.h"

#include <cstdint>

namespace tesk {
class Score;
}

namespace tesk::mixing {

// {"instrument", "volume", "balance", "chorus", "reverb", "phaser", "tremolo", "bank", "tempo"}: the program, the
// levels on 0..16 (the lanes' controller values / 8, rounded), the track's stored bank and the tempo in beats per
// minute. Builds the score's automation afresh.
Json valuesAt(const Score& score, int track, std::int64_t tick);

// The same from an automation already built for the score.
Json valuesAt(const Automation& automation, const Score& score, int track, std::int64_t tick);

}
