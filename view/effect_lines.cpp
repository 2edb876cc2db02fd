// Vibrato continuation over ties and the spans of alternate-ending brackets.
#include "view/effect_lines.h"

#include <utility>

namespace tesk::engraving {

VibratoFlags vibratoContinuation(const Track& track)
{
    VibratoFlags flags;
    struct Sounding {
        bool note = false;
        bool beat = false;
    };
    std::map<std::pair<int, int>, Sounding> active;  // (voice, string)
    for (const Measure& bar : track.measures) {
        for (const Beat& beat : bar.beats) {
            if (beat.status == 2)
                for (auto it = active.begin(); it != active.end();)
                    it = it->first.first == beat.voice ? active.erase(it) : std::next(it);
            std::uint16_t value = 0;
            for (const Note& note : beat.notes) {
                const std::pair<int, int> key{beat.voice, note.string};
                Sounding inherited;
                if (note.type == 2) {
                    const auto found = active.find(key);
                    if (found != active.end())
                        inherited = found->second;
                }
                const Sounding now{inherited.note || note.vibrato, inherited.beat || beat.vibrato};
                active[key] = now;
                if (now.note)
                    value |= noteVibratoFlag;
                if (now.beat)
                    value |= beatVibratoFlag;
            }
            flags[&beat] = value;
        }
    }
    return flags;
}

std::vector<int> endingMasks(const Track& track)
{
    const auto& bars = track.measures;
    const std::size_t n = bars.size();
    std::vector<int> masks(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int mask = bars[i].repeatAlternative;
        if (mask == 0)
            continue;
        std::size_t end = i;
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

}
