#include "playback/played_bar_lengths.h"

#include <algorithm>
#include <array>

namespace tesk {

namespace {

bool sounds(const Beat& beat)
{
    return beat.status == 1 &&
           std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.type != 0; });
}

}

std::int64_t playedLength(const Measure& bar)
{
    std::int64_t length = bar.length;
    // Each voice's beats follow one another, so its last beat that sounds ends what it plays.
    std::array<bool, 2> ended{};
    for (auto beat = bar.beats.rbegin(); beat != bar.beats.rend() && !(ended[0] && ended[1]); ++beat) {
        bool& voiceEnded = ended[std::size_t(std::clamp(beat->voice, 0, 1))];
        if (voiceEnded || !sounds(*beat))
            continue;
        voiceEnded = true;
        length = std::max<std::int64_t>(length, std::int64_t(beat->start) + beat->ticks - bar.start);
    }
    return length;
}

std::vector<std::int64_t> playedBarLengths(const Score& score)
{
    std::vector<std::int64_t> lengths;
    if (score.tracks.empty())
        return lengths;
    for (const Measure& bar : score.tracks.front().measures)
        lengths.push_back(bar.length);
    for (const Track& track : score.tracks)
        for (std::size_t b = 0; b < track.measures.size() && b < lengths.size(); ++b)
            lengths[b] = std::max(lengths[b], playedLength(track.measures[b]));
    return lengths;
}

}
