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

}
