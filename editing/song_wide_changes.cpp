// Hands a track's song-wide mix-table changes to the tracks that stay: playback reads a tempo, and a level meant
// for all tracks, from whichever track's beat carries it, applying the changes of one instant in the order of
// tracks and beats, the last one winning; the changes keep that order where they go.
#include "editing/song_wide_changes.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <array>
#include <compare>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace tesk::editing {

namespace {

// The kinds of song-wide change: the tempo (kind 0), then the levels a change may give all tracks at once.
constexpr std::array<const char*, 6> levels{"volume", "balance", "chorus", "reverb", "phaser", "tremolo"};
constexpr int tempoKind = 0;
constexpr int kindCount = 1 + static_cast<int>(levels.size());

const char* itemKey(int kind)
{
    return kind == tempoKind ? "tempo" : levels[static_cast<std::size_t>(kind - 1)];
}

// Where a change stands among all of them: at one tick, playback applies them by track, then beat, then a change
// before its later tempos, and the one applied last is heard.
struct Order {
    std::int64_t tick = 0;
    int track = 0;
    std::int64_t beat = 0;
    int entry = 0;

    auto operator<=>(const Order&) const = default;
};

// What holds a kind at a tick: the change of a beat, or one of its later tempos (found by its ticks after the
// beat's start, since the list may grow), the track it is on, and where what it holds stands.
struct Holder {
    Json* beat = nullptr;
    bool own = true;
    std::int64_t offset = 0;
    int track = 0;
    Order order;
};

// A song-wide item of the removed track: its kind and the object that holds it (a change or a later tempo).
struct Carried {
    Order order;
    int kind = 0;
    const Json* source = nullptr;
};

// A beat of another track on which a carried change may come.
struct Landing {
    std::int64_t start = 0;
    int track = 0;
    std::int64_t index = 0;
    Json* beat = nullptr;
};

bool holdsItem(const Json& change, int kind)
{
    const Json* item = memberOf(change, itemKey(kind));
    return item != nullptr && item->is_object();
}

bool songWide(const Json& change, int kind)
{
    return holdsItem(change, kind) && (kind == tempoKind || flagOr(change.at(itemKey(kind)), "allTracks", false));
}

// A change an import left between beats, or holding later tempos, takes effect elsewhere than at its beat.
bool offItsBeat(const Json& change)
{
    return integerOr(change, "_gpifOffset", 0) != 0 || memberOf(change, "_gpifLaterTempos") != nullptr;
}

void give(Json& object, int kind, const Json& source)
{
    const char* key = itemKey(kind);
    object[key] = source.at(key);
    if (kind != tempoKind)
        return;
    for (const char* member : {"tempoName", "hideTempo"})
        if (const Json* value = memberOf(source, member))
            object[member] = *value;
}

// Visits the beats playback reads (those that start inside their bar), in its order: track by track, bar by bar,
// the first voice's beats before the second's.
template <class Visit>
void forEachBeat(Json& document, Visit visit)
{
    const Json& headers = headersOf(document);
    Json& tracks = tracksOf(document);
    std::int64_t index = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        Json* measures = memberOf(tracks[t], "measures");
        if (measures == nullptr || !measures->is_array())
            continue;
        for (std::size_t bar = 0; bar < measures->size() && bar < headers.size(); ++bar) {
            const Json& header = headers[bar];
            const std::int64_t end = integerOr(header, "start", 0) + headerTicks(header);
            for (int voice = 0; voice < 2; ++voice) {
                Json* beats = voiceBeats((*measures)[bar], voice);
                if (beats == nullptr || !beats->is_array())
                    continue;
                for (Json& beat : *beats) {
                    const std::int64_t start = integerOr(beat, "start", end);
                    if (start < end)
                        visit(static_cast<int>(t), beat, start, index);
                    ++index;
                }
            }
        }
    }
}

Json* changeOf(Json& beat)
{
    Json* effect = memberOf(beat, "effect");
    Json* change = effect != nullptr && effect->is_object() ? memberOf(*effect, "mixTableChange") : nullptr;
    return change != nullptr && change->is_object() ? change : nullptr;
}

// The tempos an import keeps later inside the beat, each an object of its own (see mixing::laterTempos).
std::vector<Json*> laterTempos(Json& change)
{
    std::vector<Json*> tempos;
    Json* later = memberOf(change, "_gpifLaterTempos");
    if (later != nullptr && later->is_array())
        for (Json& tempo : *later)
            if (tempo.is_object() && holdsItem(tempo, tempoKind))
                tempos.push_back(&tempo);
    return tempos;
}

Json& holding(const Holder& holder)
{
    Json& change = *changeOf(*holder.beat);
    if (!holder.own)
        for (Json* tempo : laterTempos(change))
            if (integerOr(*tempo, "_gpifOffset", 0) == holder.offset)
                return *tempo;
    return change;
}

// A tempo heard `offset` ticks into a beat, kept as an import keeps one that falls between beats: as the beat's
// change, placed at that distance, when the beat has none; else among the change's later tempos, in their order.
Holder placeInside(Json& beat, std::int64_t offset, const Json& source)
{
    Json& change = beat["effect"]["mixTableChange"];
    if (!change.is_object()) {
        change = defaults().at("MixTableChange");
        give(change, tempoKind, source);
        change["_gpifOffset"] = offset;
        return {&beat, true, offset, 0, {}};
    }
    Json entry = Json::object({{"_gpifOffset", offset}});
    entry["tempoName"] = defaults().at("MixTableChange").at("tempoName");
    entry["hideTempo"] = defaults().at("MixTableChange").at("hideTempo");
    give(entry, tempoKind, source);
    Json& later = change["_gpifLaterTempos"];
    if (!later.is_array())
        later = Json::array();
    auto place = later.begin();
    while (place != later.end() && integerOr(*place, "_gpifOffset", 0) < offset)
        ++place;
    later.insert(place, std::move(entry));
    return {&beat, false, offset, 0, {}};
}

