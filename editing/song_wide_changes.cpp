// Hands the song-wide mix-table changes of leaving beats to beats that stay: playback reads a tempo, and a level
// meant for all tracks, from whichever track's beat carries it, applying the changes of one instant in the order
// of tracks and beats, the last one winning; the changes keep that order where they go.
#include "editing/song_wide_changes.h"

#include "editing/beat_start.h"
#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/off_beat_changes.h"
#include "editing/track_sounds.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <array>
#include <compare>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

namespace tesk::editing {

namespace {

// The kinds of song-wide change: the tempo (kind 0), then the levels a change may give all tracks at once.
constexpr int tempoKind = 0;
constexpr int kindCount = 1 + static_cast<int>(mixLevelKeys.size());

const char* itemKey(int kind)
{
    return kind == tempoKind ? "tempo" : mixLevelKeys[static_cast<std::size_t>(kind - 1)];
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

// A song-wide item of a leaving beat: its kind and the object that holds it (a change or a later tempo).
struct Carried {
    Order order;
    int kind = 0;
    const Json* source = nullptr;
};

// A beat of a staying track on which a carried change may come.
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

// A change left between beats, or holding further changes inside its beat, takes effect elsewhere than at its beat.
bool offItsBeat(const Json& change)
{
    return integerOr(change, "_gpifOffset", 0) != 0 || memberOf(change, "_gpifLaterTempos") != nullptr;
}

// A change heard at its beat's start, whatever further changes it keeps inside the beat: what comes at that start
// may join it.
bool heardAtItsBeat(const Json& change)
{
    return integerOr(change, "_gpifOffset", 0) == 0;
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
template <class Document, class Visit>
void forEachBeat(Document& document, Visit visit)
{
    const Json& headers = headersOf(document);
    auto& tracks = tracksOf(document);
    std::int64_t index = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        auto* measures = memberOf(tracks[t], "measures");
        if (measures == nullptr || !measures->is_array())
            continue;
        for (std::size_t bar = 0; bar < measures->size() && bar < headers.size(); ++bar) {
            const Json& header = headers[bar];
            const std::int64_t end = integerOr(header, "start", 0) + headerTicks(header);
            for (int voice = 0; voice < 2; ++voice) {
                auto* beats = voiceBeats((*measures)[bar], voice);
                if (beats == nullptr || !beats->is_array())
                    continue;
                for (auto& beat : *beats) {
                    const std::int64_t start = integerOr(beat, "start", end);
                    if (start < end)
                        visit(static_cast<int>(t), static_cast<int>(bar), beat, start, index);
                    ++index;
                }
            }
        }
    }
}

// The beat's mix-table change, a fresh one made where it has none, for a carried item to join.
Json& changeToJoin(Json& beat)
{
    Json& change = beat["effect"]["mixTableChange"];
    if (!change.is_object())
        change = defaults().at("MixTableChange");
    return change;
}

// The further changes kept inside the beat after the change's own, each an object of its own (see
// mixing::laterTempos): tempos an import placed there, and what edits handed on.
std::vector<Json*> laterChanges(Json& change)
{
    std::vector<Json*> changes;
    Json* later = memberOf(change, "_gpifLaterTempos");
    if (later != nullptr && later->is_array())
        for (Json& each : *later)
            if (each.is_object())
                changes.push_back(&each);
    return changes;
}

Json& holding(const Holder& holder, int kind)
{
    Json& change = *changeOfBeat(*holder.beat);
    if (!holder.own)
        for (Json* each : laterChanges(change))
            if (integerOr(*each, "_gpifOffset", 0) == holder.offset && holdsItem(*each, kind))
                return *each;
    return change;
}

// The ways a staying voice may be given a beat at a tick, from the least to the most visible change: a voice
// that ends before the tick is filled only where it already sounds or is a bar's first voice, so that no second
// voice of rests appears.
int wayRank(BeatStartWay way)
{
    switch (way) {
    case BeatStartWay::RestCut:
        return 0;
    case BeatStartWay::Filled:
        return 1;
    case BeatStartWay::NoteCut:
        return 2;
    case BeatStartWay::Present:
        break;
    }
    return -1;
}

BarSpan barOf(const Json& document, int bar)
{
    return barSpan(headersOf(document).at(static_cast<std::size_t>(bar)));
}

// A voice's beat that the carried change would have cut: one whose own change an import placed after its start
// would be heard beyond the piece that keeps it.
bool cutsAnOffBeatChange(const Json& measure, int voice, std::int64_t tick)
{
    const Json* beats = voiceBeats(measure, voice);
    if (beats == nullptr)
        return false;
    for (const Json& beat : *beats) {
        const std::int64_t start = integerOr(beat, "start", 0);
        if (beatStatus(beat) != emptyBeatStatus && start < tick && tick < start + beatTicks(beat)) {
            const Json* change = changeOfBeat(beat);
            return change != nullptr && offItsBeat(*change);
        }
    }
    return false;
}

// A track's own level where a carried level for all tracks comes: the change applied later at one instant wins, so
// the carried level must keep its place among them.
struct Window {
    std::optional<Order> after;   // the last own level applied before the carried one, which it overrides
    std::optional<Order> before;  // the first own level applied after it, which wins over it

    bool holds(const Order& order) const
    {
        return (!after || *after < order) && (!before || order < *before);
    }
};

// Where a beat must be made for a carried change: at the tick, on a staying track strictly between the two, or
// on that track alone (-1 and trackCount for none).
struct BeatRequest {
    std::int64_t tick = 0;
    int afterTrack = -1;
    int beforeTrack = 0;
    bool level = false;     // a level for all tracks, which may go to each track instead
    std::set<int> keeping;  // the tracks whose own level then wins over it
};

class Carrier {
public:
    Carrier(Json& document, const LeavingBars& leaving, const std::vector<Carried>& more = {})
        : carried(more)
    {
        // Every track counts, a track without a beat anywhere too: rests can give it one.
        trackCount = static_cast<int>(tracksOf(document).size());
        const auto bars = static_cast<int>(headersOf(document).size());
        for (int track = 0; track < trackCount; ++track)
            for (int bar = 0; bar < bars; ++bar)
                if (!leaving(track, bar)) {
                    staying.insert(track);
                    break;
                }
        forEachBeat(document, [&](int track, int bar, Json& beat, std::int64_t start, std::int64_t index) {
            const bool goes = leaving(track, bar);
            Json* change = changeOfBeat(beat);
            if (change == nullptr) {
                if (!goes)
                    landings.push_back({start, track, index, &beat});
                return;
            }
            const std::int64_t tick = mixing::changeTick(start, *change);
            const std::vector<Json*> later = laterChanges(*change);
            if (!goes && heardAtItsBeat(*change))
                landings.push_back({start, track, index, &beat});
            for (int kind = 0; kind < kindCount; ++kind) {
                if (songWide(*change, kind))
                    found(goes, kind, change, {&beat, true, 0, track, {tick, track, index, 0}});
                else if (!goes && holdsItem(*change, kind))
                    owners[static_cast<std::size_t>(kind)][tick].push_back({tick, track, index, 0});
            }
            for (std::size_t entry = 0; entry < later.size(); ++entry) {
                const std::int64_t at = mixing::changeTick(start, *later[entry]);
                for (int kind = 0; kind < kindCount; ++kind)
                    if (songWide(*later[entry], kind))
                        found(goes, kind, later[entry],
                              {&beat, false, at - start, track, {at, track, index, static_cast<int>(entry) + 1}});
            }
        });
        std::stable_sort(landings.begin(), landings.end(), [](const Landing& a, const Landing& b) {
            return std::tie(a.start, a.track, a.index) < std::tie(b.start, b.track, b.index);
        });
        std::stable_sort(carried.begin(), carried.end(),
                         [](const Carried& a, const Carried& b) { return a.order < b.order; });
    }

    // The beats to be made before the carried changes can be placed: where one will be heard and no staying beat
    // starts, or none starts in its place among the tracks' own levels then.
    std::vector<BeatRequest> beatsNeeded() const
    {
        std::vector<BeatRequest> requests;
        for (const Carried& item : carried) {
            const std::int64_t tick = item.order.tick;
            const auto held = holders[static_cast<std::size_t>(item.kind)].find(tick);
            const Window window = windowOf(item);
            if (held != holders[static_cast<std::size_t>(item.kind)].end()
                && (item.order < held->second.order || !window.after || *window.after < held->second.order))
                continue;
            if (landingIn(item, window) != landings.end())
                continue;
            requests.push_back({tick, window.after ? window.after->track : -1,
                                window.before ? window.before->track : trackCount, item.kind != tempoKind,
                                keepingTracks(item, window)});
        }
        return requests;
    }

    CarriedChanges carry()
    {
        CarriedChanges result;
        for (const Carried& item : carried) {
            const std::optional<std::set<int>> tracks = place(item);
            if (tracks)
                result.changedTracks.insert(tracks->begin(), tracks->end());
            else
                result.unplaced.push_back(unplaced(item));
        }
        return result;
    }

    const std::set<int>& stayingTracks() const { return staying; }

private:
    void found(bool goes, int kind, const Json* object, const Holder& holder)
    {
        if (goes) {
            carried.push_back({holder.order, kind, object});
            return;
        }
        auto [at, added] = holders[static_cast<std::size_t>(kind)].emplace(holder.order.tick, holder);
        if (!added && at->second.order < holder.order)
            at->second = holder;
    }

    // The tracks whose own level of the item's kind is applied after it at its time, and so wins over it.
    std::set<int> keepingTracks(const Carried& item, const Window& window) const
    {
        std::set<int> keeping;
        const auto& byTick = owners[static_cast<std::size_t>(item.kind)];
        if (const auto own = byTick.find(item.order.tick); own != byTick.end() && window.before)
            for (const Order& order : own->second)
                if (!(order < *window.before))
                    keeping.insert(order.track);
        return keeping;
    }

    Window windowOf(const Carried& item) const
    {
        Window window;
        const auto& byTick = owners[static_cast<std::size_t>(item.kind)];
        const auto own = byTick.find(item.order.tick);
        if (own == byTick.end())
            return window;
        for (const Order& order : own->second) {
            if (order < item.order && (!window.after || *window.after < order))
                window.after = order;
            if (item.order < order && (!window.before || order < *window.before))
                window.before = order;
        }
        return window;
    }

    std::vector<Landing>::const_iterator landingAt(std::int64_t tick) const
    {
        const auto first = std::lower_bound(landings.begin(), landings.end(), tick,
                                            [](const Landing& landing, std::int64_t at) { return landing.start < at; });
        return first != landings.end() && first->start == tick ? first : landings.end();
    }

    // Of the beats starting when the item is heard, the first in its place among the tracks' own levels whose
    // change has nothing of its kind yet.
    std::vector<Landing>::const_iterator landingIn(const Carried& item, const Window& window) const
    {
        const std::int64_t tick = item.order.tick;
        for (auto landing = landingAt(tick); landing != landings.end() && landing->start == tick; ++landing) {
            const Json* change = changeOfBeat(*landing->beat);
            if (window.holds({tick, landing->track, landing->index, 0})
                && (change == nullptr || !holdsItem(*change, item.kind)))
                return landing;
        }
        return landings.end();
    }

    // The tracks the item went to (none when it was not heard and goes nowhere); nothing when no staying beat
    // starts at its time.
    std::optional<std::set<int>> place(const Carried& item)
    {
        std::map<std::int64_t, Holder>& held = holders[static_cast<std::size_t>(item.kind)];
        const std::int64_t tick = item.order.tick;
        const Window window = windowOf(item);
        if (const auto holder = held.find(tick); holder != held.end()) {
            // Another change of the kind for all tracks there: the one that stood later in playback's order is
            // heard, so the item takes that change's place when it came after it and no track's own level
            // stood between the two.
            if (item.order < holder->second.order)
                return std::set<int>{};
            if (!window.after || *window.after < holder->second.order) {
                give(holding(holder->second, item.kind), item.kind, *item.source);
                holder->second.order = item.order;
                return std::set<int>{holder->second.track};
            }
        }
        const auto landing = landingIn(item, window);
        if (landing != landings.end()) {
            give(changeToJoin(*landing->beat), item.kind, *item.source);
            held.insert_or_assign(tick, Holder{landing->beat, true, 0, landing->track, item.order});
            return std::set<int>{landing->track};
        }
        return spread(item, window);
    }

    // A level for all tracks that no beat in its place can take: each staying track gets it as its own level at
    // its time, on the beat whose own level of the kind it overrode where there is one, except a track whose own
    // level then wins over it.
    std::optional<std::set<int>> spread(const Carried& item, const Window& window)
    {
        if (item.kind == tempoKind)
            return std::nullopt;
        const std::int64_t tick = item.order.tick;
        const std::set<int> keeping = keepingTracks(item, window);
        std::map<int, Json*> targets;
        for (auto landing = landingAt(tick); landing != landings.end() && landing->start == tick; ++landing) {
            if (keeping.count(landing->track) != 0)
                continue;
            const Json* change = changeOfBeat(*landing->beat);
            const bool overridden = change != nullptr && holdsItem(*change, item.kind);
            if (targets.count(landing->track) == 0 || overridden)
                targets[landing->track] = landing->beat;
        }
        if (targets.empty())
            return std::nullopt;
        Json level = item.source->at(itemKey(item.kind));
        level["allTracks"] = false;
        std::set<int> reached;
        for (const auto& [track, beat] : targets) {
            changeToJoin(*beat)[itemKey(item.kind)] = level;
            reached.insert(track);
        }
        return reached;
    }

    UnplacedChange unplaced(const Carried& item) const
    {
        Json change = defaults().at("MixTableChange");
        give(change, item.kind, *item.source);
        return {item.order.track, item.order.tick, std::move(change)};
    }

    std::vector<Carried> carried;
    std::vector<Landing> landings;
    std::array<std::map<std::int64_t, Holder>, kindCount> holders;
    std::array<std::map<std::int64_t, std::vector<Order>>, kindCount> owners;
    std::set<int> staying;
    int trackCount = 0;
};

// A staying voice's bar with a beat made at the tick, the least visible way any staying voice allows that leaves its
// track sounding as it did.
struct MadeBeat {
    int track = 0;
    int bar = 0;
    Json measure;
};

std::optional<MadeBeat> beatToMake(const Json& document, const LeavingBars& leaving, std::int64_t tick,
                                   TrackSounds& sounds)
{
    const int bar = barAtTick(document, tick);
    const BarSpan span = barOf(document, bar);
    const Json& tracks = tracksOf(document);
    struct Choice {
        int rank = 0;
        int track = 0;
        int voice = 0;
        auto operator<=>(const Choice&) const = default;
    };
    std::vector<Choice> choices;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (leaving(static_cast<int>(t), bar))
            continue;
        const Json& measure = measureAt(document, static_cast<int>(t), bar);
        for (int voice = 0; voice < 2; ++voice) {
            const std::optional<BeatStartWay> way = beatStartWay(measure, voice, span, tick);
            if (!way || cutsAnOffBeatChange(measure, voice, tick))
                continue;
            const Json* beats = voiceBeats(measure, voice);
            if (*way == BeatStartWay::Filled && voice == 1 && (beats == nullptr || beats->empty()))
                continue;
            const int rank = wayRank(*way);
            if (rank >= 0)
                choices.push_back({rank, static_cast<int>(t), voice});
        }
    }
    std::sort(choices.begin(), choices.end());
    for (const Choice& choice : choices)
        if (std::optional<std::pair<Json, int>> cut = cutKeepingSound(measureAt(document, choice.track, bar),
                                                                      choice.voice, span, tick, sounds, choice.track,
                                                                      bar))
            return MadeBeat{choice.track, bar, std::move(cut->first)};
    return std::nullopt;
}

// Gives a staying track a beat at the tick as beatToMake finds it; the track, or none.
std::optional<int> makeBeatAt(Json& document, const LeavingBars& leaving, std::int64_t tick, TrackSounds& sounds)
{
    std::optional<MadeBeat> made = beatToMake(document, leaving, tick, sounds);
    if (!made)
        return std::nullopt;
    Json& measure = measureAt(document, made->track, made->bar);
    measure = std::move(made->measure);
    sounds.replace(made->track, made->bar, measure);
    return made->track;
}

// A beat of a staying track, started before the tick, where a change can be kept to be heard at the tick: the beat
// sounding then, or else the last of a voice that ends before it (its note may ring on; rests filling the voice
// would stop it); of those, first one without a change of its own.
Json* keepingBeat(Json& document, const LeavingBars& leaving, std::int64_t tick)
{
    const int bar = barAtTick(document, tick);
    Json& tracks = tracksOf(document);
    Json* best = nullptr;
    int bestRank = 4;
    const auto consider = [&](Json& beat, bool sounding) {
        const int rank = (sounding ? 0 : 2) + (changeOfBeat(beat) == nullptr ? 0 : 1);
        if (rank < bestRank) {
            best = &beat;
            bestRank = rank;
        }
    };
    for (std::size_t t = 0; t < tracks.size() && bestRank > 0; ++t) {
        if (leaving(static_cast<int>(t), bar))
            continue;
        for (int voice = 0; voice < 2 && bestRank > 0; ++voice) {
            Json* beats = voiceBeats(measureAt(document, static_cast<int>(t), bar), voice);
            if (beats == nullptr || !beats->is_array())
                continue;
            Json* last = nullptr;
            Json* sounding = nullptr;
            for (Json& beat : *beats) {
                const std::int64_t start = integerOr(beat, "start", 0);
                if (beatStatus(beat) == emptyBeatStatus || start >= tick)
                    continue;
                last = &beat;
                if (tick < start + beatTicks(beat))
                    sounding = &beat;
            }
            if (sounding != nullptr)
                consider(*sounding, true);
            else if (last != nullptr)
                consider(*last, false);
        }
    }
    return best;
}

bool holdsAnyOf(const Json& change, const Json& items)
{
    for (int kind = 0; kind < kindCount; ++kind)
        if (holdsItem(change, kind) && holdsItem(items, kind))
            return true;
    return false;
}

void giveEvery(Json& change, const Json& items)
{
    for (int kind = 0; kind < kindCount; ++kind)
        if (holdsItem(items, kind))
            give(change, kind, items);
}

// Keeps what a change holds inside the beat, heard `offset` ticks after its start, noted as handed on by the edit:
// as the beat's change where it has none; else beside it, as a further change inside the beat (a file keeps further
// tempos so), so that nothing the beat's own change sets moves or is overwritten. Further changes handed on by the
// same edit at the same time make one.
void keepInBeat(Json& beat, std::int64_t offset, const Json& items, HandingEdit edit)
{
    Json* own = changeOfBeat(beat);
    if (own == nullptr) {
        Json& change = changeToJoin(beat);
        change["_gpifOffset"] = offset;
        noteHandingEdit(change, edit);
        giveEvery(change, items);
        return;
    }
    Json& later = (*own)["_gpifLaterTempos"];
    if (!later.is_array())
        later = Json::array();
    for (Json& each : later)
        if (each.is_object() && integerOr(each, "_gpifOffset", 0) == offset && handingEdit(each) == edit
            && !holdsAnyOf(each, items)) {
            giveEvery(each, items);
            return;
        }
    Json entry = Json::object();
    entry["_gpifOffset"] = offset;
    noteHandingEdit(entry, edit);
    giveEvery(entry, items);
    const auto after = std::find_if(later.begin(), later.end(), [offset](const Json& each) {
        return !each.is_object() || integerOr(each, "_gpifOffset", 0) > offset;
    });
    later.insert(after, std::move(entry));
}

bool startsBeatAt(const Json& measure, std::int64_t tick)
{
    for (int voice = 0; voice < 2; ++voice)
        if (const Json* beats = voiceBeats(measure, voice))
            for (const Json& beat : *beats)
                if (beatStatus(beat) != emptyBeatStatus && integerOr(beat, "start", -1) == tick)
                    return true;
    return false;
}

// Makes the beats the carried changes need, each on a staying track in the change's place among the tracks' own
// levels at its time; for a level that no track there can take, on every staying track whose own level does not
// win over it. The tracks given a beat.
std::set<int> makeNeededBeats(Json& document, const LeavingBars& leaving, const Carrier& reading, TrackSounds& sounds)
{
    std::set<int> cut;
    for (const BeatRequest& request : reading.beatsNeeded()) {
        const int bar = barAtTick(document, request.tick);
        // A track out of the change's place among the tracks' own levels then gives it no beat.
        const auto outOfPlace = [&](int track, int at) {
            return leaving(track, at) || track <= request.afterTrack || track >= request.beforeTrack;
        };
        bool present = false;
        for (const int track : reading.stayingTracks())
            present = present
                      || (!outOfPlace(track, bar) && startsBeatAt(measureAt(document, track, bar), request.tick));
        if (present)
            continue;
        if (const std::optional<int> track = makeBeatAt(document, outOfPlace, request.tick, sounds)) {
            cut.insert(*track);
            continue;
        }
        if (!request.level)
            continue;
        for (const int each : reading.stayingTracks()) {
            if (request.keeping.count(each) != 0 || leaving(each, bar)
                || startsBeatAt(measureAt(document, each, bar), request.tick))
                continue;
            const auto only = [&](int track, int at) { return track != each || leaving(track, at); };
            if (const std::optional<int> track = makeBeatAt(document, only, request.tick, sounds))
                cut.insert(*track);
        }
    }
    return cut;
}

// Carries the song-wide changes of the leaving beats, and the `more` ones given, as carrySongWideChanges says.
CarriedChanges carry(Json& document, const LeavingBars& leaving, const std::vector<Carried>& more = {})
{
    // Beats are made first, and the changes placed on a fresh reading of the score, since a cut rebuilds the
    // voice that held the beats read before.
    TrackSounds sounds(document);
    const std::set<int> cut = makeNeededBeats(document, leaving, Carrier(document, leaving, more), sounds);
    CarriedChanges carried = Carrier(document, leaving, more).carry();
    carried.changedTracks.insert(cut.begin(), cut.end());
    return carried;
}

}

int barAtTick(const Json& document, std::int64_t tick)
{
    // The last bar that starts at or before the tick, found by halving as bar starts rise: the save places every
    // change left between beats through it, thousands on a long score.
    const Json& headers = headersOf(document);
    std::size_t low = 1;
    std::size_t high = headers.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (integerOr(headers[middle], "start", 0) <= tick)
            low = middle + 1;
        else
            high = middle;
    }
    return static_cast<int>(low - 1);
}

