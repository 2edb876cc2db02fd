#pragma once
// The mix of a score over time: per track the instrument, volume, balance and effect-level lanes, and the score's
// tempo lane, built from the mix-table changes that beats carry.
#include "model/measure.h"
#include "playback/mix_lane.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tesk {
class Score;
}

namespace tesk::mixing {

// A track's lanes follow this order; "tempo" names the score's tempo lane.
inline constexpr std::array<std::string_view, 8> keys{"instrument", "volume", "balance", "chorus",
                                                      "reverb",     "phaser", "tremolo", "tempo"};

enum class LaneKey : int { Instrument, Volume, Balance, Chorus, Reverb, Phaser, Tremolo };

struct TrackLanes {
    std::array<Lane, 7> lanes;

    Lane& operator[](LaneKey key) { return lanes[static_cast<std::size_t>(key)]; }
    const Lane& operator[](LaneKey key) const { return lanes[static_cast<std::size_t>(key)]; }
};

struct Automation {
    std::vector<TrackLanes> tracks;
    Lane tempo;
};

// The score tick at which a beat's mix-table change takes effect: the beat start plus the change's "_gpifOffset"
// (imported changes that fall between beats carry it).
std::int64_t changeTick(const Beat& beat);
// The same for a change, or one of its later tempos, on a beat that starts at beatStart.
std::int64_t changeTick(std::int64_t beatStart, const Json& change);

// The tempo changes an import keeps inside a beat after the change's own ("_gpifLaterTempos"), in their order:
// each an object holding "_gpifOffset", "tempo", "tempoName" and "hideTempo", read as a change of its own. Entries
// that are not objects are left out; a change without any gives none.
std::vector<const Json*> laterTempos(const Json& change);

}

namespace tesk {

// Every lane finalized. Throws the JSON library's type error when a track's "channel" is not an object.
mixing::Automation buildMixAutomation(const Score& score);

}
