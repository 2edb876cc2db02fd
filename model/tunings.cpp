// Reference tunings and the transposition derived from a tuning's offsets against them.
#include "model/tunings.h"

#include "model/score.h"

#include <cstdint>
#include <map>

namespace tesk {

std::vector<int> defaultTuning(int stringCount)
{
    if (stringCount <= 0)
        return {};
    // Up to five strings the reference is a bass in fourths from G; from six on, a guitar
    // extended downwards in fourths.
    if (stringCount <= 5) {
        std::vector<int> tuning;
        for (int i = 0; i < stringCount; ++i)
            tuning.push_back(43 - 5 * i);
        return tuning;
    }
    std::vector<int> tuning{64, 59, 55, 50, 45, 40};
    for (int i = 6; i < stringCount; ++i)
        tuning.push_back(tuning.back() - 5);
    return tuning;
}

int tuningTransposition(const std::vector<int>& tuning, bool isPercussionTrack)
{
    if (isPercussionTrack || tuning.empty())
        return 0;
    const std::vector<int> reference = defaultTuning(static_cast<int>(tuning.size()));
    std::map<std::int64_t, std::int64_t> countByOffset;
    for (std::size_t i = 0; i < tuning.size(); ++i)
        ++countByOffset[std::int64_t{tuning[i]} - reference[i]];
    const auto stringCount = static_cast<std::int64_t>(tuning.size());
    for (const auto& [offset, count] : countByOffset)
        if (3 * count >= 2 * stringCount)
            return static_cast<int>(-offset);
    return 0;
}

int tuningTransposition(const Track& track)
{
    return tuningTransposition(track.tuning, track.isPercussionTrack);
}

}
