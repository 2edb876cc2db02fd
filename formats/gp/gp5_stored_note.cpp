/*
 * Rewrites a note's artificial harmonic and dead grace note into the form GP5 stores.
 * storeNoteEffects edits the note in place with what storedHarmonic and storedGrace return. These
 * two build changed copies and hand back whatever they do not convert as it was, so a harmonic
 * whose type or fretted pitch cannot be read passes through without an exception.
 */
#include "formats/gp/gp5_stored_note.h"

#include "formats/gp/codec_chord.h"
#include "formats/gp/record_pitch.h"
#include "formats/gp/save_integer.h"
#include "model/defaults.h"
#include "model/pitch_spelling.h"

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

// The fretted pitch class of a note, as the page and playback work its pitch out; none when the track has no
// such string or the numbers are not numbers.
std::optional<int> frettedPitchClass(const Json& note, const Json& track)
{
    try {
        const std::optional<RecordPitch> pitch = recordPitch(note, track);
        if (!pitch)
            return std::nullopt;
        // The remainder drops the octave: concert pitch 64 gives pitch class 4.
        return engraving::concertPitch(pitch->strings, pitch->note) % 12;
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
        // One missing member is enough to go on, and both are set below, so a pitch that came
        // without an octave is replaced as well.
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
    // The integer test comes before get, which would throw on a text or null fret; a
    // floating-point -1.0 does not match either.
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
    // The harmonic is worked out from the note's own string and value, so those must be final
    // before this call.
    const auto harmonic = effect->find("harmonic");
    if (harmonic != effect->end())
        *harmonic = storedHarmonic(*harmonic, note, track);
    const auto grace = effect->find("grace");
    if (grace != effect->end())
        *grace = storedGrace(*grace, track);
}

}
