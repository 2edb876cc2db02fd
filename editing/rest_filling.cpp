// Rest runs found by a small dynamic programme over the rest lengths the format can write, cheapest first.
#include "editing/rest_filling.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/rest_cover.h"
#include "model/defaults.h"
#include "model/ticks.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace tesk::editing {

namespace {

// The 98 rest lengths in the order that settles ties: tuplet, then value, then undotted before dotted.
const std::vector<WrittenLength>& restLengths()
{
    // Built once and kept for the whole run, so the pointers cheapestCover returns into this table
    // stay valid.
    static const std::vector<WrittenLength> lengths = [] {
        constexpr std::array<std::array<int, 2>, 7> tuplets{{{1, 1}, {3, 2}, {5, 4}, {7, 4}, {9, 8}, {11, 8}, {13, 8}}};
        constexpr std::array<int, 7> values{1, 2, 4, 8, 16, 32, 64};
        std::vector<WrittenLength> all;
        for (const auto& [enters, times] : tuplets)
            for (const int value : values)
                for (const bool dotted : {false, true})
                    all.push_back(writtenLength(value, dotted, enters, times));
        return all;
    }();
    return lengths;
}

[[noreturn]] void throwUnrepresentable()
{
    throw std::runtime_error("This voice position cannot be represented by GP5 rests.");
}

void dropEmptyBeats(Json& beats)
{
    Json kept = Json::array();
    for (Json& beat : beats)
        if (beatStatus(beat) != 0)
            kept.push_back(std::move(beat));
    beats = std::move(kept);
}

}

void fillRests(Json& beats, std::int64_t& end, std::int64_t target)
{
    const std::int64_t gap = target - end;
    if (gap <= 0)
        return;
    if (gap > longestBarTicks)
        throwUnrepresentable();
    const auto chosen = cheapestCover(gap, restLengths());
    if (!chosen)
        throwUnrepresentable();
    // Both ways to fail lie before this loop, so a gap that cannot be filled leaves the beats and
    // the end untouched. Each rest starts where the one before it stopped.
    for (const WrittenLength* length : *chosen) {
        Json rest = restBeat(writtenDuration(*length));
        rest["start"] = end;
        beats.push_back(std::move(rest));
        end += length->ticks;
    }
}

int beatAtTick(Json& measure, int voice, std::int64_t barStart, std::int64_t tick, const Json& duration)
{
    Json* beats = voiceBeats(measure, voice);
    if (beats == nullptr)
        throw std::runtime_error("Invalid measure position.");
    // Beat indexes of this voice taken before the call may no longer fit, because empty beats
    // disappear here even when a covering beat is found.
    dropEmptyBeats(*beats);
    std::int64_t end = barStart;
    for (std::size_t i = 0; i < beats->size(); ++i) {
        const Json& beat = (*beats)[i];
        const std::int64_t start = integerOr(beat, "start", end);
        const std::int64_t stop = start + beatTicks(beat);
        // The stop tick is exclusive: with a beat from 960 to 1920, tick 1919 belongs to it and
        // tick 1920 to whatever follows.
        if (start <= tick && tick < stop)
            return static_cast<int>(i);
        end = std::max(end, stop);
    }
    fillRests(*beats, end, tick);
    Json beat = restBeat(duration);
    beat["start"] = end;
    beats->push_back(std::move(beat));
    return static_cast<int>(beats->size()) - 1;
}

