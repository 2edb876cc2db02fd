#include "model/measure.h"

#include "model/checked_numbers.h"
#include "model/ticks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tesk {

namespace {

constexpr std::size_t maxVoices = 2;
constexpr std::size_t maxBeatsPerVoice = 4096;
constexpr std::size_t maxNotesPerBeat = 16;

using checked::bounded;
using checked::clamped;
using checked::integer;
using checked::numberOnly;

// The member, or nullptr when it is absent. Like the library's value(), a non-object holder is a type error.
const Json* find(const Json& object, const char* key)
{
    if (!object.is_object())
        throw Json::type_error::create(306, std::string("cannot use value() with ") + object.type_name(), &object);
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool present(const Json* member)
{
    return member != nullptr && !member->is_null();
}

bool flag(const Json& object, const char* key)
{
    return object.at(key).get<bool>();
}

bool flagOr(const Json& object, const char* key, bool fallback)
{
    const Json* member = find(object, key);
    return member == nullptr ? fallback : member->get<bool>();
}

int intOr(const Json& object, const char* key, int fallback)
{
    const Json* member = find(object, key);
    return member == nullptr ? fallback : clamped(integer(*member));
}

std::string textOrEmpty(const Json& value)
{
    return value.is_null() ? std::string() : value.get<std::string>();
}

// The integer "value" of an enumeration member.
std::int64_t enumValue(const Json& object, const char* key)
{
    return integer(object.at(key).at("value"));
}

// The sign name of a header's direction or fromDirection: empty when absent, null or nameless.
std::string directionName(const Json& header, const char* key)
{
    const Json* sign = find(header, key);
    if (!present(sign))
        return {};
    const Json* name = find(*sign, "name");
    return name == nullptr ? std::string() : name->get<std::string>();
}

bool isPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

GraceEffect compileGrace(const Json& grace)
{
    GraceEffect result;
    result.fret = bounded(numberOnly(grace.at("fret")), -1, 255);
    result.velocity = bounded(numberOnly(grace.at("velocity")), 0, 127);
    result.duration = bounded(numberOnly(grace.at("duration")), 1, 128);
    if (!isPowerOfTwo(result.duration))
        throw std::runtime_error("Invalid grace duration");
    result.transition = bounded(enumValue(grace, "transition"), 0, 3);
    result.isDead = flagOr(grace, "isDead", false);
    result.isOnBeat = flagOr(grace, "isOnBeat", false);
    return result;
}

void compileHarmonic(const Json& effect, Note& note)
{
    const Json* harmonic = find(effect, "harmonic");
    if (harmonic == nullptr || !harmonic->is_object())
        return;
    note.harmonicType = intOr(*harmonic, "type", 1);
    // A tapped harmonic's default object holds a null fret; it reads as the default fret like an absent one.
    const Json* fret = find(*harmonic, "fret");
    note.harmonicFret = present(fret) ? clamped(integer(*fret)) : 12;
    const Json* pitch = find(*harmonic, "pitch");
    if (pitch != nullptr && pitch->is_object())
        note.harmonicPitch = intOr(*pitch, "value", 0);
    const Json* octave = find(*harmonic, "octave");
    if (octave != nullptr && octave->is_object())
        note.harmonicOctave = clamped(integer(octave->at("value")));
}

void compileTrill(const Json& effect, Note& note)
{
    const Json* trill = find(effect, "trill");
    if (trill == nullptr || !trill->is_object())
        return;
    note.trillFret = intOr(*trill, "fret", 0);
    const Json* duration = find(*trill, "duration");
    if (duration != nullptr && duration->is_object())
        note.trillDuration = intOr(*duration, "value", 16);
}

Note compileNote(const Json& source, int stringCount, int octave)
{
    Note note;
    note.string = bounded(numberOnly(source.at("string")), 1, stringCount);
    note.fret = bounded(numberOnly(source.at("value")), -1, 255);
    note.type = clamped(enumValue(source, "type"));
    note.velocity = bounded(numberOnly(source.at("velocity")), 0, 127);

    const Json& effect = source.at("effect");
    note.ghostNote = flag(effect, "ghostNote");
    note.hammer = flag(effect, "hammer");
    note.letRing = flag(effect, "letRing");
    note.palmMute = flag(effect, "palmMute");
    note.vibrato = flag(effect, "vibrato");
    note.accentuatedNote = flag(effect, "accentuatedNote");
    note.heavyAccentuatedNote = flag(effect, "heavyAccentuatedNote");
    note.leftHandFinger = clamped(enumValue(effect, "leftHandFinger"));
    note.rightHandFinger = clamped(enumValue(effect, "rightHandFinger"));
    note.staccato = flagOr(effect, "staccato", false);
    if (const Json* bend = find(effect, "bend"))
        note.bend = readBendPoints(*bend);
    compileHarmonic(effect, note);
    compileTrill(effect, note);

    const Json* tremoloPicking = find(effect, "tremoloPicking");
    if (present(tremoloPicking)) {
        const auto value = integer(tremoloPicking->at("duration").at("value"));
        if (value != 8 && value != 16 && value != 32)
            throw std::runtime_error("Invalid tremolo picking duration");
        note.tremoloPicking = static_cast<int>(value);
    }

    note.swapAccidentals = flagOr(source, "swapAccidentals", false);
    const Json* percent = find(source, "durationPercent");
    note.durationPercent = percent == nullptr ? 1.0 : percent->get<double>();
    if (!std::isfinite(note.durationPercent) || note.durationPercent <= 0.0 || note.durationPercent > 1000.0)
        throw std::runtime_error("Invalid note sound duration");

    const Json* grace = find(effect, "grace");
    if (present(grace))
        note.grace = compileGrace(*grace);

    const Json& slides = effect.at("slides");
    note.slides.reserve(slides.size());
    for (const Json& slide : slides)
        note.slides.push_back(clamped(integer(slide.at("value"))));
    note.octave = octave;
    return note;
}

void compileMixTableChange(const Json& effect, Beat& beat)
{
    const Json* change = find(effect, "mixTableChange");
    if (change == nullptr || !change->is_object())
        return;
    beat.mixTableChange = *change;
    const Json* wah = find(*change, "wah");
    if (wah != nullptr && wah->is_object()) {
        beat.wahValue = intOr(*wah, "value", -1);
        beat.wahDisplay = flagOr(*wah, "display", false);
    }
}

void compileDisplay(const Json& source, Beat& beat)
{
    const Json* display = find(source, "display");
    if (display == nullptr)
        return;
    beat.beamDirection = clamped(enumValue(*display, "beamDirection"));
    beat.breakBeam = flag(*display, "breakBeam");
    beat.forceBeam = flag(*display, "forceBeam");
    beat.forceBracket = flagOr(*display, "forceBracket", false);
    beat.breakSecondary = intOr(*display, "breakSecondary", 0);
}

// The beat's exact length in ticks, before the integer rounding of its tick count.
double exactTicks(const Beat& beat)
{
    const double dotFactor = beat.isDotted ? 1.5 : 1.0;
    return static_cast<double>(ticksPerWhole) / beat.durationValue * dotFactor * beat.tupletTimes / beat.tupletEnters;
}

Beat compileBeat(const Json& source, int voice, int stringCount)
{
    Beat beat;
    beat.voice = voice;
    beat.start = bounded(numberOnly(source.at("start")), 0, maxTick);
    beat.status = clamped(enumValue(source, "status"));
    const Json& duration = source.at("duration");
    beat.durationValue = bounded(numberOnly(duration.at("value")), 1, 128);
    beat.isDotted = flag(duration, "isDotted");
    const Json& tuplet = duration.at("tuplet");
    beat.tupletEnters = bounded(numberOnly(tuplet.at("enters")), 1, 128);
    beat.tupletTimes = bounded(numberOnly(tuplet.at("times")), 1, 128);
    beat.ticks = editing::durationTicks(duration);

    beat.octave = clamped(enumValue(source, "octave"));
    beat.text = textOrEmpty(source.at("text"));

    const Json& effect = source.at("effect");
    beat.slapEffect = clamped(enumValue(effect, "slapEffect"));
    beat.pickStroke = clamped(enumValue(effect, "pickStroke"));
    beat.vibrato = flagOr(effect, "vibrato", false);
    beat.fadeIn = flagOr(effect, "fadeIn", false);
    beat.hasRasgueado = flagOr(effect, "hasRasgueado", false);
    if (const Json* tremoloBar = find(effect, "tremoloBar"))
        beat.tremoloBar = readBendPoints(*tremoloBar);
    const Json* stroke = find(effect, "stroke");
    if (stroke != nullptr && stroke->is_object()) {
        beat.strokeDirection = clamped(enumValue(*stroke, "direction"));
        beat.strokeValue = intOr(*stroke, "value", 16);
    }
    compileMixTableChange(effect, beat);
    compileDisplay(source, beat);
    if (const Json* chord = find(effect, "chord")) {
        beat.chord = *chord;
        if (!chord->is_null())
            beat.chordName = chord->at("name").get<std::string>();
    }
    if (beat.mixTableChange.is_object()) {
        const Json& tempo = beat.mixTableChange.at("tempo");
        if (!tempo.is_null())
            beat.tempo = clamped(integer(tempo.at("value")));
    }

    const Json& notes = source.at("notes");
    if (notes.size() > maxNotesPerBeat)
        throw std::runtime_error("Too many notes in beat");
    beat.notes.reserve(notes.size());
    for (const Json& note : notes)
        beat.notes.push_back(compileNote(note, stringCount, beat.octave));
    return beat;
}

void compileHeader(const Json& header, Measure& measure)
{
    const Json& timeSignature = header.at("timeSignature");
    measure.numerator = bounded(integer(timeSignature.at("numerator")), 1, 128);
    measure.denominator = bounded(integer(timeSignature.at("denominator").at("value")), 1, 128);
    measure.start = bounded(integer(header.at("start")), 0, maxTick);
    measure.length = static_cast<int>(barTicks(measure.numerator, measure.denominator));

    measure.isRepeatOpen = flag(header, "isRepeatOpen");
    measure.repeatClose = bounded(integer(header.at("repeatClose")), -1, 255);
    measure.repeatAlternative = bounded(integer(header.at("repeatAlternative")), 0, 255);
    measure.hasDoubleBar = flag(header, "hasDoubleBar");
    const Json& key = header.at("keySignature").at("value");
    measure.keyAccidentals = bounded(integer(key.at(0)), -7, 7);
    measure.keyMode = bounded(integer(key.at(1)), 0, 1);

    const Json& marker = header.at("marker");
    measure.hasMarker = !marker.is_null();
    measure.direction = directionName(header, "direction");
    measure.fromDirection = directionName(header, "fromDirection");
    measure.tripletFeel = clamped(enumValue(header, "tripletFeel"));

    const Json& beams = timeSignature.at("beams");
    measure.beams.reserve(beams.size());
    for (const Json& beam : beams)
        measure.beams.push_back(bounded(integer(beam), 0, 128));
    if (measure.hasMarker)
        measure.markerTitle = marker.at("title").get<std::string>();
}

}

std::vector<BendPoint> readBendPoints(const Json& bend)
{
    std::vector<BendPoint> points;
    if (!bend.is_object() || !bend.contains("points"))
        return points;
    const Json& source = bend.at("points");
    points.reserve(source.size());
    for (const Json& point : source)
        points.push_back({intOr(point, "position", 0), intOr(point, "value", 0), flagOr(point, "vibrato", false)});
    std::stable_sort(points.begin(), points.end(),
        [](const BendPoint& a, const BendPoint& b) { return a.position < b.position; });
    return points;
}

Measure compileMeasure(const Json& source, const Json& measureHeaders, int stringCount, int headerCount)
{
    Measure measure;
    if (const Json* lineBreak = find(source, "lineBreak"))
        measure.lineBreak = bounded(integer(lineBreak->at("value")), 0, 2);
    measure.headerIndex = bounded(integer(source.at("headerIndex")), 0, static_cast<std::int64_t>(headerCount) - 1);
    compileHeader(measureHeaders.at(static_cast<std::size_t>(measure.headerIndex)), measure);

    const Json& voices = source.at("voices");
    if ((voices.is_array() || voices.is_object()) && voices.size() > maxVoices)
        throw std::runtime_error("Unsupported voice count");
    int voiceIndex = 0;
    for (const Json& voice : voices) {
        const Json& beats = voice.at("beats");
        if ((beats.is_array() || beats.is_object()) && beats.size() > maxBeatsPerVoice)
            throw std::runtime_error("Too many beats in bar");
        double exactLength = 0.0;
        bool used = false;
        for (const Json& source : beats) {
            Beat beat = compileBeat(source, voiceIndex, stringCount);
            if (beat.status != 0) {
                exactLength += exactTicks(beat);
                used = true;
            }
            measure.beats.push_back(std::move(beat));
        }
        measure.voiceLength[voiceIndex] = exactLength;
        measure.voiceUsed[voiceIndex] = used;
        if (used && std::abs(exactLength - measure.length) > 0.01)
            measure.durationMismatch = true;
        ++voiceIndex;
    }
    return measure;
}

}
