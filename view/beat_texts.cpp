#include "view/beat_texts.h"

#include "model/font_roles.h"

#include <algorithm>

namespace tesk::layout {

double beatTextHeight(const Beat& beat)
{
    if (beat.text.empty())
        return 0;
    const int size = fonts::active[fonts::Role::BeatText].size;
    const double line = size > 0 ? size * 96.0 / 72.0 * 1.1 : 11.225196743011475;
    return line * static_cast<double>(1 + std::count(beat.text.begin(), beat.text.end(), '\n'));
}

bool textShownAbove(const Score& score, const std::vector<int>& rowTracks, std::size_t systemFirst, std::size_t row,
                    int bar, const Beat& beat)
{
    if (beat.text.empty() || bar < 0)
        return false;
    for (std::size_t above = systemFirst; above < row && above < rowTracks.size(); ++above) {
        const auto track = static_cast<std::size_t>(rowTracks[above]);
        if (track >= score.tracks.size() || static_cast<std::size_t>(bar) >= score.tracks[track].measures.size())
            continue;
        const Measure& measure = score.tracks[track].measures[static_cast<std::size_t>(bar)];
        if (std::any_of(measure.beats.begin(), measure.beats.end(), [&](const Beat& other) {
                return other.status != 0 && other.start == beat.start && other.text == beat.text;
            }))
            return true;
    }
    return false;
}

}
