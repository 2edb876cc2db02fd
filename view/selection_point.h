#pragma once
// One end of a range selection on the score page: a bar and an absolute tick inside or at the start of that bar.
#include <cstdint>

struct SelectionPoint {
    int bar = 0;
    std::int64_t tick = 0;

    friend bool operator==(const SelectionPoint&, const SelectionPoint&) = default;
};