CarriedChanges carrySongWideChanges(Json& document, const LeavingBars& leaving)
{
    return carry(document, leaving);
}

std::vector<UnplacedChange> keepOnOwnBeats(Json& document, const std::vector<UnplacedChange>& changes)
{
    std::vector<UnplacedChange> left;
    TrackSounds sounds(document);
    for (const UnplacedChange& unplaced : changes) {
        const int bar = barAtTick(document, unplaced.tick);
        const BarSpan span = barOf(document, bar);
        Json& measure = measureAt(document, unplaced.track, bar);
        int voice = 0;
        int index = startBeatKeepingSound(measure, voice, span, unplaced.tick, sounds, unplaced.track, bar);
        if (index < 0)
            index = startBeatKeepingSound(measure, ++voice, span, unplaced.tick, sounds, unplaced.track, bar);
        if (index < 0) {
            left.push_back(unplaced);
            continue;
        }
        Json& change = changeToJoin((*voiceBeats(measure, voice))[static_cast<std::size_t>(index)]);
        for (int kind = 0; kind < kindCount; ++kind)
            if (holdsItem(unplaced.change, kind))
                give(change, kind, unplaced.change);
    }
    return left;
}

std::vector<UnplacedChange> keepBetweenBeats(Json& document, const LeavingBars& leaving,
                                             const std::vector<UnplacedChange>& changes, HandingEdit edit)
{
    std::vector<UnplacedChange> left;
    for (const UnplacedChange& unplaced : changes) {
        Json* beat = keepingBeat(document, leaving, unplaced.tick);
        if (beat == nullptr)
            left.push_back(unplaced);
        else
            keepInBeat(*beat, unplaced.tick - integerOr(*beat, "start", 0), unplaced.change, edit);
    }
    return left;
}

