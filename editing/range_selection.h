#pragma once
// The page's range selection as the commands over a range read it: its two anchors taken field by field, the
// smaller and the larger bar, the smaller and the larger tick.
#include <cstdint>

class ScorePage;

namespace tesk {
class Score;
}

namespace tesk::editing {

struct SelectedRange {
    int firstBar;
    int lastBar;
    std::int64_t firstTick;
    std::int64_t lastTick;
};

SelectedRange selectedRange(const ScorePage& page);

// Keeps the range selection on bars the score still has, once an edit took bars out: a selection of whole bars that
// reaches past the last bar ends at the last bar, any other selection that does is turned off, and a selection
// extended from the keyboard no longer grows from a bar that is gone. Returns whether the selection changed.
bool fitSelectionToScore(ScorePage& page, const Score& score);

}
