// Imported mix-table changes between beats: each placed where a beat of its voice starts, one made there by cutting
// the beat it falls in.
#include "editing/off_beat_changes.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/song_wide_changes.h"
#include "editing/track_sounds.h"
#include "model/between_beats.h"
#include "model/defaults.h"
#include "model/place_in_beats.h"
#include "playback/mix_automation.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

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

// Whether the beat's change, or a further change it keeps, holds an item of a kind the other holds too.
bool holdsAnyKindOf(const Json& change, const Json& other)
{
    const auto shares = [&other](const Json& holder) {
        for (const std::string_view key : mixing::keys) {
            const Json* mine = memberOf(holder, key.data());
            const Json* theirs = memberOf(other, key.data());
            if (mine != nullptr && mine->is_object() && theirs != nullptr && theirs->is_object())
                return true;
        }
        return false;
    };
    if (shares(change))
        return true;
    const std::vector<const Json*> later = mixing::laterTempos(change);
    return std::any_of(later.begin(), later.end(), [&](const Json* each) { return shares(*each); });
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

// A change taken off its beat to come at its time, and where it was: the start of the beat that held it, and
// whether it was one of the tempos that change kept after its own.
struct Placed {
    std::int64_t tick = 0;
    Json change;
    std::int64_t beatStart = 0;
    bool later = false;
    Json entry;  // a further change as the beat kept it, to go back there
    int track = 0;
    int bar = 0;
    int voice = 0;
};

// Takes the voice's changes between beats off their beats, as the placement wants them: a change that moves onto
// its beat stays there, heard at its start; every other goes into `placed`, to come at its time.
void takeOff(Json& measure, int voice, OffBeatPlacement how, std::vector<Placed>& placed)
{
    for (Json& beat : *voiceBeats(measure, voice)) {
        Json* change = changeOfBeat(beat);
        if (change == nullptr)
            continue;
        const std::int64_t start = integerOr(beat, "start", 0);
        const std::vector<const Json*> later = mixing::laterTempos(*change);
        std::vector<Placed> tempos;
        for (const Json* each : later)
            tempos.push_back({mixing::changeTick(start, *each), asChange(*each), start, true, *each});
        if (heardAfterItsStart(*change)) {
            const std::int64_t tick = mixing::changeTick(start, *change);
            placeOnItsBeat(*change);
            if (how == OffBeatPlacement::OwnBeats) {
                placed.push_back({tick, *change, start, false, Json()});
                beat["effect"]["mixTableChange"] = nullptr;
            }
        } else {
            placeOnItsBeat(*change);
        }
        placed.insert(placed.end(), tempos.begin(), tempos.end());
    }
}

// A change that no beat could take at its time goes back: the change of a beat's own onto the start of that beat; a
// further change onto the start of the beat sounding at its time where that beat's change holds nothing of its
// kinds, else back into that beat, heard there as before. False for one left between beats.
bool putBack(Json& measure, const Placed& each)
{
    Json& beats = *voiceBeats(measure, each.voice);
    for (Json& beat : beats) {
        const std::int64_t start = integerOr(beat, "start", 0);
        if (beatStatus(beat) == emptyBeatStatus)
            continue;
        if (!each.later && start == each.beatStart) {
            putOn(beat, each.change);
            return true;
        }
        if (each.later && start <= each.tick && each.tick < start + beatTicks(beat)) {
            Json* change = changeOfBeat(beat);
            if (change == nullptr || (!heardAfterItsStart(*change) && !holdsAnyKindOf(*change, each.change))) {
                putOn(beat, each.change);
                return true;
            }
            Json entry = each.entry;
            entry["_gpifOffset"] = each.tick - start;
            keepInsideBeat(beat, {std::move(entry)});
            return false;
        }
    }
    return false;
}

std::size_t offBeatCount(const Json& beats)
{
    std::size_t count = 0;
    for (const Json& beat : beats)
        if (const Json* change = changeOfBeat(beat))
            count += (heardAfterItsStart(*change) ? 1 : 0) + mixing::laterTempos(*change).size();
    return count;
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
    TrackSounds sounds(document);
    std::vector<OffBeatChange> found;
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json* measures = memberOf(tracks[t], "measures");
        for (std::size_t bar = 0; measures != nullptr && measures->is_array() && bar < measures->size()
                                  && bar < headers.size();
             ++bar)
            for (int voice = 0; voice < 2; ++voice) {
                const Json& measure = (*measures)[bar];
                const Json* beats = voiceBeats(measure, voice);
                const BarSpan span = barSpan(headers[bar]);
                for (std::size_t b = 0; beats != nullptr && beats->is_array() && b < beats->size(); ++b) {
                    const Json* change = changeOfBeat((*beats)[b]);
                    if (change == nullptr)
                        continue;
                    const std::int64_t start = integerOr((*beats)[b], "start", 0);
                    // What the beat's change holds at its start once the change of its own moved there, and the
                    // further changes before each that no beat could take.
                    Json atStart = *change;
                    placeOnItsBeat(atStart);
                    const auto add = [&](const Json& holder, bool later) {
                        const std::int64_t tick = mixing::changeTick(start, holder);
                        const bool ownBeat =
                            cutKeepingSound(measure, voice, span, tick, sounds, int(t), int(bar)).has_value()
                            || (onlySongWide(holder) && songWideBeatCanStart(document, tick, sounds));
                        const bool moves = !later || !holdsAnyKindOf(atStart, holder);
                        if (later && !ownBeat)
                            atStart["_gpifLaterTempos"].push_back(holder);
                        found.push_back({static_cast<int>(t), static_cast<int>(bar), voice, static_cast<int>(b),
                                         start, tick, tempoOf(holder), later, ownBeat, moves});
                    };
                    if (heardAfterItsStart(*change))
                        add(*change, false);
                    for (const Json* each : mixing::laterTempos(*change))
                        add(*each, true);
                }
            }
    }
    return found;
}

