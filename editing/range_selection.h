#pragma once
// The page's range selection as the commands over a range read it: its two anchors taken field by field, the
// smaller and the larger bar, the smaller and the larger tick.
#include <cstdint>

class ScorePage;

namespace tesk::editing {

struct SelectedRange {
    int firstBar;
    int lastBar;
    std::int64_t firstTick;
    std::int64_t lastTick;
};

SelectedRange selectedRange(const ScorePage& page);

}
