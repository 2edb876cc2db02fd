// Mix-table changes between beats, placed so that a .gp5 file holds them: each where a beat starts at its time, one
// made there by cutting the beat it falls in where every note still sounds as it did, else on a beat start before it.
#include "editing/off_beat_changes.h"

#include "editing/document_access.h"
#include "editing/document_voices.h"
#include "editing/json_read.h"
#include "editing/off_beat_giving_way.h"
#include "editing/song_wide_changes.h"
#include "editing/track_sounds.h"
#include "model/between_beats.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tesk::editing {

namespace {

bool heardAfterItsStart(const Json& change)
{
    return mixing::changeTick(0, change) != 0;
}

// What a further change inside a beat holds (a tempo with its name and display, levels), as a change of its own.
Json asChange(const Json& later)
{
    Json change = defaults().at("MixTableChange");
    for (const std::string_view key : mixing::keys)
        if (const Json* value = memberOf(later, key.data()))
            change[key.data()] = *value;
    for (const char* key : {"tempoName", "hideTempo"})
        if (const Json* value = memberOf(later, key))
            change[key] = *value;
    return change;
}

// Puts what the change holds on the beat, beside what the beat's own change holds.
void putOn(Json& beat, const Json& change)
{
    Json& target = beat["effect"]["mixTableChange"];
    if (!target.is_object()) {
        target = change;
        return;
    }
    for (const std::string_view key : mixing::keys) {
        const Json* item = memberOf(change, key.data());
        if (item == nullptr || !item->is_object())
            continue;
        target[key.data()] = *item;
        if (key == "tempo")
            for (const char* member : {"tempoName", "hideTempo"})
                if (const Json* value = memberOf(change, member))
                    target[member] = *value;
    }
}

int tempoOf(const Json& change)
{
    const Json* tempo = memberOf(change, "tempo");
    return tempo != nullptr && tempo->is_object() ? static_cast<int>(integerOr(*tempo, "value", 0)) : 0;
}

bool setsOnlyATempo(const Json& change)
{
    for (const std::string_view key : mixing::keys)
        if (const Json* item = memberOf(change, key.data()); item != nullptr && item->is_object() && key != "tempo")
            return false;
    return tempoOf(change) > 0;
}

// Whether a change sets something besides its items: a wah, or the sound settings of its own.
bool holdsMoreThanItems(const Json& change)
{
    const Json* wah = memberOf(change, "wah");
    return (wah != nullptr && wah->is_object() && (integerOr(*wah, "value", -1) != -1 || flagOr(*wah, "display", false)))
           || flagOr(change, "useRSE", false);
}

// Whether a change sets anything: one of its items, a wah, or the sound settings of its own.
bool setsAnything(const Json& change)
{
    for (const std::string_view key : mixing::keys)
        if (const Json* item = memberOf(change, key.data()); item != nullptr && item->is_object())
            return true;
    return holdsMoreThanItems(change);
}

// A change taken off its beat to come at its time: where it is heard, what it holds, the start of the beat that held
// it and that beat's place, whether it was one of the tempos that change kept after its own, whether a beat may be
// made at its time for it, its place in the list of offBeatChanges, and what it held that gives way to a beat's own
// setting at its time, which it no longer holds.
struct Placed {
    std::int64_t tick = 0;
    Json change;
    std::int64_t beatStart = 0;
    bool later = false;
    bool atItsTime = true;
    std::size_t listed = 0;
    int track = 0;
    int bar = 0;
    int voice = 0;
    Json replaced{};  // the change of the beat it came to at its time, before it came
    std::vector<GivenWaySetting> givingWay{};
};

// Takes out of the change what gives way to a beat's own setting at its time: that beat keeps its own, and nothing
// of the change's is written for it.
void giveWay(Placed& each, const std::vector<GivenWaySetting>& settings)
{
    for (const GivenWaySetting& setting : settings) {
        each.change[setting.key] = nullptr;
        if (setting.key == "tempo")
            for (const char* member : {"tempoName", "hideTempo"})
                each.change[member] = defaults().at("MixTableChange").at(member);
    }
    each.givingWay = settings;
}

// Takes the voice's changes between beats off their beats into `placed`, each to come at its time without what gives
// way there (`givingWay`, by the list of offBeatChanges); a change the placement moves to a beat start may not have a
// beat made at its time. `listed` counts them as offBeatChanges does.
void takeOff(Json& measure, int voice, OffBeatPlacement how, const std::vector<std::vector<GivenWaySetting>>& givingWay,
             std::vector<Placed>& placed, std::size_t& listed)
{
    for (Json& beat : *voiceBeats(measure, voice)) {
        Json* change = changeOfBeat(beat);
        if (change == nullptr)
            continue;
        const std::int64_t start = integerOr(beat, "start", 0);
        std::vector<Placed> tempos;
        for (const Json* each : mixing::laterTempos(*change))
            tempos.push_back({mixing::changeTick(start, *each), asChange(*each), start, true});
        const bool own = heardAfterItsStart(*change);
        const std::int64_t tick = mixing::changeTick(start, *change);
        placeOnItsBeat(*change);
        if (own) {
            placed.push_back({tick, *change, start, false, how == OffBeatPlacement::OwnBeats, listed++});
            giveWay(placed.back(), givingWay.at(placed.back().listed));
            beat["effect"]["mixTableChange"] = nullptr;
        }
        for (Placed& each : tempos) {
            each.listed = listed++;
            giveWay(each, givingWay.at(each.listed));
            placed.push_back(std::move(each));
        }
    }
}

std::size_t offBeatCount(const Json& beats)
{
    std::size_t count = 0;
    for (const Json& beat : beats)
        if (const Json* change = changeOfBeat(beat))
            count += (heardAfterItsStart(*change) ? 1 : 0) + mixing::laterTempos(*change).size();
    return count;
}

// The order of the Mix Table's rows, in which a beat start's items are told.
std::size_t keyRank(std::string_view key)
{
    const auto found = std::find(mixing::keys.begin(), mixing::keys.end(), key);
    return key == "tempo" ? 0 : 1 + static_cast<std::size_t>(found - mixing::keys.begin());
}

// Where a placed item now stands: the beat's track, bar, voice and start, which name it however beats are cut.
struct Spot {
    int track = 0;
    int bar = 0;
    int voice = 0;
    std::int64_t tick = 0;

