// Where in a voice a tick falls, and the cut or the rests that give it a beat of its own.
#include "editing/beat_start.h"

#include "editing/beat_split.h"
#include "editing/json_read.h"
#include "editing/rhythmic_parts.h"
#include "model/defaults.h"
#include "model/ticks.h"
#include "model/timeline.h"

#include <vector>

namespace tesk::editing {

namespace {

// Where the tick falls in the voice: on the start of the beat at `index`, inside it, or after the voice's end
// (index = the number of beats then). Beats run one after another from the bar's start; empty beats take no time.
struct Position {
    enum class Place { Start, Inside, After } place = Place::After;
    std::size_t index = 0;
    std::int64_t start = 0;  // of the beat at index; the voice's end when after it
    std::int64_t length = 0;
};

Position positionOf(const Json& beats, std::int64_t barStart, std::int64_t tick)
{
    std::int64_t at = barStart;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const Json& beat = beats[i];
        if (beatStatus(beat) == emptyBeatStatus)
            continue;
        const std::int64_t length = beatTicks(beat);
        if (at == tick)
            return Position{Position::Place::Start, i, at, length};
        if (at < tick && tick < at + length)
            return Position{Position::Place::Inside, i, at, length};
        at += length;
    }
    return Position{Position::Place::After, beats.size(), at, 0};
}

bool splittable(std::int64_t length)
{
    return length >= 0 && length <= longestSplitSpan && hasRhythmicParts(static_cast<int>(length));
}

std::vector<Json> partsOf(std::int64_t length)
{
    std::vector<Json> parts;
    rhythmicParts(static_cast<int>(length), parts);
    return parts;
}

bool soundsNotes(const Json& beat)
{
    const Json* notes = memberOf(beat, "notes");
    return beatStatus(beat) != restBeatStatus && notes != nullptr && notes->is_array() && !notes->empty();
}

}

std::optional<BeatStartWay> beatStartWay(const Json& measure, int voice, std::int64_t barStart,
                                         std::int64_t barLength, std::int64_t tick)
{
    const Json* beats = voiceBeats(measure, voice);
    const std::int64_t barEnd = barStart + barLength;
    if (beats == nullptr || !beats->is_array() || tick < barStart || tick >= barEnd)
        return std::nullopt;
    const Position position = positionOf(*beats, barStart, tick);
    switch (position.place) {
    case Position::Place::Start:
        return BeatStartWay::Present;
    case Position::Place::Inside:
        if (!splittable(tick - position.start) || !splittable(position.start + position.length - tick))
            return std::nullopt;
        return soundsNotes((*beats)[position.index]) ? BeatStartWay::NoteCut : BeatStartWay::RestCut;
    case Position::Place::After:
        if (!splittable(tick - position.start) || !splittable(barEnd - tick))
            return std::nullopt;
        return BeatStartWay::Filled;
    }
    return std::nullopt;
}

int startBeatAt(Json& measure, int voice, std::int64_t barStart, std::int64_t barLength, std::int64_t tick)
{
    if (!beatStartWay(measure, voice, barStart, barLength, tick))
        return -1;
    Json& beats = *voiceBeats(measure, voice);
    const Position position = positionOf(beats, barStart, tick);
    if (position.place == Position::Place::Start)
        return static_cast<int>(position.index);
    Json rebuilt = Json::array();
    for (std::size_t i = 0; i < position.index; ++i)
        rebuilt.push_back(std::move(beats[i]));
    std::size_t found = 0;
    if (position.place == Position::Place::Inside) {
        const Json& cut = beats[position.index];
        const std::vector<Json> before = partsOf(tick - position.start);
        int beforeTicks = 0;
        for (const Json& part : before)
            beforeTicks += durationTicks(part);
        for (Json& piece : splitBeat(cut, before, true, 0))
            rebuilt.push_back(std::move(piece));
        found = rebuilt.size();
        for (Json& piece : splitBeat(cut, partsOf(position.start + position.length - tick), false, beforeTicks))
            rebuilt.push_back(std::move(piece));
        for (std::size_t i = position.index + 1; i < beats.size(); ++i)
            rebuilt.push_back(std::move(beats[i]));
    } else {
        for (const Json& part : partsOf(tick - position.start))
            rebuilt.push_back(restBeat(part));
        found = rebuilt.size();
        for (const Json& part : partsOf(barStart + barLength - tick))
            rebuilt.push_back(restBeat(part));
    }
    beats = std::move(rebuilt);
    stampBeatStarts(measure, barStart);
    return static_cast<int>(found);
}

}
