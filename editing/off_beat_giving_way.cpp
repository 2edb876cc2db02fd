// A change between beats heard where a beat starts is applied at the same instant as that beat's own change, and the
// one applied later has the last word: a beat of a later track, bar or voice, or later in the same voice.
#include "editing/off_beat_giving_way.h"

#include "editing/document_access.h"
#include "editing/document_voices.h"
#include "editing/json_read.h"
#include "editing/off_beat_changes.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <compare>
#include <set>
#include <string_view>
#include <tuple>

namespace tesk::editing {

namespace {

// Where playback applies a change among those of one instant: by track, bar, voice and beat, and a beat's own change
// before the further changes it keeps inside the beat.
struct Order {
    int track = 0;
    int bar = 0;
    int voice = 0;
    std::size_t beat = 0;
    std::size_t entry = 0;

    auto operator<=>(const Order&) const = default;
};

// A beat's own change, heard at the beat's start.
struct OwnChange {
    std::int64_t tick = 0;
    Order order;
    const Json* change = nullptr;
};

const Json* itemOf(const Json& change, std::string_view key)
{
    const Json* item = memberOf(change, key.data());
    return item != nullptr && item->is_object() ? item : nullptr;
}

// Whether the beat's own item sets the same over everything the change's item sets.
bool reaches(std::string_view key, const Json& own, int ownTrack, const Json& item, int track)
{
    if (key == "tempo")
        return true;
    const bool ownForAll = key != "instrument" && flagOr(own, "allTracks", false);
    const bool itemForAll = key != "instrument" && flagOr(item, "allTracks", false);
    return ownForAll || (!itemForAll && ownTrack == track);
}

// The own changes of the beats playback reads (those starting inside their bar) that start at one of the ticks, by
// tick and then in the order playback applies them.
std::vector<OwnChange> ownChangesAt(const Json& document, const std::set<std::int64_t>& ticks)
{
    std::vector<OwnChange> found;
    forEachVoice(document, [&](int track, int bar, int voice, const Json& measure, const Json& header) {
        const std::int64_t end = integerOr(header, "start", 0) + headerTicks(header);
        const Json* beats = voiceBeats(measure, voice);
        for (std::size_t b = 0; beats != nullptr && beats->is_array() && b < beats->size(); ++b) {
            const Json* change = changeOfBeat((*beats)[b]);
            const std::int64_t start = integerOr((*beats)[b], "start", end);
            if (change != nullptr && start < end && ticks.count(start) != 0
                && mixing::changeTick(start, *change) == start)
                found.push_back({start, {track, bar, voice, b, 0}, change});
        }
    });
    std::sort(found.begin(), found.end(), [](const OwnChange& a, const OwnChange& b) {
        return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
    });
    return found;
}

}

std::vector<std::vector<GivenWaySetting>> settingsGivingWay(const Json& document)
{
    const std::vector<OffBeatChange> listed = offBeatChanges(document);
    std::vector<std::vector<GivenWaySetting>> givingWay(listed.size());
    std::set<std::int64_t> ticks;
    for (const OffBeatChange& change : listed)
        ticks.insert(change.tick);
    const std::vector<OwnChange> owns = ownChangesAt(document, ticks);
    std::size_t later = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const OffBeatChange& each = listed[i];
        // The further changes of one beat are listed one after another, after the beat's own where that is listed.
        const bool sameBeat = i > 0 && listed[i - 1].later && listed[i - 1].track == each.track
                              && listed[i - 1].bar == each.bar && listed[i - 1].voice == each.voice
                              && listed[i - 1].beat == each.beat;
        later = each.later && sameBeat ? later + 1 : 0;
        const Json& measure = measureAt(document, each.track, each.bar);
        const Json& change = *changeOfBeat(voiceBeats(measure, each.voice)->at(std::size_t(each.beat)));
        const Json& holder = each.later ? *mixing::laterTempos(change).at(later) : change;
        const Order order{each.track, each.bar, each.voice, std::size_t(each.beat), each.later ? later + 1 : 0};
        const auto first = std::lower_bound(owns.begin(), owns.end(), each.tick,
                                            [](const OwnChange& own, std::int64_t tick) { return own.tick < tick; });
        for (const std::string_view key : mixing::keys) {
            const Json* item = itemOf(holder, key);
            if (item == nullptr)
                continue;
            // Of the beats' own changes applied after it at its time, the last that sets the same is heard.
            const OwnChange* heard = nullptr;
            const Json* heardItem = nullptr;
            for (auto own = first; own != owns.end() && own->tick == each.tick; ++own) {
                const Json* ownItem = itemOf(*own->change, key);
                if (order < own->order && ownItem != nullptr
                    && reaches(key, *ownItem, own->order.track, *item, each.track)) {
                    heard = &*own;
                    heardItem = ownItem;
                }
            }
            if (heard != nullptr)
                givingWay[i].push_back({std::string(key), *item, heard->order.track, heard->order.bar,
                                        heard->order.voice, heard->tick, *heardItem});
        }
    }
    return givingWay;
}

}
