#pragma once
// Sets one property of every note lying on chosen strings over a range of bars: the let-ring or palm-mute flag,
// or the velocity. The value is set, not toggled, so "No" clears a flag that was set.
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk::editing {

struct StringSelection {
    std::string effectKey;                  // "letRing", "palmMute" or "velocity"
    std::vector<int> tracks;                // the chosen tracks' indices
    int firstBar = 1;                       // 1-based, both included; nothing when lastBar < firstBar
    int lastBar = 0;
    int voices = 0;                         // 0 both voices, 1 the first, 2 the second
    std::vector<std::optional<Json>> values; // entry s - 1: the value for string s, none when it is not chosen
    // With the range selection only beats starting within its ticks keep the change.
    bool useSelection = false;
    int selectionFirstBar = -1;             // 0-based
    int selectionLastBar = -1;
    std::int64_t selectionFirstTick = 0;
    std::int64_t selectionLastTick = 0;
};

// Applies the selection to `result`, a copy of `song`; beats of selected bars outside the selection's ticks are
// copied back from `song`. Missing or mistyped structure makes the JSON library throw.
void applyStringSelection(Json& result, const Json& song, const StringSelection& selection);

}