    auto operator<=>(const Spot&) const = default;
};

// The items of the listed changes as the placement puts them on beats, which of them a later one of its kind took
// the place of, and what the beat starts held before that they replaced: what the question tells of a placement.
class PlacementLedger {
public:
    explicit PlacementLedger(std::size_t listed)
        : changes_(listed)
    {
    }

    // The item `key` of the placed change now stands at the spot, where the beat held `replaced` of its kind (null
    // where nothing).
    void placed(const Placed& each, std::string_view key, const Spot& spot, const Json& replaced)
    {
        const std::pair<Spot, std::string> at{spot, std::string(key)};
        if (replaced.is_object()) {
            const auto earlier = holders_.find(at);
            if (earlier != holders_.end())
                records_[earlier->second].lost = true;
            else
                replaced_.push_back({spot, std::string(key), itemOf(key, replaced, spot.track)});
        }
        holders_[at] = records_.size();
        records_.push_back({each.listed, std::string(key), spot, each.change.at(key.data()), false});
        noteChange(each);
    }

    // The item `key` of the placed change found no beat start before it to go to.
    void unplaced(const Placed& each, std::string_view key)
    {
        records_.push_back({each.listed, std::string(key), {each.track, each.bar, each.voice, -1},
                            each.change.at(key.data()), true});
        noteChange(each);
    }

    // What the placed change held that gives way to a beat's own setting at its time: left out, and told with that
    // beat's start.
    void gaveWay(const Placed& each)
    {
        for (const GivenWaySetting& setting : each.givingWay) {
            const Spot spot{setting.track, setting.bar, setting.voice, setting.tick};
            records_.push_back({each.listed, setting.key, spot, setting.item, true});
            givenWay_.push_back({spot, each.listed, itemOf(setting.key, setting.item, each.track),
                                 itemOf(setting.key, setting.own, setting.track), keyRank(setting.key)});
            noteChange(each);
        }
    }

    // A change that sets none of the items (a wah alone) went whole to the spot.
    void placedWithoutItems(const Placed& each, const Spot& spot)
    {
        noteChange(each);
        changes_[each.listed].movedWhole = spot.tick != each.tick;
    }

    OffBeatOutcome outcome() const;

private:
    struct Record {
        std::size_t listed = 0;
        std::string key;
        Spot spot;
        Json item;
        bool lost = false;
    };
    struct Change {
        int track = 0;
        int bar = 0;
        std::int64_t tick = 0;
        bool movedWhole = false;
    };