Json tempoChangeAt(const Json& document, std::int64_t tick)
{
    Json heard;
    std::optional<Order> latest;
    const auto consider = [&](const Json& holder, const Order& order) {
        if (order.tick <= tick && (!latest || *latest < order)) {
            latest = order;
            heard = Json::object();
            give(heard, tempoKind, holder);
        }
    };
    forEachBeat(document, [&](int track, int, const Json& beat, std::int64_t start, std::int64_t index) {
        const Json* change = changeOfBeat(beat);
        if (change == nullptr)
            return;
        if (holdsItem(*change, tempoKind))
            consider(*change, {mixing::changeTick(start, *change), track, index, 0});
        const std::vector<const Json*> later = mixing::laterTempos(*change);
        for (std::size_t entry = 0; entry < later.size(); ++entry)
            if (holdsItem(*later[entry], tempoKind))
                consider(*later[entry], {mixing::changeTick(start, *later[entry]), track, index, int(entry) + 1});
    });
    return heard;
}

bool onlySongWide(const Json& change)
{
    for (const std::string_view key : mixing::keys) {
        const Json* item = memberOf(change, key.data());
        if (item == nullptr || !item->is_object() || key == "tempo")
            continue;
        if (key == "instrument" || !flagOr(*item, "allTracks", false))
            return false;
    }
    return true;
}

