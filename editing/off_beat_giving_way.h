#pragma once
// Of the mix-table changes between beats, the settings that a beat starting where one is heard sets itself after it:
// playback applies the changes of one instant by track, bar, voice and beat, the last one heard, so that such a
// beat's own setting stands and the change's is never heard.
#include "model/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tesk::editing {

// A setting of a change between beats that gives way: its kind ("tempo", "volume") and what the change sets, and the
// beat whose own change sets the same over it, with what it sets.
struct GivenWaySetting {
    std::string key;
    Json item;
    int track = 0;
    int bar = 0;
    int voice = 0;
    std::int64_t tick = 0;
    Json own;
};

// Per change between beats, in the order offBeatChanges lists them, the settings that give way, kind by kind. A
// beat's own setting stands over the change's where it reaches every track the change's does: a tempo, an
// instrument or level of the same track, or a level for all tracks.
std::vector<std::vector<GivenWaySetting>> settingsGivingWay(const Json& document);

}
