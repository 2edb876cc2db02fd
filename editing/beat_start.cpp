// Where in a voice a tick falls, and the cut or the rests that give it a beat of its own.
#include "editing/beat_start.h"

#include "editing/beat_split.h"
#include "editing/document_access.h"
#include "editing/json_read.h"
#include "editing/rhythmic_parts.h"
#include "editing/track_sounds.h"
#include "model/defaults.h"
#include "model/timeline.h"

#include <algorithm>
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

void appendParts(std::int64_t length, std::vector<Json>& parts)
{
    std::vector<Json> more;
    rhythmicParts(static_cast<int>(length), more);
    parts.insert(parts.end(), more.begin(), more.end());
}

std::vector<Json> partsOf(std::int64_t length)
{
    std::vector<Json> parts;
    appendParts(length, parts);
    return parts;
}

// Where a run of rests from `from` to `to` is cut so that it reads as a musician writes it: at the first beat of
// the bar it reaches and at the last, so that a part of a beat stands alone and the whole beats between go in as
// few rests as their length allows. None where a piece has no written length.
std::optional<std::vector<std::int64_t>> restCuts(const BarSpan& bar, std::int64_t from, std::int64_t to)
{
    const std::int64_t beat = std::max<std::int64_t>(bar.beat, 1);
    const std::int64_t firstBeat = bar.start + (from - bar.start + beat - 1) / beat * beat;
    const std::int64_t lastBeat = std::max(bar.start + (to - bar.start) / beat * beat, firstBeat);
    std::vector<std::int64_t> cuts{from};
    for (const std::int64_t at : {firstBeat, lastBeat})
        if (at > cuts.back() && at < to)
            cuts.push_back(at);
    cuts.push_back(to);
    for (std::size_t i = 1; i < cuts.size(); ++i)
        if (!splittable(cuts[i] - cuts[i - 1]))
            return std::nullopt;
    return cuts;
}

bool restsFit(const BarSpan& bar, std::int64_t from, std::int64_t to)
{
    return restCuts(bar, from, to).has_value() || splittable(to - from);
}

// The rests from `from` to `to`, by the bar's beats where they can be written so.
std::vector<Json> restParts(const BarSpan& bar, std::int64_t from, std::int64_t to)
{
    const std::optional<std::vector<std::int64_t>> cuts = restCuts(bar, from, to);
    if (!cuts)
        return partsOf(to - from);
    std::vector<Json> parts;
    for (std::size_t i = 1; i < cuts->size(); ++i)
        appendParts((*cuts)[i] - (*cuts)[i - 1], parts);
    return parts;
}

bool soundsNotes(const Json& beat)
{
    const Json* notes = memberOf(beat, "notes");
    return beatStatus(beat) != restBeatStatus && notes != nullptr && notes->is_array() && !notes->empty();
}

// What a beat without time or notes can carry gives the beat that starts with it what that one lacks: its text, its
// chord diagram and its mix-table change.
void carryStartMarks(const Json& from, Json& to)
{
    const Json* text = memberOf(from, "text");
    if (text != nullptr && !text->is_null() && to.value("text", Json()).is_null())
        to["text"] = *text;
    const Json* effect = memberOf(from, "effect");
    if (effect == nullptr || !effect->is_object())
        return;
    for (const char* mark : {"chord", "mixTableChange"}) {
        const Json* carried = memberOf(*effect, mark);
        if (carried != nullptr && !carried->is_null() && to["effect"].value(mark, Json()).is_null())
            to["effect"][mark] = *carried;
    }
}

}

BarSpan barSpan(const Json& header)
{
    BarSpan bar{integerOr(header, "start", 0), headerTicks(header), 960};
    const Json* signature = memberOf(header, "timeSignature");
    if (signature != nullptr) {
        const std::int64_t numerator = integerOr(*signature, "numerator", 4);
        const Json* denominator = memberOf(*signature, "denominator");
        if (denominator != nullptr && integerOr(*denominator, "value", 4) == 8 && numerator % 3 == 0)
            bar.beat = 1440;
    }
    return bar;
}

