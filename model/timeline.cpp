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
            Json& measure = track.at("measures").at(index);
            measure["headerIndex"] = static_cast<std::int64_t>(index);
            stampBeatStarts(measure, start);
        }
        const Json& timeSignature = header.at("timeSignature");
        const std::int64_t numerator = checked::clamped(checked::integer(timeSignature.at("numerator")));
        const std::int64_t denominator = checked::clamped(checked::integer(timeSignature.at("denominator").at("value")));
        start += barTicks(numerator, denominator);
        if (start > maxTick || start < -maxTick)
            throwTooLong();
        ++index;
    }
}

}
