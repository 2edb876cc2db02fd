#include "playback/channel_visits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tesk {

namespace {

using Interval = std::pair<std::int64_t, std::int64_t>;

std::size_t slotOf(int port, int channel)
{
    return std::size_t((port - 1) * 16 + channel);
}

}

std::vector<BusyIntervals> markChannelVisits(const std::vector<PlannedTrack>& tracks)
{
    // Every span a track places on a channel other than its own, by port and channel.
    std::array<std::vector<Interval>, 64> visits;
    for (const PlannedTrack& track : tracks) {
        if (!track.audible)
            continue;
        const std::vector<NoteSpan>& spans = *track.spans;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const SpanChannel& placed = (*track.plan)[i];
            if (!placed.plain && placed.channel >= 0 && placed.channel != track.channel)
                visits[slotOf(track.port, placed.channel)].emplace_back(spans[i].start, spans[i].end);
        }
    }

    std::vector<BusyIntervals> visited(tracks.size());
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const PlannedTrack& track = tracks[t];
        std::vector<Interval>& others = visits[slotOf(track.port, track.channel)];
        if (!track.audible || others.empty())
            continue;
        std::sort(others.begin(), others.end());
        for (const auto& [start, end] : others)
            visited[t].insert(start, end);

        // The track's notes on its own channel in the order they start: plain ones, effect spans that found it free,
        // and those that found no channel and step through their semitones there.
        const std::vector<NoteSpan>& spans = *track.spans;
        ChannelPlan& plan = *track.plan;
        std::vector<std::pair<std::int64_t, std::size_t>> own;
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (spans[i].start < spans[i].end && (plan[i].plain || plan[i].channel == track.channel || plan[i].channel < 0))
                own.emplace_back(spans[i].start, i);
        std::sort(own.begin(), own.end());
        std::size_t next = 0;
        for (const auto& [start, index] : own) {
            bool since = false;
            for (; next < others.size() && others[next].first < start; ++next)
                since = true;
            plan[index].reclaims = since;
        }
    }
    return visited;
}

}