bool placeSongWideChangeOnBeat(Json& document, std::int64_t tick, const Json& change, TrackSounds& sounds,
                               std::vector<GivenItem>* given)
{
    const LeavingBars staying = [](int, int) { return false; };
    struct BeatThen {
        Json* beat = nullptr;
        int track = 0;
        int voice = 0;
    };
    const int bar = barAtTick(document, tick);
    // The beats playback reads that start then, in its order, whose change is heard at their start: they lie in
    // the bar that holds the tick.
    const auto beatsThen = [&] {
        std::vector<BeatThen> found;
        const Json& headers = headersOf(document);
        if (headers.empty())
            return found;
        const Json& header = headers[std::size_t(bar)];
        const std::int64_t end = integerOr(header, "start", 0) + headerTicks(header);
        Json& tracks = tracksOf(document);
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            Json* measures = memberOf(tracks[t], "measures");
            if (measures == nullptr || !measures->is_array() || std::size_t(bar) >= measures->size())
                continue;
            for (int voice = 0; voice < 2; ++voice) {
                Json* beats = voiceBeats((*measures)[std::size_t(bar)], voice);
                for (std::size_t b = 0; beats != nullptr && beats->is_array() && b < beats->size(); ++b) {
                    Json& beat = (*beats)[b];
                    const Json* own = changeOfBeat(beat);
                    if (integerOr(beat, "start", end) == tick && tick < end
                        && (own == nullptr || heardAtItsBeat(*own)))
                        found.push_back({&beat, static_cast<int>(t), voice});
                }
            }
        }
        return found;
    };
    std::vector<BeatThen> landings = beatsThen();
    if (landings.empty() && makeBeatAt(document, staying, tick, sounds))
        landings = beatsThen();
    if (landings.empty())
        return false;
    for (int kind = 0; kind < kindCount; ++kind) {
        if (!holdsItem(change, kind))
            continue;
        // The last beat then that already changes this is the one heard; else the first beat then takes it.
        const BeatThen* landing = &landings.front();
        for (const BeatThen& each : landings)
            if (const Json* own = changeOfBeat(*each.beat); own != nullptr && holdsItem(*own, kind))
                landing = &each;
        Json& target = changeToJoin(*landing->beat);
        if (given != nullptr)
            given->push_back({itemKey(kind), landing->track, bar, landing->voice,
                              holdsItem(target, kind) ? target.at(itemKey(kind)) : Json()});
        give(target, kind, change);
    }
    return true;
}

