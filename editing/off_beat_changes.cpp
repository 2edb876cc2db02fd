// Mix-table changes between beats, placed so that a .gp5 file holds them: each where a beat starts at its time, one
// made there by cutting the beat it falls in where every note still sounds as it did, else on a beat start before it.
#include "editing/off_beat_changes.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/song_wide_changes.h"
#include "editing/track_sounds.h"
#include "model/between_beats.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <iterator>
#include <map>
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

// Visits every voice of every measure that has a header, track by track, bar by bar, the first voice first:
// visit(track, bar, voice, measure, header).
template <class Document, class Visit>
void forEachVoice(Document& document, Visit visit)
{
    const Json& headers = headersOf(document);
    auto& tracks = tracksOf(document);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        auto* measures = memberOf(tracks[t], "measures");
        for (std::size_t bar = 0; measures != nullptr && measures->is_array() && bar < measures->size()
                                  && bar < headers.size();
             ++bar)
            for (int voice = 0; voice < 2; ++voice)
                visit(static_cast<int>(t), static_cast<int>(bar), voice, (*measures)[bar], headers[bar]);
    }
}

// Whether a change sets something besides its items: a wah, or the sound settings of its own.
bool holdsMoreThanItems(const Json& change)
{
    const Json* wah = memberOf(change, "wah");
    return (wah != nullptr && wah->is_object() && (integerOr(*wah, "value", -1) != -1 || flagOr(*wah, "display", false)))
           || flagOr(change, "useRSE", false);
}

// A change taken off its beat to come at its time: where it is heard, what it holds, the start of the beat that held
// it and that beat's place, whether it was one of the tempos that change kept after its own, whether a beat may be
// made at its time for it, and its place in the list of offBeatChanges.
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
};

// Takes the voice's changes between beats off their beats into `placed`, each to come at its time; a change the
// placement moves to a beat start may not have a beat made at its time. `listed` counts them as offBeatChanges does.
void takeOff(Json& measure, int voice, OffBeatPlacement how, std::vector<Placed>& placed, std::size_t& listed)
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
            beat["effect"]["mixTableChange"] = nullptr;
        }
        for (Placed& each : tempos) {
            each.listed = listed++;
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

// A beat that playback reads a change from (one that sounds or rests, starting inside its bar), where a change
// with no beat at its time may go.
struct Landing {
    std::int64_t start = 0;
    int track = 0;
    int bar = 0;
    int voice = 0;
    Json* beat = nullptr;
};

// Where a change now on a beat start was heard before it came there.
struct Heard {
    std::int64_t tick = 0;
    int track = 0;
    int bar = 0;
};

// Puts changes with no beat at their time on the last beat start before them, kind by kind, the later of two of a
// kind staying. The beats stay as they are meanwhile: only their changes are written.
class BeatStartPlacement {
public:
    explicit BeatStartPlacement(Json& document);

    // Places the change; whether all it holds keeps its time. What it replaces goes to `leftOut`.
    bool place(const Placed& each, std::vector<LeftOutChange>& leftOut);

private:
    const Landing* landingFor(const Placed& each, std::string_view key, bool songWide) const;
    const Landing* ownBeat(const Placed& each) const;

    // By start, and at one start in the order playback applies their changes: by track, bar, then voice.
    std::vector<Landing> beats;
    // The changes placed here so far, each by its beat and kind, and where it was heard.
    std::map<std::pair<const Json*, std::string>, Heard> placedHere;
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
            if (beatStatus(beat) != emptyBeatStatus && start < end)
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

bool BeatStartPlacement::place(const Placed& each, std::vector<LeftOutChange>& leftOut)
{
    // What a beat's own change holds besides its items (a wah, its sound settings) stays on its beat, with the items
    // that stay there too.
    const Landing* own = each.later ? nullptr : ownBeat(each);
    const auto rest = [&each] {
        Json change = each.change;
        for (const std::string_view key : mixing::keys)
            change[key.data()] = nullptr;
        return change;
    };
    if (own != nullptr && !changeOfBeat(*own->beat) && holdsMoreThanItems(each.change))
        (*own->beat)["effect"]["mixTableChange"] = rest();
    bool kept = true;
    for (const std::string_view key : mixing::keys) {
        const Json* item = memberOf(each.change, key.data());
        if (item == nullptr || !item->is_object())
            continue;
        const bool songWide = key == "tempo" || (key != "instrument" && flagOr(*item, "allTracks", false));
        const Landing* landing = landingFor(each, key, songWide);
        if (landing == nullptr)
            continue;
        Json& target = (*landing->beat)["effect"]["mixTableChange"];
        if (!target.is_object())
            target = landing == own ? rest() : defaults().at("MixTableChange");
        const std::pair<const Json*, std::string> place{landing->beat, std::string(key)};
        if (const Json* replaced = memberOf(target, key.data()); replaced != nullptr && replaced->is_object()) {
            const auto earlier = placedHere.find(place);
            const Heard heard = earlier != placedHere.end() ? earlier->second
                                                            : Heard{landing->start, landing->track, landing->bar};
            leftOut.push_back({heard.track, heard.bar, heard.tick, mixChangeText(Json{{key.data(), *replaced}})});
        }
        target[key.data()] = *item;
        if (key == "tempo")
            for (const char* member : {"tempoName", "hideTempo"})
                if (const Json* value = memberOf(each.change, member))
                    target[member] = *value;
        placedHere[place] = {each.tick, each.track, each.bar};
        kept = kept && landing->start == each.tick;
    }
    return kept;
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
                                 tempoOf(holder), mixChangeText(holder), later});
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
    TrackSounds sounds(document);
    OffBeatOutcome outcome;
    // Changes their own voice cannot give a beat at their time, to be tried on the other tracks afterwards.
    std::vector<Placed> elsewhere;
    std::size_t listed = 0;
    forEachVoice(document, [&](int track, int bar, int voice, Json& measure, const Json& header) {
        const Json* beats = voiceBeats(measure, voice);
        if (beats == nullptr || !beats->is_array() || offBeatCount(*beats) == 0)
            return;
        std::vector<Placed> placed;
        const BarSpan span = barSpan(header);
        takeOff(measure, voice, how, placed, listed);
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
        for (Placed& each : placed) {
            each.track = track;
            each.bar = bar;
            each.voice = voice;
            const int index =
                each.atItsTime ? startBeatKeepingSound(measure, voice, span, each.tick, sounds, track, bar) : -1;
            if (index >= 0)
                putOn((*voiceBeats(measure, voice))[static_cast<std::size_t>(index)], each.change);
            else
                elsewhere.push_back(std::move(each));
        }
    });
    outcome.keepsItsTime.assign(listed, true);
    // A tempo, or a level for every track, is the song's: another track may give it a beat at its time. What no
    // track can take goes to a beat start before it, once every beat made for the others stands.
    std::stable_sort(elsewhere.begin(), elsewhere.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
    std::vector<const Placed*> toBeatStarts;
    for (const Placed& each : elsewhere)
        if (!each.atItsTime || !onlySongWide(each.change)
            || !placeSongWideChangeOnBeat(document, each.tick, each.change, sounds))
            toBeatStarts.push_back(&each);
    BeatStartPlacement beatStarts(document);
    for (const Placed* each : toBeatStarts)
        if (!beatStarts.place(*each, outcome.leftOut))
            outcome.keepsItsTime[each->listed] = false;
    return outcome;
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
