/*
 * Reads a track's lanes and the tempo lane at one tick and returns them as whole numbers on the
 * mix table's scale, with the bank taken from the score's document because no lane holds it.
 */
#include "playback/mix_values.h"

#include "model/score.h"

#include <cmath>
#include <stdexcept>

namespace tesk::mixing {

Json valuesAt(const Score& score, int track, std::int64_t tick)
{
    return valuesAt(buildMixAutomation(score), score, track, tick);
}

Json valuesAt(const Automation& automation, const Score& score, int track, std::int64_t tick)
{
    if (track < 0 || std::size_t(track) >= automation.tracks.size())
        throw std::runtime_error("The cursor is not on a track of the score.");
    const TrackLanes& lanes = automation.tracks[std::size_t(track)];
    Json values = Json::object();
    values["instrument"] = std::lround(lanes[LaneKey::Instrument].valueAt(tick));
    // Keys 1 to 6 are volume to tremolo, in the same order as the lanes. Halves round up, so a
    // volume of 100 is 12.5 and shows as 13.
    for (int key = 1; key <= 6; ++key)
        values[std::string(keys[std::size_t(key)])] = std::lround(lanes.lanes[std::size_t(key)].valueAt(tick) * 0.125);
    int bank = 0;
    const Json& tracks = score.document.at("song").at("tracks");
    // The bank stays 0 when the track, its channel object or a numeric bank is absent, rather than
    // throwing.
    if (std::size_t(track) < tracks.size()) {
        const Json& found = tracks[std::size_t(track)];
        const auto channel = found.find("channel");
        if (channel != found.end() && channel->is_object()) {
            const auto stored = channel->find("bank");
            if (stored != channel->end() && stored->is_number())
                bank = stored->get<int>();
        }
    }
    values["bank"] = bank;
    values["tempo"] = std::lround(automation.tempo.valueAt(tick));
    return values;
}

}