    static bool songWide(std::string_view key, const Json& item)
    {
        return key == "tempo" || (key != "instrument" && flagOr(item, "allTracks", false));
    }

    static SetItem itemOf(std::string_view key, const Json& item, int track)
    {
        return {mixChangeText(Json{{key.data(), item}}), songWide(key, item) ? -1 : track};
    }

    struct GivenWay {
        Spot spot;  // of the beat whose own setting stands
        std::size_t listed = 0;
        SetItem item;
        SetItem own;
        std::size_t rank = 0;
    };
    static void tellGivenWay(std::vector<const GivenWay*> given, TakenBeatStart& start);

    void noteChange(const Placed& each)
    {
        changes_[each.listed] = {each.track, each.bar, each.tick, false};
    }

    std::vector<Record> records_;
    std::vector<Change> changes_;
    std::map<std::pair<Spot, std::string>, std::size_t> holders_;
    struct Replaced {
        Spot spot;
        std::string key;
        SetItem item;
    };
    std::vector<Replaced> replaced_;
    std::vector<GivenWay> givenWay_;
};

// Tells with a beat start what gives way there: the changes' settings and the beats' own that stand over them, in the
// Mix Table's order, and how many changes and beats they are of.
void PlacementLedger::tellGivenWay(std::vector<const GivenWay*> given, TakenBeatStart& start)
{
    std::stable_sort(given.begin(), given.end(), [](const GivenWay* a, const GivenWay* b) {
        return std::pair(a->rank, a->item.track) < std::pair(b->rank, b->item.track);
    });
    std::set<std::size_t> changes;
    std::set<Spot> beats;
    std::set<std::pair<Spot, std::size_t>> told;
    for (const GivenWay* each : given) {
        start.givesWay.push_back(each->item);
        changes.insert(each->listed);
        beats.insert(each->spot);
        if (told.insert({each->spot, each->rank}).second)
            start.ownStanding.push_back(each->own);
    }
    start.givingChanges = changes.size();
    start.owningBeats = beats.size();
}

OffBeatOutcome PlacementLedger::outcome() const
{
    OffBeatOutcome outcome;
    outcome.fates.assign(changes_.size(), OffBeatFate::KeepsItsTime);
    outcome.hadABeat.assign(changes_.size(), false);
    std::vector<bool> heard(changes_.size(), false);
    std::vector<bool> items(changes_.size(), false);
    for (const Record& record : records_) {
        const Change& change = changes_[record.listed];
        items[record.listed] = true;
        if (record.spot.tick == change.tick)
            outcome.hadABeat[record.listed] = true;
        if (record.lost) {
            outcome.leftOut.push_back(
                {change.track, change.bar, change.tick, mixChangeText(Json{{record.key, record.item}})});
            continue;
        }
        heard[record.listed] = true;
        if (record.spot.tick != change.tick)
            outcome.fates[record.listed] = OffBeatFate::Moves;
    }
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        if (!items[i]) {
            outcome.fates[i] = changes_[i].movedWhole ? OffBeatFate::Moves : OffBeatFate::KeepsItsTime;
            outcome.hadABeat[i] = !changes_[i].movedWhole;
        } else if (!heard[i]) {
            outcome.fates[i] = OffBeatFate::LeftOut;
        }
    }

    // The beat starts told: where a moved item is heard, or where a placed one replaced what the beat start set.
    std::map<std::int64_t, std::vector<std::pair<std::size_t, const Record*>>> heardAt;
    std::map<std::int64_t, TakenBeatStart> told;
    for (const Record& record : records_)
        if (!record.lost) {
            heardAt[record.spot.tick].push_back({keyRank(record.key), &record});
            if (record.spot.tick != changes_[record.listed].tick)
                told[record.spot.tick] = {record.spot.bar, record.spot.tick, {}, {}};
        }
    std::map<std::int64_t, std::vector<std::pair<std::size_t, SetItem>>> replacedAt;
    for (const Replaced& each : replaced_) {
        told[each.spot.tick] = {each.spot.bar, each.spot.tick, {}, {}};
        replacedAt[each.spot.tick].push_back({keyRank(each.key), each.item});
    }
    std::map<std::int64_t, std::vector<const GivenWay*>> givenWayAt;
    for (const GivenWay& each : givenWay_) {
        told[each.spot.tick] = {each.spot.bar, each.spot.tick, {}, {}};
        givenWayAt[each.spot.tick].push_back(&each);
    }
    for (auto& [tick, start] : told) {
        auto here = heardAt[tick];
        std::stable_sort(here.begin(), here.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first, a.second->spot.track) < std::pair(b.first, b.second->spot.track);
        });
        for (const auto& [rank, record] : here)
            start.plays.push_back(itemOf(record->key, record->item, record->spot.track));
        auto gone = replacedAt[tick];
        std::stable_sort(gone.begin(), gone.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [rank, item] : gone)
            start.replaces.push_back(item);
        tellGivenWay(givenWayAt[tick], start);
        outcome.beatStarts.push_back(std::move(start));
    }
    return outcome;
}

