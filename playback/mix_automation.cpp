/*
 * Collects the mix changes that beats carry and lays them into lanes of values over score ticks.
 * The lanes first take their initial values from the score, then the changes of all tracks are
 * gathered as records, sorted by tick and applied one by one, so a later record replaces an
 * earlier one at the same tick of a lane. Finalizing comes last, because a ramp starts from the
 * value that the changes before it leave behind.
 */
#include "playback/mix_automation.h"

#include "model/score.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk::mixing {

namespace {

// A number member with a fallback when absent; present but not a number raises the JSON library's type error.
double numberOr(const Json& object, const char* key, double fallback)
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    return it->get<double>();
}

bool flag(const Json& object, const char* key)
{
    // A missing key or a value of another type, such as the number 1, counts as false; nothing is
    // thrown.
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Clamped while still a double, so that no file value makes the conversion to an integer undefined.
std::int32_t clampedInteger(double value, double lowest, double highest)
{
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it becomes
    // the lowest value.
    if (std::isnan(value))
        return std::int32_t(lowest);
    return std::int32_t(std::trunc(std::clamp(value, lowest, highest)));
}

// Points at a change inside the score, so records are valid just while the score stays alive and
// its beats are not moved.
struct Record {
    std::int64_t tick;
    std::size_t track;
    const Json* change;
};

void applyItem(Lane& lane, std::int64_t tick, double value, std::int32_t duration, bool restore)
{
    Change change;
    change.value = value;
    change.duration = duration;
    change.restore = restore;
    // Looks at what the tick holds before it is overwritten. With a restore to 96 there and a real
    // change to 40 over 2 quarters, the ramp runs from 96 to 40 instead of from the value in force
    // before the tick.
    const auto existing = lane.changes.find(tick);
    if (existing != lane.changes.end() && existing->second.restore && !restore)
        change.from = existing->second.value; // a real change landing on a restore ramps from the restored value
    lane.changes[tick] = change;
}

void applyRecord(Automation& automation, const Record& record)
{
    const Json& change = *record.change;
    const bool restore = flag(change, "_restore");
    const auto item = [&](const char* key) -> const Json* {
        // An entry that is absent or not an object is skipped, which leaves that lane untouched at
        // this tick.
        const auto it = change.find(key);
        return it != change.end() && it->is_object() ? &*it : nullptr;
    };
    const auto duration = [](const Json& entry) { return clampedInteger(numberOr(entry, "duration", 0), 0, 127); };

    if (const Json* tempo = item("tempo"))
        applyItem(automation.tempo, record.tick, numberOr(*tempo, "value", 0), duration(*tempo), restore);
    // The duration is fixed at 0, since a program number switches at once and has no meaningful
    // values in between.
    if (const Json* instrument = item("instrument"))
        applyItem(automation.tracks[record.track][LaneKey::Instrument], record.tick, numberOr(*instrument, "value", 0), 0,
                  restore);
    const std::pair<const char*, LaneKey> levels[] = {{"volume", LaneKey::Volume}, {"balance", LaneKey::Balance}};
    for (const auto& [key, laneKey] : levels) {
        const Json* level = item(key);
        if (!level)
            continue;
        // The change counts in eighths of the controller scale: 12 becomes 96, and 16 would be
        // 128, so it is cut to 127.
        const double value = std::clamp(numberOr(*level, "value", 0) * 8.0, 0.0, 127.0);
        const std::int32_t ramp = duration(*level);
        const bool everyTrack = flag(*level, "allTracks");
        // With "allTracks" set, the value is written to the other tracks' lanes too; each of them
        // ramps from its own value in force.
        for (std::size_t t = 0; t < automation.tracks.size(); ++t)
            if (t == record.track || everyTrack)
                applyItem(automation.tracks[t][laneKey], record.tick, value, ramp, restore);
    }
}

}

