#pragma once
// Where alternate-ending brackets run: the ending each bar lies under, read from the repeat signs of the bars, and
// the ending a bar inserted between two bars joins.
#include "model/measure.h"

#include <vector>

namespace tesk {

// The signs of one bar that decide where an ending's bracket runs.
struct RepeatMarks {
    bool isRepeatOpen = false;
    // -1 for no repeat end.
    int repeatClose = -1;
    // Bit n-1 set for alternate ending n.
    int repeatAlternative = 0;
};

std::vector<RepeatMarks> repeatMarks(const std::vector<Measure>& measures);

// The alternate-ending mask over each bar: a bar's own mask spans the bars after it up to the closing repeat,
// unless a bar opening a repeat or having its own mask comes first; without a closing repeat it covers its bar.
std::vector<int> endingMasks(const std::vector<RepeatMarks>& bars);

// The mask of the ending a bar inserted at `position` (before the bar now there) lies inside: the one over both
// the bar before and the bar after, when the bar before does not close the repeat and the bar after does not open
// one. 0 before an ending's first bar, after its closing bar, at either end of the score and between two endings.
int insertedBarEnding(const std::vector<RepeatMarks>& bars, int position);

}
