// Playback applies a beat's Mix Table change from its beat on, until another change of the same setting: bars
// taken out, replaced or put in before a bar line change what the bars after it hear unless what they heard is
// given back there.
#include "editing/held_mix_settings.h"

#include "editing/beat_start.h"
#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/off_beat_changes.h"
#include "editing/song_wide_changes.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tesk::editing {

namespace {

constexpr std::size_t instrumentKind = 0;
constexpr std::size_t wahKind = 7;
constexpr std::int64_t ticksPerBeat = 960;

// The volume, pan and effect levels: 0 to 16 in the Mix Table, 8 steps of the channel's 0 to 127 each, ramped
// over beats, and meant for all tracks where the item says so.
bool isLevel(std::size_t kind)
{
    return kind != instrumentKind && kind != wahKind;
}

// The item of a change setting the kind, or nullptr; a wah left at -1 sets nothing.
const Json* itemOf(const Json& change, std::size_t kind)
{
    const Json* item = memberOf(change, heldSettingKeys[kind]);
    if (item == nullptr || !item->is_object())
        return nullptr;
    if (kind == wahKind && integerOr(*item, "value", -1) == -1)
        return nullptr;
    return item;
}

bool forAllTracks(const Json& item, std::size_t kind)
{
    return isLevel(kind) && flagOr(item, "allTracks", false);
}

// A change heard at a tick, where playback's order puts it among the others: by tick, then track, bar and beat.
struct Heard {
    std::int64_t tick = 0;
    int track = 0;
    std::int64_t beat = 0;
    const Json* change = nullptr;
};

// The changes heard from the beats that start inside their bar, in playback's order, before the tick (or at it
// only, with `only`).
std::vector<Heard> changesHeard(const Json& document, std::int64_t tick, bool only)
{
    std::vector<Heard> heard;
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    // The bars that hold such changes: those before the tick, or the one it falls in.
    std::size_t from = 0;
    std::size_t to = 0;
    std::vector<std::int64_t> ends;
    while (to < headers.size() && integerOr(headers[to], "start", 0) < tick + (only ? 1 : 0)) {
        ends.push_back(integerOr(headers[to], "start", 0) + headerTicks(headers[to]));
        ++to;
    }
    if (only && to > 0)
        from = to - 1;
    std::int64_t index = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json* measures = memberOf(tracks[t], "measures");
        if (measures == nullptr || !measures->is_array())
            continue;
        for (std::size_t bar = from; bar < to && bar < measures->size(); ++bar) {
            const std::int64_t end = ends[bar];
            for (int voice = 0; voice < 2; ++voice) {
                const Json* beats = voiceBeats((*measures)[bar], voice);
                if (beats == nullptr)
                    continue;
                for (const Json& beat : *beats) {
                    const std::int64_t at = integerOr(beat, "start", end);
                    const Json* change = changeOfBeat(beat);
                    const std::int64_t heardAt = change != nullptr ? mixing::changeTick(at, *change) : 0;
                    if (change != nullptr && at < end && (only ? heardAt == tick : heardAt < tick))
                        heard.push_back({heardAt, static_cast<int>(t), index, change});
                    ++index;
                }
            }
        }
    }
    std::stable_sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
        return std::tie(a.tick, a.track, a.beat) < std::tie(b.tick, b.track, b.beat);
    });
    return heard;
}

std::int64_t rampTicks(const Json& item, std::size_t kind)
{
    return isLevel(kind) ? std::clamp<std::int64_t>(integerOr(item, "duration", 0), 0, 127) * ticksPerBeat : 0;
}

HeldSettings settingsHeldBefore(const Json& document, std::int64_t tick)
{
    HeldSettings held(tracksOf(document).size());
    for (const Heard& change : changesHeard(document, tick, false))
        for (std::size_t kind = 0; kind < heldSettingCount; ++kind) {
            const Json* item = itemOf(*change.change, kind);
            if (item == nullptr)
                continue;
            const HeldSetting setting{*item, change.tick, change.beat,
                                      std::max<std::int64_t>(0, change.tick + rampTicks(*item, kind) - tick)};
            if (forAllTracks(*item, kind))
                for (auto& settings : held)
                    settings[kind] = setting;
            else
                held[static_cast<std::size_t>(change.track)][kind] = setting;
        }
    return held;
}

// What a track hears of a setting, on the scale of its channel; a wah that was never set is off.
double heardValue(const Json& track, std::size_t kind, const HeldSetting& setting)
{
    if (setting.item.is_object()) {
        const double value = numberOr(setting.item, "value", 0);
        return isLevel(kind) ? std::clamp(value * 8, 0.0, 127.0) : value;
    }
    if (kind == wahKind)
        return -2;
    const Json& channel = memberOrNull(track, "channel");
    if (kind == instrumentKind)
        return static_cast<double>(integerOr(channel, "instrument", 0));
    return numberOr(channel, heldSettingKeys[kind], kind == 1 ? 100 : kind == 2 ? 64 : 0);
}

std::int64_t beatsLeft(const HeldSetting& setting)
{
    return (setting.rampLeft + ticksPerBeat - 1) / ticksPerBeat;
}

// Whether a track hears a setting otherwise: another value, or a ramp that goes on otherwise than it did.
bool differs(const Json& track, std::size_t kind, const HeldSetting& before, const HeldSetting& after)
{
    return heardValue(track, kind, before) != heardValue(track, kind, after)
           || (after.rampLeft > 0 && beatsLeft(after) != beatsLeft(before));
}

