/*
 * Writes running tick positions into a score's JSON and checks the ones already there. Within a
 * voice each beat moves the position on by its duration; across the song each header moves it on
 * by its time signature, so a voice that is too short or too long does not shift the next bar.
 * beatStartsMatch and stampedFrom repeat the sums of stampBeatStarts and restampFrom, so a change
 * to how positions advance must be made on both sides.
 */
#include "model/timeline.h"

#include "model/checked_numbers.h"
#include "model/ticks.h"

#include <stdexcept>

namespace tesk::editing {

namespace {

[[noreturn]] void throwTooLong()
{
    throw std::runtime_error("Score timeline exceeds its supported length.");
}

std::int64_t signatureTicks(const Json& header)
{
    const Json& timeSignature = header.at("timeSignature");
    // The at calls throw when the header lacks part of its signature, which ends the stamping or
    // the check with an exception.
    const std::int64_t numerator = checked::clamped(checked::integer(timeSignature.at("numerator")));
    const std::int64_t denominator = checked::clamped(checked::integer(timeSignature.at("denominator").at("value")));
    return barTicks(numerator, denominator);
}

}

bool beatStartsMatch(const Json& measure, std::int64_t barStart)
{
    // A measure without voices matches, since stampBeatStarts would write nothing into it.
    if (!measure.is_object() || !measure.contains("voices"))
        return true;
    for (const Json& voice : measure.at("voices")) {
        if (!voice.is_object() || !voice.contains("beats"))
            continue;
        std::int64_t position = barStart;
        for (const Json& beat : voice.at("beats")) {
            const auto start = beat.find("start");
            // The stored start must be a JSON integer; 960.0 fails although its value is equal.
            if (start == beat.end() || !start->is_number_integer() || *start != position)
                return false;
            // A beat of status 0 shares its start with the beat after it: from 960, beats of 480
            // ticks, status 0 and 960 ticks start at 960, 1440 and 1440.
            if (checked::integer(beat.at("status").at("value")) != 0)
                position += wideDurationTicks(beat.at("duration"));
        }
    }
    return true;
}

void stampBeatStarts(Json& measure, std::int64_t barStart)
{
    if (!measure.is_object() || !measure.contains("voices"))
        return;
    for (Json& voice : measure.at("voices")) {
        if (!voice.is_object() || !voice.contains("beats"))
            continue;
        std::int64_t position = barStart;
        for (Json& beat : voice.at("beats")) {
            // Negative lengths only come from invalid durations; bounding them too keeps the sum from wrapping.
            if (position > maxTick || position < -maxTick)
                throwTooLong();
            // The bound is tested before this write and for starts only, so the end of a voice's
            // last beat is not tested here.
            beat["start"] = position;
            if (checked::integer(beat.at("status").at("value")) != 0)
                position += wideDurationTicks(beat.at("duration"));
        }
    }
}

void stampTimeline(Json& document)
{
    Json& song = document.at("song");
    Json& headers = song.at("measureHeaders");
    if (headers.empty())
        return;
    Json& tracks = song.at("tracks");

    std::int64_t start = firstBarTick;
    std::size_t index = 0;
    for (Json& header : headers) {
        header["number"] = static_cast<std::int64_t>(index) + 1;
        header["start"] = start;
        for (Json& track : tracks) {
            // at throws if a track has fewer measures than there are headers, by which time
            // earlier bars are already stamped.
            Json& measure = track.at("measures").at(index);
            measure["headerIndex"] = static_cast<std::int64_t>(index);
            stampBeatStarts(measure, start);
        }
        start += signatureTicks(header);
        // Tested after the header's length is added, so the end of the last bar is bounded too. A
        // header of 3840 ticks moves the start from 960 to 4800.
        if (start > maxTick || start < -maxTick)
            throwTooLong();
        ++index;
    }
}

bool stampedFrom(const Json& document, int firstBar)
{
    const Json& song = document.at("song");
    const Json& headers = song.at("measureHeaders");
    const Json& tracks = song.at("tracks");
    if (firstBar < 0 || static_cast<std::size_t>(firstBar) >= headers.size())
        return false;
    // This start is the anchor and is taken as it stands; whether it agrees with the bars before
    // is not checked.
    const Json& first = headers.at(static_cast<std::size_t>(firstBar)).at("start");
    if (!first.is_number_integer())
        return false;
    std::int64_t start = first.get<std::int64_t>();
    for (std::size_t index = static_cast<std::size_t>(firstBar); index < headers.size(); ++index) {
        const Json& header = headers[index];
        const auto stored = header.find("start");
        if (stored == header.end() || !stored->is_number_integer() || *stored != start)
            return false;
        for (const Json& track : tracks)
            if (!beatStartsMatch(track.at("measures").at(index), start))
                return false;
        start += signatureTicks(header);
        // A length at which the stamping functions throw is answered with false here.
        if (start > maxTick || start < -maxTick)
            return false;
    }
    return true;
}

void restampFrom(Json& document, int firstBar)
{
    Json& song = document.at("song");
    Json& headers = song.at("measureHeaders");
    Json& tracks = song.at("tracks");
    if (firstBar < 0 || static_cast<std::size_t>(firstBar) >= headers.size())
        return;
    // Read before the loop, so the first header gets its own value back and only positions after
    // it can move.
    std::int64_t start = headers.at(static_cast<std::size_t>(firstBar)).at("start").get<std::int64_t>();
    for (std::size_t index = static_cast<std::size_t>(firstBar); index < headers.size(); ++index) {
        Json& header = headers[index];
        header["start"] = start;
        for (Json& track : tracks)
            stampBeatStarts(track.at("measures").at(index), start);
        start += signatureTicks(header);
        if (start > maxTick || start < -maxTick)
            throwTooLong();
    }
}

}
