#include "formats/gp/gp5_stored_note.h"

#include "formats/gp/codec_chord.h"
#include "formats/gp/save_integer.h"
#include "model/defaults.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tesk::gp {

namespace {

bool flag(const Json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_boolean() && member->get<bool>();
}

bool isMissing(const Json& object, const char* key)
{
    const auto member = object.find(key);
    return member == object.end() || member->is_null();
}

// The fretted pitch class of a note: its open string plus the larger of fret and capo, where the short fifth
// string of a five-string banjo is not reached by a capo below the fifth fret. None when the track has no such
// string or the numbers are not numbers.
std::optional<int> frettedPitchClass(const Json& note, const Json& track)
{
    try {
        const Json& strings = modelList(track, "strings");
        const std::int64_t string = modelInteger(note.at("string"));
        if (string < 1 || string > std::int64_t(strings.size()))
            return std::nullopt;
        const auto offset = track.find("offset");
        std::int64_t capo = offset == track.end() ? 0 : modelInteger(*offset);
        if (flag(track, "isBanjoTrack") && strings.size() == 5 && string == 5 && capo < 5)
            capo = 0;
        const std::int64_t open = modelInteger(strings.at(std::size_t(string - 1)).at("value"));
        const std::int64_t fret = modelInteger(note.at("value"));
        // Open strings and frets stay far inside 64 bits: the model bounds them to 0..127 and -1..255.
        const std::int64_t fretted = (open % 12) + std::max<std::int64_t>({0, capo, fret}) % 12;
        return int((fretted % 12 + 12) % 12);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}

Json storedHarmonic(const Json& harmonic, const Json& note, const Json& track)
{
    if (!harmonic.is_object() || !harmonic.contains("type"))
        return harmonic;
    try {
        if (modelInteger(harmonic.at("type")) != 2 || (!isMissing(harmonic, "pitch") && !isMissing(harmonic, "octave")))
            return harmonic;
    } catch (const std::exception&) {
        return harmonic;
    }
    const std::optional<int> pitchClass = frettedPitchClass(note, track);
    if (!pitchClass)
        return harmonic;
    Json stored = harmonic;
    stored["pitch"] = makePitchClass(*pitchClass, 100, "");
    stored["octave"] = editing::makeEnum("Octave", 1);
    return stored;
}

bool isStorableDeadGrace(const Json& grace, const Json& track)
{
    if (!grace.is_object() || !flag(grace, "isDead") || flag(track, "isPercussionTrack"))
        return false;
    const auto fret = grace.find("fret");
    return fret != grace.end() && fret->is_number_integer() && fret->get<std::int64_t>() == -1;
}

Json storedGrace(const Json& grace, const Json& track)
{
    if (!isStorableDeadGrace(grace, track))
        return grace;
    Json stored = grace;
    stored["fret"] = 0;
    return stored;
}

void storeNoteEffects(Json& note, const Json& track)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return;
    const auto harmonic = effect->find("harmonic");
    if (harmonic != effect->end())
        *harmonic = storedHarmonic(*harmonic, note, track);
    const auto grace = effect->find("grace");
    if (grace != effect->end())
        *grace = storedGrace(*grace, track);
}

}
