/*
 * Copies the repeat signs out of the bars and works out from them which ending covers each bar.
 * Signs and masks are both indexed by bar, so the insertion query can simply compare the masks of
 * two neighbours.
 */
#include "model/alternate_endings.h"

namespace tesk {

std::vector<RepeatMarks> repeatMarks(const std::vector<Measure>& measures)
{
    std::vector<RepeatMarks> marks;
    marks.reserve(measures.size());
    for (const Measure& measure : measures)
        marks.push_back({measure.isRepeatOpen, measure.repeatClose, measure.repeatAlternative});
    return marks;
}

std::vector<int> endingMasks(const std::vector<RepeatMarks>& bars)
{
    const std::size_t n = bars.size();
    std::vector<int> masks(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int mask = bars[i].repeatAlternative;
        if (mask == 0)
            continue;
        std::size_t end = i;
        // Example: mask 1 on bar 4 and the closing repeat on bar 6 set end to 6, so bars 4 to 6
        // get 1. If another mask or an opening repeat comes first, end stays at i.
        if (bars[i].repeatClose < 0)
            for (std::size_t j = i + 1; j < n; ++j) {
                if (bars[j].isRepeatOpen || bars[j].repeatAlternative != 0)
                    break;
                if (bars[j].repeatClose >= 0) {
                    end = j;
                    break;
                }
            }
        for (std::size_t k = i; k <= end; ++k)
            masks[k] = mask;
    }
    return masks;
}

int insertedBarEnding(const std::vector<RepeatMarks>& bars, int position)
{
    // Keeps both before and before + 1 valid indexes below.
    if (position <= 0 || static_cast<std::size_t>(position) >= bars.size())
        return 0;
    const auto before = static_cast<std::size_t>(position - 1);
    if (bars[before].repeatClose >= 0 || bars[before + 1].isRepeatOpen)
        return 0;
    const std::vector<int> masks = endingMasks(bars);
    // Two neighbours outside any ending also compare equal and yield their shared 0.
    return masks[before] == masks[before + 1] ? masks[before] : 0;
}

}
