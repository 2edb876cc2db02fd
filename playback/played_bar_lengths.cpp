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

// A new attack: a played or dead note. A tie only holds on what was struck before it.
bool strikes(const Beat& beat)
{
    return beat.status == 1 && std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) {
               return note.type == 3 || (note.type == 1 && note.fret >= 0);
           });
}

}

std::int64_t playedLength(const Measure& bar)
{
    std::int64_t length = bar.length;
    const std::int64_t signatureEnd = std::int64_t(bar.start) + bar.length;
    // Each voice's beats follow one another: once a voice strikes a note past the signature, it holds the bar until
    // its last sounding beat (that note and the ties that hold it) ends.
    std::array<bool, 2> struckLate{};
    for (const Beat& beat : bar.beats) {
        if (beat.start < signatureEnd || !sounds(beat))
            continue;
        bool& late = struckLate[std::size_t(std::clamp(beat.voice, 0, 1))];
        late = late || strikes(beat);
        if (late)
            length = std::max<std::int64_t>(length, std::int64_t(beat.start) + beat.ticks - bar.start);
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
