#pragma once
// The direction signs a bar can carry: jump targets (Coda, Segno, Fine, ...) and the instructions that jump to them.
#include <array>
#include <string_view>

namespace tesk::directions {

struct Sign {
    std::string_view commandId;
    std::string_view label;
    bool isTarget;
};

// Targets first, then instructions; the labels are what documents store and repeat expansion matches.
const std::array<Sign, 19>& signs();

// The sign a jump goes to, as playback finds it: "Segno" for "Da Segno al Fine", "Segno Segno" for "Da Segno Segno",
// "Coda" for "Da Coda" and "Double Coda" for "Da Double Coda"; empty for a Da Capo, which goes to the first bar, and
// for any other name.
std::string_view jumpTarget(std::string_view jump);

}