bool completeBar(Json& document, int track, int bar, int voice)
{
    const Json& header = headersOf(document).at(static_cast<std::size_t>(bar));
    Json* beats = voiceBeats(measureAt(document, track, bar), voice);
    if (beats == nullptr)
        return false;
    const std::int64_t start = integerOr(header, "start", firstBarTick);
    const Json& signature = header.at("timeSignature");
    const std::int64_t numerator = integerOr(signature, "numerator", 4);
    const std::int64_t denominator = integerOr(signature.at("denominator"), "value", 4);
    const std::int64_t barEnd = start + barTicks(numerator, denominator);
    // Adds up the durations of the beats that are not empty rather than reading their starts, so
    // rests count as filled time.
    std::int64_t filled = start;
    bool sounding = false;
    for (const Json& beat : *beats) {
        if (beatStatus(beat) == 0)
            continue;
        filled += beatTicks(beat);
        sounding = true;
    }
    if (filled >= barEnd || (voice == 1 && !sounding))
        return false;
    dropEmptyBeats(*beats);
    // A first voice with nothing in it gets one run over the whole bar, not split at the beats.
    if (!sounding) {
        fillRests(*beats, filled, barEnd);
        return true;
    }
    // Three, six, nine or twelve eighths are counted in dotted quarters of 1440 ticks, other
    // signatures in quarters of 960.
    const std::int64_t step = denominator == 8 && numerator % 3 == 0 ? 1440 : 960;
    while (filled < barEnd) {
        // The next beat boundary after the filled part. In 4/4 with 1200 ticks filled it lies at
        // 1920, so the first run covers 720 ticks and the following ones 960 each up to 3840. The
        // smaller of boundary and bar end cuts the last step short, as in 7/8, where 480 ticks
        // remain after 2880.
        const std::int64_t next = start + step * ((filled - start) / step) + step;
        fillRests(*beats, filled, std::min(next, barEnd));
    }
    return true;
}

VoiceNoteMove moveNoteToVoice(Json& measure, int voice, int string, std::int64_t barStart, std::int64_t tick)
{
    const int other = 1 - voice;
    Json* otherBeats = voiceBeats(measure, other);
    if (otherBeats == nullptr || voiceBeats(measure, voice) == nullptr)
        return {};
    int sourceBeat = -1;
    int sourceNote = -1;
    // The search runs on after a match, so the last one wins. A beat has to start exactly at the
    // tick; one that merely sounds through it is passed over.
    for (std::size_t b = 0; b < otherBeats->size(); ++b) {
        const Json& beat = (*otherBeats)[b];
        if (integerOr(beat, "start", -1) != tick)
            continue;
        const Json* notes = memberOf(beat, "notes");
        if (notes == nullptr || !notes->is_array())
            continue;
        for (std::size_t n = 0; n < notes->size(); ++n) {
            if (integerOr((*notes)[n], "string", 0) == string) {
                sourceBeat = static_cast<int>(b);
                sourceNote = static_cast<int>(n);
            }
        }
    }
    if (sourceBeat < 0)
        return {};
    const Json moved = (*otherBeats)[static_cast<std::size_t>(sourceBeat)].at("notes").at(static_cast<std::size_t>(sourceNote));
    const Json duration = (*otherBeats)[static_cast<std::size_t>(sourceBeat)].at("duration");
    // All changes go into this copy and reach the measure at the very end, so a clash, or an
    // exception from filling the gap, leaves the caller's bar unchanged.
    Json edited = measure;
    // The beat found may have begun before the tick and cover it, in which case the note takes on
    // that beat's start and duration.
    const int target = beatAtTick(edited, voice, barStart, tick, duration);
    Json& targetBeat = (*voiceBeats(edited, voice))[static_cast<std::size_t>(target)];
    Json& targetNotes = targetBeat["notes"];
    if (std::any_of(targetNotes.begin(), targetNotes.end(),
                    [string](const Json& note) { return integerOr(note, "string", 0) == string; }))
        return {VoiceNoteMove::Outcome::Clash, target};
    targetNotes.push_back(moved);
    sortNotesByString(targetBeat);
    targetBeat["status"]["value"] = 1;
    // The source index still holds, because beatAtTick drops and adds beats in the target voice
    // alone.
    Json& source = (*voiceBeats(edited, other))[static_cast<std::size_t>(sourceBeat)];
    Json kept = Json::array();
    for (Json& note : source.at("notes"))
        if (integerOr(note, "string", 0) != string)
            kept.push_back(std::move(note));
    source["notes"] = std::move(kept);
    // Status 2 marks a rest, which keeps the beat's duration in its voice.
    if (source["notes"].empty())
        source["status"]["value"] = 2;
    measure = std::move(edited);
    return {VoiceNoteMove::Outcome::Moved, target};
}

}