// A beat that playback reads a change from and a .gp5 file keeps, starting inside its bar, where a change with no
// beat at its time may go: one that sounds or rests, or the empty beat that ends a voice, which starts where the
// voice stops (an empty beat before another starts with it, and the file folds the two into the later).
struct Landing {
    std::int64_t start = 0;
    int track = 0;
    int bar = 0;
    int voice = 0;
    Json* beat = nullptr;
};

// Puts changes with no beat at their time on the last beat start before them, kind by kind, the later of two of a
// kind staying. The beats stay as they are meanwhile: only their changes are written.
class BeatStartPlacement {
public:
    explicit BeatStartPlacement(Json& document);

    // Places the change, telling the ledger where each item went.
    void place(const Placed& each, PlacementLedger& ledger);

private:
    const Landing* landingFor(const Placed& each, std::string_view key, bool songWide) const;
    const Landing* ownBeat(const Placed& each) const;

    // By start, and at one start in the order playback applies their changes: by track, bar, then voice.
    std::vector<Landing> beats;
};

BeatStartPlacement::BeatStartPlacement(Json& document)
{
    forEachVoice(document, [this](int track, int bar, int voice, Json& measure, const Json& header) {
        const std::int64_t end = integerOr(header, "start", 0) + headerTicks(header);
        Json* voiceBeatList = voiceBeats(measure, voice);
        if (voiceBeatList == nullptr || !voiceBeatList->is_array())
            return;
        for (Json& beat : *voiceBeatList) {
            const std::int64_t start = integerOr(beat, "start", end);
            const bool endsVoice = &beat == &voiceBeatList->back();
            if ((beatStatus(beat) != emptyBeatStatus || endsVoice) && start < end)
                beats.push_back({start, track, bar, voice, &beat});
        }
    });
    std::stable_sort(beats.begin(), beats.end(),
                     [](const Landing& a, const Landing& b) { return a.start < b.start; });
}

const Landing* BeatStartPlacement::landingFor(const Placed& each, std::string_view key, bool songWide) const
{
    const auto takes = [&](const Landing& landing) { return songWide || landing.track == each.track; };
    auto last = std::upper_bound(beats.begin(), beats.end(), each.tick,
                                 [](std::int64_t tick, const Landing& landing) { return tick < landing.start; });
    while (last != beats.begin() && !takes(*std::prev(last)))
        --last;
    if (last == beats.begin())
        return nullptr;
    const std::int64_t start = std::prev(last)->start;
    // Of the beats starting then, the last that changes the same is the one heard; else the beat that held the
    // change, a beat of its track, or the first.
    const Landing* heard = nullptr;
    const Landing* holder = nullptr;
    const Landing* ofTrack = nullptr;
    const Landing* first = nullptr;
    for (auto it = std::lower_bound(beats.begin(), last, start,
                                    [](const Landing& landing, std::int64_t tick) { return landing.start < tick; });
         it != last; ++it) {
        if (!takes(*it))
            continue;
        first = first != nullptr ? first : &*it;
        const Json* change = changeOfBeat(*it->beat);
        const Json* item = change != nullptr ? memberOf(*change, key.data()) : nullptr;
        if (item != nullptr && item->is_object())
            heard = &*it;
        if (it->track != each.track)
            continue;
        ofTrack = ofTrack != nullptr ? ofTrack : &*it;
        if (it->bar == each.bar && it->voice == each.voice)
            holder = &*it;
    }
    return heard != nullptr ? heard : holder != nullptr ? holder : ofTrack != nullptr ? ofTrack : first;
}