bool placeSongWideChange(Json& document, std::int64_t tick, const Json& change, HandingEdit edit)
{
    TrackSounds sounds(document);
    if (placeSongWideChangeOnBeat(document, tick, change, sounds))
        return true;
    Json alone = defaults().at("MixTableChange");
    for (int kind = 0; kind < kindCount; ++kind)
        if (holdsItem(change, kind))
            give(alone, kind, change);
    return keepBetweenBeats(document, [](int, int) { return false; }, {{0, tick, std::move(alone)}}, edit).empty();
}

CarriedChanges handOnAhead(Json& document, std::int64_t tick, const Json& change)
{
    std::vector<Carried> items;
    // Heard just before every change of that instant: ahead of the first track's first beat.
    for (int kind = 0; kind < kindCount; ++kind)
        if (songWide(change, kind))
            items.push_back({{tick, -1, -1, 0}, kind, &change});
    return carry(document, [](int, int) { return false; }, items);
}

Json lastSongWideChanges(const Json& document, int firstBar, int lastBar)
{
    std::array<std::optional<Order>, kindCount> latest;
    Json heard = Json::object();
    const auto consider = [&](int kind, const Json& holder, const Order& order) {
        auto& last = latest[static_cast<std::size_t>(kind)];
        if (last && order < *last)
            return;
        last = order;
        give(heard, kind, holder);
        heard[itemKey(kind)]["duration"] = 0;
    };
    forEachBeat(document, [&](int track, int bar, const Json& beat, std::int64_t start, std::int64_t index) {
        const Json* change = changeOfBeat(beat);
        if (change == nullptr || bar < firstBar || bar > lastBar)
            return;
        for (int kind = 0; kind < kindCount; ++kind)
            if (songWide(*change, kind))
                consider(kind, *change, {mixing::changeTick(start, *change), track, index, 0});
        const std::vector<const Json*> later = mixing::laterTempos(*change);
        for (std::size_t entry = 0; entry < later.size(); ++entry)
            for (int kind = 0; kind < kindCount; ++kind)
                if (songWide(*later[entry], kind))
                    consider(kind, *later[entry],
                             {mixing::changeTick(start, *later[entry]), track, index, static_cast<int>(entry) + 1});
    });
    return heard;
}

}