std::int64_t changeTick(std::int64_t beatStart, const Json& change)
{
    if (!change.is_object())
        return beatStart;
    const auto it = change.find("_gpifOffset");
    if (it == change.end())
        return beatStart;
    // Bounded to the tick range, so that the sum stays exact whatever a file holds.
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t offset = 0;
    if (it->is_number_unsigned()) {
        // The minimum is taken while still unsigned. Converted first, a huge value could turn
        // negative and slip under the limit.
        offset = std::int64_t(std::min<std::uint64_t>(it->get<std::uint64_t>(), limit));
    } else if (it->is_number_integer()) {
        offset = std::clamp<std::int64_t>(it->get<std::int64_t>(), -limit, limit);
    } else if (it->is_number_float() && !std::isnan(it->get<double>())) {
        // Fractions are cut toward zero, so -2.7 gives -2, and an infinite value stops at the
        // limit. NaN does not get here and leaves the offset at 0.
        offset = std::int64_t(std::trunc(std::clamp(it->get<double>(), -double(limit), double(limit))));
    }
    return beatStart + offset;
}

std::int64_t changeTick(const Beat& beat)
{
    return changeTick(beat.start, beat.mixTableChange);
}

std::vector<const Json*> laterTempos(const Json& change)
{
    std::vector<const Json*> tempos;
    if (!change.is_object())
        return tempos;
    const auto later = change.find("_gpifLaterTempos");
    if (later == change.end() || !later->is_array())
        return tempos;
    for (const Json& each : *later)
        if (each.is_object())
            tempos.push_back(&each);
    return tempos;
}

}

namespace tesk {

mixing::Automation buildMixAutomation(const Score& score)
{
    using namespace mixing;
    Automation automation;
    automation.tempo.initial = score.tempo;
    automation.tracks.resize(score.tracks.size());
    // These lookups throw when "song", "tracks" or a track's "channel" is missing, so the document
    // must hold an object for each track of the score.
    const Json& trackObjects = score.document.at("song").at("tracks");
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const Json& channel = trackObjects.at(t).at("channel");
        TrackLanes& lanes = automation.tracks[t];
        lanes[LaneKey::Instrument].initial = score.tracks[t].instrument;
        // The stored levels are already on the controller scale and are not multiplied by 8 as
        // those of a change are.
        lanes[LaneKey::Volume].initial = channel.value("volume", 100.0);
        lanes[LaneKey::Balance].initial = channel.value("balance", 64.0);
        lanes[LaneKey::Chorus].initial = channel.value("chorus", 0.0);
        lanes[LaneKey::Reverb].initial = channel.value("reverb", 0.0);
        lanes[LaneKey::Phaser].initial = channel.value("phaser", 0.0);
        lanes[LaneKey::Tremolo].initial = channel.value("tremolo", 0.0);
    }

    std::vector<Record> records;
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        for (const Measure& bar : score.tracks[t].measures) {
            const std::int64_t barEnd = std::int64_t(bar.start) + bar.length;
            for (const Beat& beat : bar.beats) {
                // A beat that starts at or after its bar's end adds no change.
                if (beat.start >= barEnd)
                    continue;
                // A change object takes precedence: the beat's plain tempo is read just when there
                // is none.
                if (beat.mixTableChange.is_object()) {
                    records.push_back({changeTick(beat), t, &beat.mixTableChange});
                    for (const Json* tempo : laterTempos(beat.mixTableChange))
                        records.push_back({changeTick(beat.start, *tempo), t, tempo});
                } else if (beat.tempo > 0) {
                    Change tempo;
                    tempo.value = beat.tempo;
                    // Written straight into the lane before any record is applied, so a tempo from
                    // a record at the same tick replaces it.
                    automation.tempo.changes[beat.start] = tempo;
                }
            }
        }
    }
    // At one tick restores go first, so that a real change finds the restored value to ramp from
    // and is not overwritten by it. Being stable, the sort otherwise keeps track order and the
    // order of later tempos within a beat.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return flag(*a.change, "_restore") && !flag(*b.change, "_restore");
    });
    for (const Record& record : records)
        applyRecord(automation, record);

    automation.tempo.finalize();
    for (TrackLanes& lanes : automation.tracks)
        for (Lane& lane : lanes.lanes)
            lane.finalize();
    return automation;
}

}