class Carrier {
public:
    Carrier(Json& document, int removed)
        : removed(removed)
    {
        for (const Json& header : headersOf(document))
            barStarts.push_back(integerOr(header, "start", 0));
        forEachBeat(document, [&](int track, Json& beat, std::int64_t start, std::int64_t index) {
            Json* change = changeOf(beat);
            if (change == nullptr) {
                if (track != removed)
                    landings.push_back({start, track, index, &beat});
                return;
            }
            const std::int64_t tick = mixing::changeTick(start, *change);
            const std::vector<Json*> later = laterTempos(*change);
            if (track != removed && !offItsBeat(*change))
                landings.push_back({start, track, index, &beat});
            for (int kind = 0; kind < kindCount; ++kind)
                if (songWide(*change, kind))
                    found(kind, change, {&beat, true, 0, track, {tick, track, index, 0}});
            for (std::size_t entry = 0; entry < later.size(); ++entry) {
                const std::int64_t at = mixing::changeTick(start, *later[entry]);
                found(tempoKind, later[entry],
                      {&beat, false, at - start, track, {at, track, index, static_cast<int>(entry) + 1}});
            }
        });
        std::stable_sort(landings.begin(), landings.end(), [](const Landing& a, const Landing& b) {
            return std::tie(a.start, a.track, a.index) < std::tie(b.start, b.track, b.index);
        });
        std::stable_sort(carried.begin(), carried.end(),
                         [](const Carried& a, const Carried& b) { return a.order < b.order; });
    }

    std::set<int> carry()
    {
        std::set<int> changed;
        for (const Carried& item : carried)
            if (const auto track = place(item))
                changed.insert(*track);
        return changed;
    }

private:
    void found(int kind, const Json* object, const Holder& holder)
    {
        if (holder.track == removed) {
            carried.push_back({holder.order, kind, object});
            return;
        }
        auto [at, added] = holders[static_cast<std::size_t>(kind)].emplace(holder.order.tick, holder);
        if (!added && at->second.order < holder.order)
            at->second = holder;
    }

    // Where the item goes, or nothing when it would not be heard; returns the track it went to.
    std::optional<int> place(const Carried& item)
    {
        std::map<std::int64_t, Holder>& held = holders[static_cast<std::size_t>(item.kind)];
        const std::int64_t tick = item.order.tick;
        if (held.count(tick) != 0)
            return overrule(held.at(tick), item);
        const auto first = std::lower_bound(landings.begin(), landings.end(), tick,
                                            [](const Landing& landing, std::int64_t at) { return landing.start < at; });
        if (item.kind == tempoKind && (first == landings.end() || first->start != tick)) {
            // No other track has a beat then: a tempo is kept at its time on the beat sounding then, so that every
            // note after it keeps its time.
            if (const Landing* inside = sounding(first, tick)) {
                Holder holder = placeInside(*inside->beat, tick - inside->start, *item.source);
                holder.track = inside->track;
                holder.order = item.order;
                held.emplace(tick, holder);
                return inside->track;
            }
        }
        if (first == landings.end())
            return std::nullopt;
        const std::int64_t start = first->start;
        // Coming later, it must not override a change of its kind that took over in between.
        if (const auto next = held.upper_bound(tick); next != held.end() && next->first < start)
            return std::nullopt;
        if (held.count(start) != 0)
            return overrule(held.at(start), item);
        auto landing = first;
        for (auto other = first; other != landings.end() && other->start == start; ++other) {
            const Json* change = changeOf(*other->beat);
            if (change == nullptr || !holdsItem(*change, item.kind)) {
                landing = other;
                break;
            }
        }
        Json& change = (*landing->beat)["effect"]["mixTableChange"];
        if (!change.is_object())
            change = defaults().at("MixTableChange");
        give(change, item.kind, *item.source);
        held.emplace(start, Holder{landing->beat, true, 0, landing->track, item.order});
        return landing->track;
    }

    // The beat of another track that sounds at the tick: the last to start before it in its bar, of the first
    // track among those starting then; none when no other track has a beat in the bar before the tick.
    const Landing* sounding(std::vector<Landing>::const_iterator after, std::int64_t tick) const
    {
        if (after == landings.begin())
            return nullptr;
        const auto bar = std::upper_bound(barStarts.begin(), barStarts.end(), tick);
        const std::int64_t barStart = bar == barStarts.begin() ? 0 : *std::prev(bar);
        const std::int64_t start = std::prev(after)->start;
        if (start < barStart)
            return nullptr;
        return &*std::lower_bound(landings.begin(), after, start,
                                  [](const Landing& landing, std::int64_t at) { return landing.start < at; });
    }

    // Another change of the kind where the item comes: the one that stood later in playback's order is heard, so
    // the item takes that change's place only when it came after it.
    static std::optional<int> overrule(Holder& holder, const Carried& item)
    {
        if (item.order < holder.order)
            return std::nullopt;
        give(holding(holder), item.kind, *item.source);
        holder.order = item.order;
        return holder.track;
    }

    int removed;
    std::vector<std::int64_t> barStarts;
    std::vector<Carried> carried;
    std::vector<Landing> landings;
    std::array<std::map<std::int64_t, Holder>, kindCount> holders;
};

}

std::set<int> carrySongWideChanges(Json& document, int track)
{
    Carrier carrier(document, track);
    return carrier.carry();
}

}
