// Copying and pasting the notes of part of a bar. The paste reads a payload that checkNotesPayload accepted, and
// the destination track of a validated score.
#include "editing/clipboard/note_clipboard.h"

#include "editing/clipboard/clipboard_payload.h"
#include "editing/clipboard/kept_notes.h"
#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/rest_cover.h"
#include "model/defaults.h"
#include "model/ticks.h"
#include "model/timeline.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tesk::editing {

namespace {

constexpr std::size_t mostBeatsPerVoice = 4096;

// Every note value from a whole to a 128th, plain and dotted, under each tuplet a paste may meet; one entry per
// length, the cheapest, longest first.
const std::vector<WrittenLength>& fragmentLengths()
{
    static const std::vector<WrittenLength> lengths = [] {
        constexpr std::array<std::array<int, 2>, 10> tuplets{
            {{1, 1}, {3, 2}, {5, 4}, {6, 4}, {7, 4}, {9, 8}, {10, 8}, {11, 8}, {12, 8}, {13, 8}}};
        std::vector<WrittenLength> all;
        for (int value = 1; value <= 128; value *= 2)
            for (const bool dotted : {false, true})
                for (const auto& [enters, times] : tuplets)
                    all.push_back(writtenLength(value, dotted, enters, times));
        std::stable_sort(all.begin(), all.end(), [](const WrittenLength& a, const WrittenLength& b) {
            return a.ticks != b.ticks ? a.ticks > b.ticks : a.cost < b.cost;
        });
        std::vector<WrittenLength> distinct;
        for (const WrittenLength& length : all)
            if (distinct.empty() || distinct.back().ticks != length.ticks)
                distinct.push_back(length);
        return distinct;
    }();
    return lengths;
}

// A copied beat's notes on the track's strings with their frets: each string shifted with the lowest one where the
// string counts differ, a note on a string the track lacks left out and counted in `leftOut`.
void shiftStrings(Json& beat, int sourceStrings, int strings, int& leftOut)
{
    Json placed = Json::array();
    for (Json& note : beat.at("notes")) {
        const int target = static_cast<int>(integerOr(note, "string", 0)) + strings - sourceStrings;
        if (target < 1 || target > strings) {
            ++leftOut;
            continue;
        }
        note["string"] = target;
        placed.push_back(std::move(note));
    }
    beat["notes"] = std::move(placed);
}

void appendRests(Json& inserts, std::int64_t gap)
{
    if (gap < 1)
        return;
    for (const Json& duration : durationFragments(static_cast<int>(gap)))
        inserts.push_back(restBeat(duration));
}

// Inserts the beats before the first beat starting at or after the tick; the index they start at.
int insertAtTick(Json& beats, long long tick, Json inserts)
{
    std::size_t at = 0;
    while (at < beats.size() && numberOr(beats[at], "start", 0.0) < static_cast<double>(tick))
        ++at;
    if (beats.size() + inserts.size() > mostBeatsPerVoice)
        throw std::runtime_error("That paste exceeds the supported number of beats in a bar.");
    auto& list = beats.get_ref<Json::array_t&>();
    auto& added = inserts.get_ref<Json::array_t&>();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    return static_cast<int>(at);
}

// Inserts each copied voice's beats at the tick, gaps closed with rests and the voice filled out to the payload's
// length, each beat first passed through `place`: the source voice into `voice`, the other into the other one.
// The index of the source voice's first inserted beat, -1 when it gave none.
int insertVoices(Json& measure, long long barStart, int voice, long long tick, const Json& payload,
                 const std::function<void(Json&)>& place)
{
    const std::int64_t length = payload.at("length").get<std::int64_t>();
    const int sourceVoice = payload.at("sourceVoice").get<int>();
    int result = -1;
    const Json& voices = payload.at("voices");
    for (std::size_t v = 0; v < voices.size(); ++v) {
        const Json& copied = voices[v];
        if (copied.is_null() || copied.empty())
            continue;
        Json inserts = Json::array();
        std::int64_t end = 0;
        for (const Json& source : copied) {
            Json beat = source;
            if (place)
                place(beat);
            const std::int64_t start = beat.at("start").get<std::int64_t>();
            appendRests(inserts, start - end);
            end = start + wideDurationTicks(beat.at("duration"));
            inserts.push_back(std::move(beat));
        }
        appendRests(inserts, length - end);
        const bool fromSource = static_cast<int>(v) == sourceVoice;
        Json* beats = voiceBeats(measure, fromSource ? voice : 1 - voice);
        if (beats == nullptr)
            throw std::runtime_error("Invalid measure position.");
        const int index = insertAtTick(*beats, tick, std::move(inserts));
        if (fromSource)
            result = index;
    }
    stampBeatStarts(measure, barStart);
    return result;
}

// The copy's source strings, or none when it names no tuning.
const Json* sourceStringsOf(const Json& payload)
{
    const Json* strings = memberOf(payload, "sourceStrings");
    return strings != nullptr && strings->is_array() && !strings->empty() ? strings : nullptr;
}


}

int clipboardCapo(const Json& track)
{
    return static_cast<int>(std::clamp<std::int64_t>(integerOr(track, "offset", 0), 0, highestCapo));
}

bool tuningsDiffer(const Json& payload, const Json& track)
{
    const Json* source = memberOf(payload, "sourceStrings");
    if (source == nullptr || !source->is_array() || source->empty())
        return false;
    const Json* strings = memberOf(track, "strings");
    if (strings == nullptr || !strings->is_array() || strings->size() != source->size())
        return true;
    if (integerOr(payload, "sourceCapo", 0) != clipboardCapo(track))
        return true;
    for (std::size_t i = 0; i < source->size(); ++i) {
        const Json* there = memberOf((*source)[i], "value");
        const Json* here = memberOf((*strings)[i], "value");
        if (there == nullptr || here == nullptr || *there != *here)
            return true;
    }
    return false;
}