const Landing* BeatStartPlacement::ownBeat(const Placed& each) const
{
    for (auto it = std::lower_bound(beats.begin(), beats.end(), each.beatStart,
                                    [](const Landing& landing, std::int64_t tick) { return landing.start < tick; });
         it != beats.end() && it->start == each.beatStart; ++it)
        if (it->track == each.track && it->bar == each.bar && it->voice == each.voice)
            return &*it;
    return nullptr;
}

void BeatStartPlacement::place(const Placed& each, PlacementLedger& ledger)
{
    // What a beat's own change holds besides its items (a wah, its sound settings) stays on its beat, with the items
    // that stay there too; the tempo's name and display go with the tempo.
    const Landing* own = each.later ? nullptr : ownBeat(each);
    const auto rest = [&each] {
        Json change = each.change;
        for (const std::string_view key : mixing::keys)
            change[key.data()] = nullptr;
        for (const char* member : {"tempoName", "hideTempo"})
            change[member] = defaults().at("MixTableChange").at(member);
        return change;
    };
    if (own != nullptr && !changeOfBeat(*own->beat) && holdsMoreThanItems(each.change))
        (*own->beat)["effect"]["mixTableChange"] = rest();
    bool anyItem = false;
    for (const std::string_view key : mixing::keys) {
        const Json* item = memberOf(each.change, key.data());
        if (item == nullptr || !item->is_object())
            continue;
        anyItem = true;
        const bool songWide = key == "tempo" || (key != "instrument" && flagOr(*item, "allTracks", false));
        const Landing* landing = landingFor(each, key, songWide);
        if (landing == nullptr) {
            ledger.unplaced(each, key);
            continue;
        }
        Json& target = (*landing->beat)["effect"]["mixTableChange"];
        if (!target.is_object())
            target = landing == own ? rest() : defaults().at("MixTableChange");
        const Json* replaced = memberOf(target, key.data());
        ledger.placed(each, key, {landing->track, landing->bar, landing->voice, landing->start},
                      replaced != nullptr && replaced->is_object() ? *replaced : Json());
        target[key.data()] = *item;
        if (key == "tempo")
            for (const char* member : {"tempoName", "hideTempo"})
                if (const Json* value = memberOf(each.change, member))
                    target[member] = *value;
    }
    if (!anyItem && own != nullptr)
        ledger.placedWithoutItems(each, {own->track, own->bar, own->voice, own->start});
}

}

Json* changeOfBeat(Json& beat)
{
    Json* effect = memberOf(beat, "effect");
    Json* change = effect != nullptr ? memberOf(*effect, "mixTableChange") : nullptr;
    return change != nullptr && change->is_object() ? change : nullptr;
}

const Json* changeOfBeat(const Json& beat)
{
    const Json* effect = memberOf(beat, "effect");
    const Json* change = effect != nullptr ? memberOf(*effect, "mixTableChange") : nullptr;
    return change != nullptr && change->is_object() ? change : nullptr;
}

std::vector<OffBeatChange> offBeatChanges(const Json& document)
{
    std::vector<OffBeatChange> found;
    forEachVoice(document, [&found](int track, int bar, int voice, const Json& measure, const Json&) {
        const Json* beats = voiceBeats(measure, voice);
        for (std::size_t b = 0; beats != nullptr && beats->is_array() && b < beats->size(); ++b) {
            const Json* change = changeOfBeat((*beats)[b]);
            if (change == nullptr)
                continue;
            const std::int64_t start = integerOr((*beats)[b], "start", 0);
            const auto add = [&](const Json& holder, bool later) {
                found.push_back({track, bar, voice, static_cast<int>(b), start, mixing::changeTick(start, holder),
                                 tempoOf(holder), mixChangeText(holder), later, setsOnlyATempo(holder)});
            };
            if (heardAfterItsStart(*change))
                add(*change, false);
            for (const Json* each : mixing::laterTempos(*change))
                add(*each, true);
        }
    });
    return found;
}