std::optional<BeatStartWay> beatStartWay(const Json& measure, int voice, const BarSpan& bar, std::int64_t tick)
{
    const Json* beats = voiceBeats(measure, voice);
    const std::int64_t barEnd = bar.start + bar.length;
    if (beats == nullptr || !beats->is_array() || tick < bar.start || tick >= barEnd)
        return std::nullopt;
    const Position position = positionOf(*beats, bar.start, tick);
    switch (position.place) {
    case Position::Place::Start:
        return BeatStartWay::Present;
    case Position::Place::Inside: {
        const std::int64_t end = position.start + position.length;
        if (soundsNotes((*beats)[position.index]))
            return splittable(tick - position.start) && splittable(end - tick)
                           && holdsEveryNote((*beats)[position.index])
                       ? std::optional(BeatStartWay::NoteCut)
                       : std::nullopt;
        return restsFit(bar, position.start, tick) && restsFit(bar, tick, end) ? std::optional(BeatStartWay::RestCut)
                                                                               : std::nullopt;
    }
    case Position::Place::After:
        if (!restsFit(bar, position.start, tick) || !restsFit(bar, tick, barEnd))
            return std::nullopt;
        return BeatStartWay::Filled;
    }
    return std::nullopt;
}

int startBeatAt(Json& measure, int voice, const BarSpan& bar, std::int64_t tick)
{
    const std::optional<BeatStartWay> way = beatStartWay(measure, voice, bar, tick);
    if (!way)
        return -1;
    Json& beats = *voiceBeats(measure, voice);
    const Position position = positionOf(beats, bar.start, tick);
    if (position.place == Position::Place::Start)
        return static_cast<int>(position.index);
    Json rebuilt = Json::array();
    for (std::size_t i = 0; i < position.index; ++i)
        rebuilt.push_back(std::move(beats[i]));
    std::size_t found = 0;
    if (position.place == Position::Place::Inside) {
        // Notes are cut as the piano roll cuts them; a rest reads best on the bar's beats.
        const Json& cut = beats[position.index];
        const std::int64_t end = position.start + position.length;
        const bool rest = *way == BeatStartWay::RestCut;
        const std::vector<Json> before = rest ? restParts(bar, position.start, tick) : partsOf(tick - position.start);
        for (Json& piece : splitBeat(cut, before, true, 0))
            rebuilt.push_back(std::move(piece));
        found = rebuilt.size();
        const std::vector<Json> after = rest ? restParts(bar, tick, end) : partsOf(end - tick);
        for (Json& piece : splitBeat(cut, after, false, static_cast<int>(tick - position.start)))
            rebuilt.push_back(std::move(piece));
        for (std::size_t i = position.index + 1; i < beats.size(); ++i)
            rebuilt.push_back(std::move(beats[i]));
    } else {
        // Empty beats at the voice's end take no time, so the first rest would start with them; a .gp5 file reads
        // beats that start together as one beat, the later one, so they give the first rest what they carry
        // instead.
        std::vector<Json> emptyAtEnd;
        while (!rebuilt.empty() && beatStatus(rebuilt.back()) == emptyBeatStatus && !soundsNotes(rebuilt.back())) {
            emptyAtEnd.insert(emptyAtEnd.begin(), std::move(rebuilt.back()));
            rebuilt.erase(rebuilt.end() - 1);
        }
        // That rest is the one the tick asks for when the voice ends there, as an untouched bar's lone empty beat
        // does at its start: the marks wait until it is made.
        const std::size_t firstRest = rebuilt.size();
        for (const Json& part : restParts(bar, position.start, tick))
            rebuilt.push_back(restBeat(part));
        found = rebuilt.size();
        for (const Json& part : restParts(bar, tick, bar.start + bar.length))
            rebuilt.push_back(restBeat(part));
        for (const Json& empty : emptyAtEnd)
            carryStartMarks(empty, rebuilt.at(firstRest));
    }
    beats = std::move(rebuilt);
    stampBeatStarts(measure, bar.start);
    return static_cast<int>(found);
}

std::optional<std::pair<Json, int>> cutKeepingSound(const Json& measure, int voice, const BarSpan& bar,
                                                    std::int64_t tick, TrackSounds& sounds, int track, int barIndex)
{
    const std::optional<BeatStartWay> way = beatStartWay(measure, voice, bar, tick);
    if (!way)
        return std::nullopt;
    Json cut = measure;
    const int index = startBeatAt(cut, voice, bar, tick);
    if (index < 0 || (*way != BeatStartWay::Present && !sounds.keeps(track, barIndex, cut)))
        return std::nullopt;
    return std::pair<Json, int>(std::move(cut), index);
}

int startBeatKeepingSound(Json& measure, int voice, const BarSpan& bar, std::int64_t tick, TrackSounds& sounds,
                          int track, int barIndex)
{
    std::optional<std::pair<Json, int>> cut = cutKeepingSound(measure, voice, bar, tick, sounds, track, barIndex);
    if (!cut)
        return -1;
    measure = std::move(cut->first);
    sounds.replace(track, barIndex, measure);
    return cut->second;
}

}
