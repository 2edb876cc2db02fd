#pragma once
// The Mix Table settings each track hears at a bar line (its instrument, volume, pan, the other levels and the wah),
// given back there after bars before it were taken out, replaced or put in, so that the bars after the edit play
// as they did.
#include "model/json.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tesk::editing {

// A setting as a track hears it: the item that set it last (null while the track's channel still holds), where
// that item stands in playback's order, and the ticks of its ramp still to go.
struct HeldSetting {
    Json item;
    std::int64_t tick = 0;
    std::int64_t beat = -1;
    std::int64_t rampLeft = 0;
};

// The settings a track holds, by their keys in a Mix Table change: the instrument, the levels, the wah.
inline constexpr std::size_t heldSettingCount = 8;
inline constexpr std::array<const char*, heldSettingCount> heldSettingKeys{
    "instrument", "volume", "balance", "chorus", "reverb", "phaser", "tremolo", "wah"};

// Each track's settings, in track order; empty where there is no bar line to keep them at.
using HeldSettings = std::vector<std::array<HeldSetting, heldSettingCount>>;

// What each track hears just before the start of the bar (from 0): the changes heard before then, applied in
// playback's order, a level for all tracks on every track. None for a bar outside the score. The document's beat
// starts must be stamped.
HeldSettings settingsHeldAt(const Json& document, int bar);

// Gives each track, at the start of the bar (from 0, the document stamped), what it heard there before the edit
// and hears no longer, with what is left of a ramp under way; not what a change at that instant sets for the
// track itself, which still wins. `handedOn` holds the levels for all tracks the caller hands on at that instant,
// ahead of every change there, which the tracks will hear. Where every track heard one level for all tracks, it
// comes back as that one level, ahead of every change there; otherwise each track's comes back as its own, on its
// beat that starts then.
void keepHeldSettings(Json& document, int bar, const HeldSettings& held, const Json& handedOn);

}