OffBeatOutcome placeOffBeatChanges(Json& document, OffBeatPlacement how)
{
    const std::vector<std::vector<GivenWaySetting>> givingWay = settingsGivingWay(document);
    TrackSounds sounds(document);
    // Changes their own voice cannot give a beat at their time, to be tried on the other tracks afterwards.
    std::vector<Placed> elsewhere;
    std::vector<Placed> ownVoice;
    // Changes all of whose settings give way at their time, which go nowhere.
    std::vector<Placed> givenWayWhole;
    std::size_t listed = 0;
    forEachVoice(document, [&](int track, int bar, int voice, Json& measure, const Json& header) {
        const Json* beats = voiceBeats(measure, voice);
        if (beats == nullptr || !beats->is_array() || offBeatCount(*beats) == 0)
            return;
        std::vector<Placed> placed;
        const BarSpan span = barSpan(header);
        takeOff(measure, voice, how, givingWay, placed, listed);
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
        for (Placed& each : placed) {
            each.track = track;
            each.bar = bar;
            each.voice = voice;
            if (!each.givingWay.empty() && !setsAnything(each.change)) {
                givenWayWhole.push_back(std::move(each));
                continue;
            }
            const int index =
                each.atItsTime ? startBeatKeepingSound(measure, voice, span, each.tick, sounds, track, bar) : -1;
            if (index < 0) {
                elsewhere.push_back(std::move(each));
                continue;
            }
            Json& beat = (*voiceBeats(measure, voice))[static_cast<std::size_t>(index)];
            each.replaced = changeOfBeat(beat) != nullptr ? *changeOfBeat(beat) : Json();
            putOn(beat, each.change);
            ownVoice.push_back(std::move(each));
        }
    });
    PlacementLedger ledger(listed);
    for (const Placed& each : givenWayWhole)
        ledger.gaveWay(each);
    for (const Placed& each : ownVoice) {
        ledger.gaveWay(each);
        const Spot spot{each.track, each.bar, each.voice, each.tick};
        bool anyItem = !each.givingWay.empty();
        for (const std::string_view key : mixing::keys)
            if (const Json* item = memberOf(each.change, key.data()); item != nullptr && item->is_object()) {
                anyItem = true;
                const Json* replaced = memberOf(each.replaced, key.data());
                ledger.placed(each, key, spot, replaced != nullptr && replaced->is_object() ? *replaced : Json());
            }
        if (!anyItem)
            ledger.placedWithoutItems(each, spot);
    }
    // A tempo, or a level for every track, is the song's: another track may give it a beat at its time. What no
    // track can take goes to a beat start before it, once every beat made for the others stands.
    std::stable_sort(elsewhere.begin(), elsewhere.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
    std::vector<const Placed*> toBeatStarts;
    for (const Placed& each : elsewhere) {
        ledger.gaveWay(each);
        std::vector<GivenItem> given;
        if (each.atItsTime && onlySongWide(each.change)
            && placeSongWideChangeOnBeat(document, each.tick, each.change, sounds, &given)) {
            for (const GivenItem& item : given)
                ledger.placed(each, item.key, {item.track, item.bar, item.voice, each.tick}, item.replaced);
            continue;
        }
        toBeatStarts.push_back(&each);
    }
    BeatStartPlacement beatStarts(document);
    for (const Placed* each : toBeatStarts)
        beatStarts.place(*each, ledger);
    return ledger.outcome();
}

std::vector<Json> placeTemposOnOwnBeats(Json& measure, int voice, const BarSpan& bar, std::int64_t beatStart,
                                        const std::vector<Json>& tempos, TrackSounds& sounds, int track,
                                        int barIndex)
{
    std::vector<Json> unplaced;
    for (const Json& tempo : tempos) {
        const std::int64_t tick = mixing::changeTick(beatStart, tempo);
        const int index = startBeatKeepingSound(measure, voice, bar, tick, sounds, track, barIndex);
        if (index < 0)
            unplaced.push_back(tempo);
        else
            putOn((*voiceBeats(measure, voice))[static_cast<std::size_t>(index)], asChange(tempo));
    }
    return unplaced;
}

void keepInsideBeat(Json& beat, const std::vector<Json>& changes)
{
    for (const Json& each : changes) {
        Json* own = changeOfBeat(beat);
        if (own != nullptr) {
            (*own)["_gpifLaterTempos"].push_back(each);
            continue;
        }
        Json alone = asChange(each);
        alone["_gpifOffset"] = integerOr(each, "_gpifOffset", 0);
        if (const std::optional<HandingEdit> edit = handingEdit(each))
            noteHandingEdit(alone, *edit);
        beat["effect"]["mixTableChange"] = std::move(alone);
    }
}

}
