/*
 * Gathers the mix-table changes of a score into one list ordered by tick and answers from it what
 * a bar's row has to show. collectChanges builds the list, tempoRampEnds derives a parallel array
 * of how far tempo ramps reach, and tempoRowHeight takes both for one bar's tick range. The two
 * vectors must come from the same list, because entry k of one is read as belonging to change k of
 * the other.
 */
#include "view/mix_changes.h"

#include "model/score.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tesk::mixing {

namespace {

// The pointer refers into the change itself, so it holds just as long as that Json lives
// unmodified; a missing key or a value that is not an object gives null.
const Json* itemOf(const Json& change, const char* key)
{
    if (!change.is_object())
        return nullptr;
    const auto it = change.find(key);
    return it != change.end() && it->is_object() ? &*it : nullptr;
}

bool forAllTracks(const Json* item)
{
    if (!item)
        return false;
    const auto it = item->find("allTracks");
    return it != item->end() && it->is_boolean() && it->get<bool>();
}

}

std::vector<MixChange> collectChanges(const Score& score)
{
    std::vector<MixChange> changes;
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const std::vector<Measure>& bars = score.tracks[t].measures;
        for (std::size_t b = 0; b < bars.size(); ++b) {
            const Measure& bar = bars[b];
            const std::int64_t barEnd = std::int64_t(bar.start) + bar.length;
            std::array<int, 2> counts{0, 0};
            for (const Beat& beat : bar.beats) {
                const int voice = beat.voice == 1 ? 1 : 0;
                // Counted before the test below, so beats without a change still advance the
                // index; voices other than 1 share the counter of voice 0.
                const int beatIndex = counts[voice]++;
                if (!beat.mixTableChange.is_object() || beat.start >= barEnd)
                    continue;
                changes.push_back({int(t), int(b), beat.voice, beatIndex, changeTick(beat), beat.mixTableChange});
                // A tempo an import keeps later inside the beat shows at its own place, and opens the beat's change.
                for (const Json* tempo : laterTempos(beat.mixTableChange))
                    changes.push_back({int(t), int(b), beat.voice, beatIndex, changeTick(beat.start, *tempo), *tempo});
            }
        }
    }
    std::stable_sort(changes.begin(), changes.end(), [](const MixChange& a, const MixChange& b) { return a.tick < b.tick; });
    return changes;
}

bool hasTempo(const MixChange& change)
{
    return itemOf(change.change, "tempo") != nullptr;
}

int tempoDuration(const MixChange& change)
{
    const Json* tempo = itemOf(change.change, "tempo");
    if (!tempo)
        return 0;
    const auto it = tempo->find("duration");
    if (it == tempo->end() || !it->is_number())
        return 0;
    const double duration = it->get<double>();
    // clamp lets NaN through, and converting NaN to int is undefined.
    if (std::isnan(duration))
        return 0;
    // Kept within int so that duration x 960 added to a tick can never overflow.
    return int(std::trunc(std::clamp(duration, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()))));
}

bool affectsAllTracks(const MixChange& change)
{
    return hasTempo(change) || forAllTracks(itemOf(change.change, "volume")) || forAllTracks(itemOf(change.change, "balance"));
}

std::vector<std::int64_t> tempoRampEnds(const std::vector<MixChange>& changes)
{
    std::vector<std::int64_t> ends;
    ends.reserve(changes.size());
    // A running maximum, so a short ramp cannot hide a longer one begun earlier: 4 quarters from
    // tick 0 and 1 quarter from tick 960 give 3840 and 3840, not 1920.
    std::int64_t end = 0;
    for (const MixChange& change : changes) {
        const int duration = tempoDuration(change);
        if (duration > 0)
            end = std::max(end, change.tick + std::int64_t(duration) * 960);
        ends.push_back(end);
    }
    return ends;
}

std::pair<bool, int> tempoRowHeight(const std::vector<std::int64_t>& rampEnds, const std::vector<MixChange>& changes, int track,
                        std::int64_t barStart, std::int64_t barEnd)
{
    bool showsIcon = false;
    int height = 0;
    const auto first = std::lower_bound(changes.begin(), changes.end(), barStart,
                                        [](const MixChange& change, std::int64_t tick) { return change.tick < tick; });
    // k changes start before the bar, so entry k - 1 covers them all. A ramp ending exactly on
    // barStart no longer counts.
    const std::size_t k = std::size_t(first - changes.begin());
    if (k > 0 && k - 1 < rampEnds.size() && barStart < rampEnds[k - 1])
        height = tempoRowRamp; // a ramp that began earlier is still running through this bar
    for (auto it = first; it != changes.end() && it->tick < barEnd; ++it) {
        if (it->track == track || affectsAllTracks(*it))
            showsIcon = true;
        // A tempo counts whatever its track; a zero or negative duration gives the plain height.
        if (hasTempo(*it))
            height = std::max(height, tempoDuration(*it) >= 1 ? tempoRowRamp : tempoRowPlain);
    }
    return {showsIcon, height};
}

}