Json copyNotes(const Json& document, int track, int bar, int voice, long long fromTick, long long toTick)
{
    const Json& source = tracksOf(document).at(static_cast<std::size_t>(track));
    const Json* percussion = memberOf(source, "isPercussionTrack");
    const Json* strings = memberOf(source, "strings");
    Json payload = {{"voices", Json::array()},
                    {"sourceVoice", voice},
                    {"percussion", percussion != nullptr ? *percussion : Json()},
                    {"length", 0},
                    {"sourceStrings", strings != nullptr ? *strings : Json()},
                    {"sourceCapo", clipboardCapo(source)}};
    long long end = fromTick;
    const Json* voices = memberOf(measureAt(document, track, bar), "voices");
    const std::size_t voiceCount = voices != nullptr && voices->is_array() ? voices->size() : 0;
    for (std::size_t v = 0; v < voiceCount; ++v) {
        Json copied = Json::array();
        if (const Json* beats = voiceBeats(measureAt(document, track, bar), static_cast<int>(v))) {
            for (const Json& beat : *beats) {
                const auto start = static_cast<long long>(numberOr(beat, "start", -1.0));
                if (start < fromTick || start > toTick || beatStatus(beat) == 0)
                    continue;
                Json copy = beat;
                copy["start"] = start - fromTick;
                copied.push_back(std::move(copy));
                end = std::max(end, start + static_cast<long long>(beatTicks(beat)));
            }
        }
        payload["voices"].push_back(std::move(copied));
    }
    payload["length"] = end - fromTick;
    return payload;
}

void refuseOtherTrackKind(const Json& copiedFromDrums, const Json& track)
{
    if ((copiedFromDrums.is_boolean() && copiedFromDrums.get<bool>()) != flagOr(track, "isPercussionTrack", false))
        throw std::runtime_error("Copy instrument notes to an instrument track, or drum notes to a drum track.");
}

QString leftOutNotesText(int count)
{
    // Undo and a paste with Keep Notes bring them back.
    return count == 1 ? QStringLiteral("Left out 1 note on a string this track lacks; Keep Notes keeps it.")
                      : QStringLiteral("Left out %1 notes on strings this track lacks; Keep Notes keeps them.").arg(count);
}

int pasteNotes(Json& measure, const Json& track, long long barStart, int voice, long long tick, const Json& payload,
               int* leftOut)
{
    refuseOtherTrackKind(payload.at("percussion"), track);
    const auto strings = static_cast<int>(track.at("strings").size());
    const Json* sourceStrings = sourceStringsOf(payload);
    const int copiedStrings = sourceStrings != nullptr ? static_cast<int>(sourceStrings->size()) : strings;
    std::function<void(Json&)> place;
    int ignored = 0;
    int& left = leftOut != nullptr ? *leftOut : ignored;
    left = 0;
    if (copiedStrings != strings)
        place = [copiedStrings, strings, &left](Json& beat) { shiftStrings(beat, copiedStrings, strings, left); };
    return insertVoices(measure, barStart, voice, tick, payload, place);
}

std::optional<int> pasteNotesKeepingPitches(Json& measure, const Json& document, int track, int bar, int voice,
                                            long long tick, const Json& payload, const KeptNotesPlacement& place)
{
    const Json& destination = tracksOf(document).at(static_cast<std::size_t>(track));
    const auto barStart = static_cast<long long>(integerOr(headersOf(document).at(static_cast<std::size_t>(bar)),
                                                           "start", 0));
    if (sourceStringsOf(payload) == nullptr)
        return pasteNotes(measure, destination, barStart, voice, tick, payload);
    refuseOtherTrackKind(payload.at("percussion"), destination);
    // The pasted beats alone, with the strings and frets they were copied with, in a scratch copy of the bar: the
    // placement sees only what it moves, and names this bar where it asks.
    Json scratch = document;
    Json& alone = measureAt(scratch, track, bar);
    for (Json& each : alone.at("voices"))
        each["beats"] = Json::array();
    insertVoices(alone, barStart, voice, barStart, payload, {});
    if (!keepPastedPitches(scratch, {{track, payload}}, bar, bar, place))
        return std::nullopt;
    // The placed beats go in at the tick, their fingerings as placed.
    int result = -1;
    Json& voices = measureAt(scratch, track, bar).at("voices");
    for (std::size_t v = 0; v < voices.size(); ++v) {
        Json& beats = voices[v].at("beats");
        if (beats.empty())
            continue;
        Json* into = voiceBeats(measure, static_cast<int>(v));
        if (into == nullptr)
            throw std::runtime_error("Invalid measure position.");
        const int index = insertAtTick(*into, tick, std::move(beats));
        if (static_cast<int>(v) == voice)
            result = index;
    }
    stampBeatStarts(measure, barStart);
    return result;
}

Json durationFragments(int ticks)
{
    Json durations = Json::array();
    if (ticks <= 0)
        return durations;
    const auto chosen = cheapestCover(ticks, fragmentLengths());
    if (!chosen)
        throw std::runtime_error("This insertion would split a beat at an unsupported rhythmic position.");
    if (chosen->size() > mostBeatsPerVoice)
        throw std::runtime_error("The pasted rhythm contains too many beats.");
    std::vector<const WrittenLength*> longestFirst = *chosen;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const WrittenLength* a, const WrittenLength* b) { return a->ticks > b->ticks; });
    for (const WrittenLength* length : longestFirst)
        durations.push_back(writtenDuration(*length));
    return durations;
}

}