// The item that gives a track back what it heard: the one it heard, on its own track, over what was left of its
// ramp; where nothing had set it, the track's channel value. Null where the channel names no instrument.
Json givenBack(const Json& track, std::size_t kind, const HeldSetting& before)
{
    if (before.item.is_object()) {
        Json item = before.item;
        if (isLevel(kind)) {
            item["duration"] = beatsLeft(before);
            item["allTracks"] = false;
        }
        return item;
    }
    if (kind == wahKind) {
        Json wah = defaults().at("WahEffect");
        wah["value"] = -2;
        return wah;
    }
    const double value = heardValue(track, kind, before);
    if (value < 0)
        return Json();
    Json item = defaults().at("MixTableItem");
    item["value"] = kind == instrumentKind ? static_cast<std::int64_t>(value) : std::lround(value / 8);
    return item;
}

// The beat of the track that starts at the tick, in its first voice where its change is heard at the tick too,
// else in its second; made there where none starts then, as for a change handed on.
Json* beatStartingAt(Json& document, int track, int bar, std::int64_t tick)
{
    Json& measure = measureAt(document, track, bar);
    const BarSpan span = barSpan(headersOf(document).at(static_cast<std::size_t>(bar)));
    for (int voice = 0; voice < 2; ++voice) {
        const int index = startBeatAt(measure, voice, span, tick);
        if (index < 0)
            continue;
        Json& beat = (*voiceBeats(measure, voice))[static_cast<std::size_t>(index)];
        const Json* change = changeOfBeat(beat);
        if (change == nullptr || integerOr(*change, "_gpifOffset", 0) == 0)
            return &beat;
    }
    return nullptr;
}

}

HeldSettings settingsHeldAt(const Json& document, int bar)
{
    const Json& headers = headersOf(document);
    if (bar < 0 || static_cast<std::size_t>(bar) >= headers.size())
        return {};
    return settingsHeldBefore(document, integerOr(headers[static_cast<std::size_t>(bar)], "start", 0));
}

void keepHeldSettings(Json& document, int bar, const HeldSettings& held, const Json& handedOn)
{
    const Json& tracks = tracksOf(document);
    if (held.empty() || held.size() != tracks.size() || bar < 0
        || static_cast<std::size_t>(bar) >= headersOf(document).size())
        return;
    const std::int64_t tick = integerOr(headersOf(document)[static_cast<std::size_t>(bar)], "start", 0);
    HeldSettings after = settingsHeldBefore(document, tick);
    for (std::size_t kind = 0; kind < heldSettingCount; ++kind)
        if (const Json* item = itemOf(handedOn, kind); item != nullptr && forAllTracks(*item, kind))
            for (auto& settings : after)
                settings[kind] = {*item, tick, -1, rampTicks(*item, kind)};

    // One level for all tracks that every track heard comes back as it was.
    Json shared = defaults().at("MixTableChange");
    bool sharing = false;
    for (std::size_t kind = 0; kind < heldSettingCount; ++kind) {
        const HeldSetting& first = held.front()[kind];
        if (!first.item.is_object() || !forAllTracks(first.item, kind))
            continue;
        bool one = true;
        bool lost = false;
        for (std::size_t t = 0; t < held.size(); ++t) {
            one = one && held[t][kind].tick == first.tick && held[t][kind].beat == first.beat;
            lost = lost || differs(tracks[t], kind, held[t][kind], after[t][kind]);
        }
        if (!one || !lost)
            continue;
        shared[heldSettingKeys[kind]] = first.item;
        shared[heldSettingKeys[kind]]["duration"] = beatsLeft(first);
        sharing = true;
        for (std::size_t t = 0; t < held.size(); ++t)
            after[t][kind] = held[t][kind];
    }

    // A change of that instant that sets something for a track still wins over what it heard before.
    std::vector<std::array<bool, heldSettingCount>> setThen(tracks.size());
    for (const Heard& change : changesHeard(document, tick, true))
        for (std::size_t kind = 0; kind < heldSettingCount; ++kind)
            if (const Json* item = itemOf(*change.change, kind)) {
                if (forAllTracks(*item, kind))
                    for (auto& sets : setThen)
                        sets[kind] = true;
                else
                    setThen[static_cast<std::size_t>(change.track)][kind] = true;
            }

    for (std::size_t t = 0; t < tracks.size(); ++t) {
        Json items = Json::object();
        for (std::size_t kind = 0; kind < heldSettingCount; ++kind)
            if (!setThen[t][kind] && differs(tracks[t], kind, held[t][kind], after[t][kind]))
                if (Json item = givenBack(tracks[t], kind, held[t][kind]); !item.is_null())
                    items[heldSettingKeys[kind]] = std::move(item);
        if (items.empty())
            continue;
        Json* beat = beatStartingAt(document, static_cast<int>(t), bar, tick);
        if (beat == nullptr)
            continue;
        Json& change = (*beat)["effect"]["mixTableChange"];
        if (!change.is_object())
            change = defaults().at("MixTableChange");
        for (auto& [key, item] : items.items())
            change[key] = std::move(item);
    }
    if (sharing)
        handOnAhead(document, tick, shared);
}

}
