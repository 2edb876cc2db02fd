// Imported mix-table changes between beats: each placed where a beat of its voice starts, one made there by cutting
// the beat it falls in.
#include "editing/off_beat_changes.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/song_wide_changes.h"
#include "editing/track_sounds.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>

namespace tesk::editing {

namespace {

bool heardAfterItsStart(const Json& change)
{
    return mixing::changeTick(0, change) != 0;
}

// A tempo the change keeps after its own, as a change of its own.
Json tempoAsChange(const Json& tempo)
{
    Json change = defaults().at("MixTableChange");
    for (const char* key : {"tempo", "tempoName", "hideTempo"})
        if (const Json* value = memberOf(tempo, key))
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

// A change taken off its beat to come at its time, and where it was: the start of the beat that held it, and
// whether it was one of the tempos that change kept after its own.
struct Placed {
    std::int64_t tick = 0;
    Json change;
    std::int64_t beatStart = 0;
    bool later = false;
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
        for (const Json* tempo : later)
            tempos.push_back({mixing::changeTick(start, *tempo), tempoAsChange(*tempo), start, true});
        if (heardAfterItsStart(*change)) {
            const std::int64_t tick = mixing::changeTick(start, *change);
            change->erase("_gpifOffset");
            change->erase("_gpifLaterTempos");
            if (how == OffBeatPlacement::OwnBeats) {
                placed.push_back({tick, *change, start, false});
                beat["effect"]["mixTableChange"] = nullptr;
            }
        } else {
            change->erase("_gpifLaterTempos");
        }
        placed.insert(placed.end(), tempos.begin(), tempos.end());
    }
}

// A change that no beat could take at its time goes back: the change of a beat's own onto the start of that beat, a
// later tempo into the beat sounding at its time, heard there as before. False for a tempo left between beats.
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
            Json tempo = Json::object();
            tempo["_gpifOffset"] = each.tick - start;
            for (const char* key : {"tempo", "tempoName", "hideTempo"})
                if (const Json* value = memberOf(each.change, key))
                    tempo[key] = *value;
            if (change == nullptr) {
                Json alone = each.change;
                alone["_gpifOffset"] = each.tick - start;
                beat["effect"]["mixTableChange"] = std::move(alone);
            } else {
                (*change)["_gpifLaterTempos"].push_back(std::move(tempo));
            }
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
                    const auto add = [&](const Json& holder, bool later) {
                        const std::int64_t tick = mixing::changeTick(start, holder);
                        const bool ownBeat =
                            cutKeepingSound(measure, voice, span, tick, sounds, int(t), int(bar)).has_value()
                            || (onlySongWide(holder) && songWideBeatCanStart(document, tick, sounds));
                        found.push_back({static_cast<int>(t), static_cast<int>(bar), voice, static_cast<int>(b),
                                         start, tick, tempoOf(holder), later, ownBeat});
                    };
                    if (heardAfterItsStart(*change))
                        add(*change, false);
                    for (const Json* tempo : mixing::laterTempos(*change))
                        add(*tempo, true);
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
            putOn((*voiceBeats(measure, voice))[static_cast<std::size_t>(index)], tempoAsChange(tempo));
    }
    return unplaced;
}

QString placeInBeats(std::int64_t tickInBar, const Json& header)
{
    const Json* signature = memberOf(header, "timeSignature");
    const Json* denominator = signature != nullptr ? memberOf(*signature, "denominator") : nullptr;
    const std::int64_t counted = denominator != nullptr ? integerOr(*denominator, "value", 4) : 4;
    // The note value the time signature counts in, and the lengths a musician names after a beat.
    static constexpr std::array<std::pair<std::int64_t, const char*>, 6> beatNames{
        {{1, "whole"}, {2, "half"}, {4, "quarter"}, {8, "eighth"}, {16, "sixteenth"}, {32, "32nd"}}};
    static constexpr std::array<std::pair<std::int64_t, const char*>, 12> lengthNames{
        {{2880, "a dotted half"}, {1920, "a half"}, {1440, "a dotted quarter"}, {960, "a quarter"},
         {720, "a dotted eighth"}, {480, "an eighth"}, {360, "a dotted sixteenth"}, {240, "a sixteenth"},
         {180, "a dotted 32nd"}, {120, "a 32nd"}, {60, "a 64th"}, {30, "a 128th"}}};
    const auto beatName = std::find_if(beatNames.begin(), beatNames.end(),
                                       [&](const auto& name) { return name.first == counted; });
    const std::int64_t beat = beatName != beatNames.end() ? 3840 / counted : 960;
    const QString number = QStringLiteral("beat %1").arg(std::max<std::int64_t>(tickInBar, 0) / beat + 1);
    const std::int64_t after = std::max<std::int64_t>(tickInBar, 0) % beat;
    if (after == 0)
        return number;
    const auto length = std::find_if(lengthNames.begin(), lengthNames.end(),
                                     [&](const auto& name) { return name.first == after; });
    if (length != lengthNames.end())
        return QStringLiteral("%1 after %2").arg(QString::fromLatin1(length->second), number);
    const std::int64_t common = std::gcd(after, beat);
    return QStringLiteral("%1/%2 of a%3 %4 after %5")
        .arg(after / common)
        .arg(beat / common)
        .arg(beatName != beatNames.end() && beatName->first == 8 ? QStringLiteral("n") : QString())
        .arg(QString::fromLatin1(beatName != beatNames.end() ? beatName->second : "quarter"), number);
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
                        .arg(change.later ? QStringLiteral("the save names it") : QStringLiteral("it moves to its beat"));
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
             laterInBeat ? QStringLiteral(" A further tempo inside one beat gets a beat of its own either way.")
                         : QString());
}

}
