// Payload checks that read every member with checked access and compile the copied beats and bars against the
// most a track can hold, so that the paste and its commit meet only material they can take.
#include "editing/clipboard/clipboard_payload.h"

#include "editing/document_access.h"
#include "model/defaults.h"
#include "model/measure.h"

#include <stdexcept>

namespace tesk::editing {

namespace {

struct DamagedPayload {};

void require(bool condition)
{
    if (!condition)
        throw DamagedPayload{};
}

const Json& memberNamed(const Json& object, const char* key)
{
    require(object.is_object());
    const auto found = object.find(key);
    require(found != object.end());
    return *found;
}

std::int64_t integerIn(const Json& value, std::int64_t low, std::int64_t high)
{
    require(value.is_number_integer());
    const auto number = value.get<std::int64_t>();
    require(number >= low && number <= high);
    return number;
}

// Compiles a measure against the headers with the most strings a track may have; the destination's own string
// count is checked by the paste, with its own message.
void requireCompiles(const Json& measure, const Json& headers)
{
    try {
        compileMeasure(measure, headers, mostStrings, static_cast<int>(headers.size()));
    } catch (const std::exception&) {
        throw DamagedPayload{};
    }
}

// The tuning notes were copied from: optional strings, each an open pitch, and an optional capo.
void checkSourceTuning(const Json& payload)
{
    if (const auto strings = payload.find("sourceStrings"); strings != payload.end() && !strings->is_null()) {
        require(strings->is_array() && strings->size() <= static_cast<std::size_t>(mostStrings));
        for (const Json& string : *strings)
            integerIn(memberNamed(string, "value"), 0, 127);
    }
    if (const auto capo = payload.find("sourceCapo"); capo != payload.end())
        integerIn(*capo, 0, highestCapo);
}

void checkNotes(const Json& payload)
{
    require(payload.is_object());
    const std::int64_t length = integerIn(memberNamed(payload, "length"), 1, longestNotesLength);
    integerIn(memberNamed(payload, "sourceVoice"), 0, 1);
    require(memberNamed(payload, "percussion").is_boolean());
    checkSourceTuning(payload);

    const Json& voices = memberNamed(payload, "voices");
    require(voices.is_array() && voices.size() <= 2);
    // The beats of both voices as one measure of a bar long enough for them, so that every beat compiles as the
    // commit will compile it.
    Json measure = defaults().at("Measure");
    for (std::size_t v = 0; v < voices.size(); ++v) {
        const Json& beats = voices[v];
        if (beats.is_null())
            continue;
        require(beats.is_array());
        for (const Json& beat : beats) {
            integerIn(memberNamed(beat, "start"), 0, length);
            const Json& notes = memberNamed(beat, "notes");
            require(notes.is_array());
            for (const Json& note : notes) {
                require(memberNamed(note, "string").is_number_integer());
                require(memberNamed(note, "value").is_number_integer());
            }
        }
        measure["voices"][v]["beats"] = beats;
    }
    Json header = defaults().at("MeasureHeader");
    header["timeSignature"]["numerator"] = 128;
    header["timeSignature"]["denominator"]["value"] = 1;
    requireCompiles(measure, Json::array({std::move(header)}));
}

void checkBars(const Json& payload)
{
    require(payload.is_object());
    const bool allTracks = memberNamed(payload, "allTracks").get<bool>();
    const Json& headers = memberNamed(payload, "headers");
    require(headers.is_array() && !headers.empty() && headers.size() <= static_cast<std::size_t>(scoreBarLimit));
    const Json& measures = memberNamed(payload, "measures");
    require(measures.is_array() && !measures.empty() && (allTracks || measures.size() == 1));
    // One tuning per copied track where the copy names them; older copies name none and keep their frets.
    if (const auto sources = payload.find("sourceTracks"); sources != payload.end() && !sources->is_null()) {
        require(sources->is_array() && sources->size() == measures.size());
        for (const Json& source : *sources) {
            require(source.is_object());
            checkSourceTuning(source);
            const auto percussion = source.find("percussion");
            require(percussion == source.end() || percussion->is_null() || percussion->is_boolean());
        }
    }
    for (const Json& track : measures) {
        require(track.is_array() && track.size() == headers.size());
        for (std::size_t bar = 0; bar < track.size(); ++bar) {
            Json measure = track[bar];
            require(measure.is_object());
            measure["headerIndex"] = bar;
            requireCompiles(measure, headers);
        }
    }
}

// Any damage the check finds, or a member of the wrong type it trips on, becomes the one sentence.
void checkOrRefuse(void (*check)(const Json&), const Json& payload, const char* refusal)
{
    try {
        check(payload);
    } catch (const DamagedPayload&) {
        throw std::runtime_error(refusal);
    } catch (const Json::exception&) {
        throw std::runtime_error(refusal);
    }
}

}

void checkNotesPayload(const Json& payload)
{
    checkOrRefuse(checkNotes, payload, "The notes on the clipboard are damaged and cannot be pasted.");
}

void checkBarsPayload(const Json& payload)
{
    checkOrRefuse(checkBars, payload, "The bars on the clipboard are damaged and cannot be pasted.");
}

}