int placeOffBeatChanges(Json& document, OffBeatPlacement how)
{
    TrackSounds sounds(document);
    // Changes their own voice cannot give a beat at their time, to be tried on the other tracks afterwards.
    std::vector<Placed> elsewhere;
    const Json& headers = headersOf(document);
    Json& tracks = tracksOf(document);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        Json* measures = memberOf(tracks[t], "measures");
        for (std::size_t bar = 0; measures != nullptr && bar < measures->size() && bar < headers.size(); ++bar)
            for (int voice = 0; voice < 2; ++voice) {
                Json& measure = (*measures)[bar];
                const Json* beats = voiceBeats(measure, voice);
                if (beats == nullptr || !beats->is_array() || offBeatCount(*beats) == 0)
                    continue;
                std::vector<Placed> placed;
                const BarSpan span = barSpan(headers[bar]);
                takeOff(measure, voice, how, placed);
                std::stable_sort(placed.begin(), placed.end(),
                                 [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
                for (Placed& each : placed) {
                    const int index = startBeatKeepingSound(measure, voice, span, each.tick, sounds, int(t), int(bar));
                    if (index >= 0) {
                        putOn((*voiceBeats(measure, voice))[static_cast<std::size_t>(index)], each.change);
                        continue;
                    }
                    each.track = static_cast<int>(t);
                    each.bar = static_cast<int>(bar);
                    each.voice = voice;
                    elsewhere.push_back(std::move(each));
                }
            }
    }
    // A tempo, or a level for every track, is the song's: another track may give it a beat at its time. What no
    // track can take goes back into the beat it came from.
    std::stable_sort(elsewhere.begin(), elsewhere.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
    int staying = 0;
    for (const Placed& each : elsewhere) {
        if (onlySongWide(each.change) && placeSongWideChangeOnBeat(document, each.tick, each.change, sounds))
            continue;
        if (!putBack(measureAt(document, each.track, each.bar), each))
            ++staying;
    }
    return staying;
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

QString offBeatChangesQuestion(const Json& document, const std::vector<OffBeatChange>& changes)
{
    constexpr std::size_t listed = 10;
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    QStringList lines;
    bool tempos = true;
    bool laterInBeat = false;
    for (const OffBeatChange& change : changes) {
        tempos = tempos && change.tempo > 0;
        laterInBeat = laterInBeat || change.later;
        if (lines.size() >= static_cast<int>(listed))
            continue;
        const Json& header = headers.at(static_cast<std::size_t>(change.bar));
        const std::int64_t barStart = integerOr(header, "start", 0);
        const QString holder = placeInBeats(change.beatStart - barStart, header);
        const Json* name = memberOf(tracks.at(static_cast<std::size_t>(change.track)), "name");
        QString track = QStringLiteral("track %1").arg(change.track + 1);
        if (name != nullptr && name->is_string() && !name->get<std::string>().empty())
            track += QStringLiteral(" (%1)").arg(QString::fromStdString(name->get<std::string>()));
        QString line = QStringLiteral("- %1 at bar %2, %3, in the beat of %4%5 that starts %6%7")
                           .arg(change.tempo > 0 ? QStringLiteral("tempo %1").arg(change.tempo)
                                                 : QStringLiteral("a mix-table change"))
                           .arg(change.bar + 1)
                           .arg(placeInBeats(change.tick - barStart, header),
                                change.voice > 0 ? QStringLiteral("voice 2 of ") : QString(), track,
                                holder.startsWith(QStringLiteral("beat")) ? QStringLiteral("on ") : QString(), holder);
        if (!change.ownBeat)
            line += QStringLiteral(" (no beat a .gp5 file can write starts there without changing how a note "
                                   "sounds: %1)")
                        .arg(change.movesToItsBeat ? QStringLiteral("it moves to its beat")
                                                   : QStringLiteral("the save names it"));
        lines << line;
    }
    if (changes.size() > listed)
        lines << QStringLiteral("- and %1 more").arg(changes.size() - listed);
    const QString what = (tempos ? QStringLiteral("tempo change") : QStringLiteral("mix-table change"))
                         + (changes.size() == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("This score holds %1 %2 between beats, and a .gp5 file holds a change only where a beat "
                          "starts:\n%3\n\nGive each a beat of its own at its time, the beat it falls in cut there "
                          "into rests or tied notes where they play as it does, or move each to the start of the beat it "
                          "falls in?%4 Cancel does not save.")
        .arg(changes.size())
        .arg(what, lines.join(QLatin1Char('\n')),
             laterInBeat ? QStringLiteral(" A further change inside one beat gets a beat of its own either way, where "
                                          "one can start there.")
                         : QString());
}

}
