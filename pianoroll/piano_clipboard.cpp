/*
 * Checks a clipboard payload and turns it into PianoEntry values, giving up at the first bad entry
 * so that no partial list is returned. Numbers are checked against their ranges, while a carried
 * note is tried out by compiling it inside a one-bar measure built from the defaults. Nothing here
 * touches a score.
 */
#include "pianoroll/piano_clipboard.h"

#include "model/defaults.h"
#include "model/measure.h"
#include "model/ticks.h"

namespace tesk::pianoRoll {

namespace {

std::optional<int> integerIn(const Json& entry, const char* key, long long low, long long high)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number_integer())
        return std::nullopt;
    // An unsigned number is capped at 2^40 first, so the conversion to long long cannot wrap, and
    // the capped value still exceeds every upper limit passed in this file.
    const long long value = found->is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                              found->get<std::uint64_t>(), 1ULL << 40))
                                                        : found->get<long long>();
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

}

bool pastedNoteAcceptable(const Json& note)
{
    if (note.is_null())
        return true;
    if (!note.is_object())
        return false;
    // The fields that placing replaces get plain values here, so only the rest of the note can
    // make the compile throw. A throw means the note is refused; the compiled bar is discarded.
    try {
        Json placed = note;
        placed["string"] = 1;
        placed["value"] = 0;
        placed["type"] = editing::makeEnum("NoteType", 1);
        placed["durationPercent"] = 1.0;
        Json beat = editing::defaults().at("Beat");
        beat["status"]["value"] = 1;
        beat["start"] = firstBarTick;
        beat["notes"] = Json::array({std::move(placed)});
        Json measure = editing::defaults().at("Measure");
        measure["voices"][0]["beats"].push_back(std::move(beat));
        Json header = editing::defaults().at("MeasureHeader");
        header["start"] = firstBarTick;
        header["number"] = 1;
        (void)compileMeasure(measure, Json::array({std::move(header)}), 6, 1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::vector<PianoEntry>> readPianoPayload(const Json& payload)
{
    if (!payload.is_array() || payload.empty() || payload.size() > static_cast<std::size_t>(mostPastedNotes))
        return std::nullopt;
    std::vector<PianoEntry> entries;
    entries.reserve(payload.size());
    for (const Json& entry : payload) {
        if (!entry.is_object())
            return std::nullopt;
        const auto delta = integerIn(entry, "deltaTick", 0, furthestPastedDelta);
        const auto pitch = integerIn(entry, "pitch", 0, 127);
        const auto length = integerIn(entry, "length", 1, longestPastedNote);
        if (!delta || !pitch || !length)
            return std::nullopt;
        const auto note = entry.find("note");
        // A missing "note" becomes a null Json, which pastedNoteAcceptable lets through.
        PianoEntry read{*delta, *pitch, *length, note != entry.end() ? *note : Json()};
        if (!pastedNoteAcceptable(read.note))
            return std::nullopt;
        entries.push_back(std::move(read));
    }
    return entries;
}

}
