/*
 * Flattens one measure of the JSON document into a Measure record: header fields first, then the
 * beats of its voices with their notes and effects. compileMeasure drives the work and needs the
 * header compiled before the voices, because each used voice's summed beat lengths are compared
 * with the bar length the header gives. compileBeat hands its octave down to compileNote, which
 * stores it in the note. Optional members fall back to defaults, while malformed input generally
 * ends in an exception. refreshHeaderFields repeats only the header part on a measure already
 * compiled, relying on the voice lengths stored in it.
 */
#include "model/measure.h"
#include "model/header_fields.h"

#include "model/checked_numbers.h"
#include "model/sorted_members.h"
#include "model/ticks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tesk {

using namespace std::string_view_literals;

namespace {

// Checked before the voices are walked, since the voice's position indexes voiceLength and
// voiceUsed; raising it requires both to have room.
constexpr std::size_t maxVoices = 2;
// Also caps what one voice can add to the reservation made before its beats are checked.
constexpr std::size_t maxBeatsPerVoice = 4096;
constexpr std::size_t maxNotesPerBeat = 16;

using checked::bounded;
using checked::clamped;
using checked::integer;
using checked::numberOnly;

// The member, or nullptr when it is absent. Like the library's value(), a non-object holder is a type error.
const Json* find(const Json& object, std::string_view key)
{
    // The library's find() answers end() for a non-object, so without this test a wrongly typed
    // holder would pass as one whose member is absent.
    if (!object.is_object())
        throw Json::type_error::create(306, std::string("cannot use value() with ") + object.type_name(), &object);
    const auto found = object.find(key);
    // The pointer leads into the document itself, so it is valid only while that object stays
    // alive and unchanged.
    return found == object.end() ? nullptr : &*found;
}

// Treats an explicit null like an absent member. The flagOr functions do not: there a null member
// is a type error.
bool present(const Json* member)
{
    return member != nullptr && !member->is_null();
}

bool flag(const Json& object, std::string_view key)
{
    // Throws when the key is missing and when the member is not a JSON boolean; numbers are not
    // converted.
    return object.at(key).get<bool>();
}

bool flagOr(const Json& object, std::string_view key, bool fallback)
{
    const Json* member = find(object, key);
    // The fallback covers absence only; a member that is present must be a boolean.
    return member == nullptr ? fallback : member->get<bool>();
}

int intOr(const Json& object, std::string_view key, int fallback)
{
    const Json* member = find(object, key);
    return member == nullptr ? fallback : clamped(integer(*member));
}

std::string textOrEmpty(const Json& value)
{
    return value.is_null() ? std::string() : value.get<std::string>();
}

// The integer "value" of an enumeration member.
std::int64_t enumValue(const Json& object, std::string_view key)
{
    // Returned at full 64-bit width, so that callers can apply a range of their own before
    // narrowing it to int.
    return integer(object.at(key).at("value"sv));
}

// The sign name of a header's direction or fromDirection: empty when absent, null or nameless.
std::string directionName(const Json& header, std::string_view key)
{
    const Json* sign = find(header, key);
    if (!present(sign))
        return {};
    // A sign that is neither null nor an object makes find throw, and a name that is present must
    // be a string.
    const Json* name = find(*sign, "name");
    return name == nullptr ? std::string() : name->get<std::string>();
}

bool isPowerOfTwo(int value)
{
    // A power of two has a single bit set, which value - 1 clears: 8 & 7 is 0, but 12 & 11 is 8.
    // Zero would pass the bit test, hence the first condition.
    return value > 0 && (value & (value - 1)) == 0;
}

GraceEffect compileGrace(const Json& grace)
{
    GraceEffect result;
    result.fret = bounded(numberOnly(grace.at("fret"sv)), -1, 255);
    result.velocity = bounded(numberOnly(grace.at("velocity"sv)), 0, 127);
    result.duration = bounded(numberOnly(grace.at("duration"sv)), 1, 128);
    // The range alone would let 3 or 100 through; this leaves 1, 2, 4, 8, 16, 32, 64 and 128.
    if (!isPowerOfTwo(result.duration))
        throw std::runtime_error("Invalid grace duration");
    result.transition = bounded(enumValue(grace, "transition"), 0, 3);
    result.isDead = flagOr(grace, "isDead", false);
    result.isOnBeat = flagOr(grace, "isOnBeat", false);
    return result;
}

void compileHarmonic(const Json* harmonic, Note& note)
{
    // Covers an absent harmonic, a null one and any other non-object: the note's harmonic fields
    // stay as they were.
    if (harmonic == nullptr || !harmonic->is_object())
        return;
    note.harmonicType = intOr(*harmonic, "type", 1);
    // A tapped harmonic's default object holds a null fret; it reads as the default fret like an absent one.
    const Json* fret = find(*harmonic, "fret");
    note.harmonicFret = present(fret) ? clamped(integer(*fret)) : 12;
    // For type 2, pitch and octave count only as a pair: if either is not an object, the test at
    // the end replaces the pitch read here with -1.
    const Json* pitch = find(*harmonic, "pitch");
    if (pitch != nullptr && pitch->is_object())
        note.harmonicPitch = intOr(*pitch, "value", 0);
    const Json* octave = find(*harmonic, "octave");
    // Stricter than the pitch above: an octave object without "value" throws instead of reading as
    // 0.
    if (octave != nullptr && octave->is_object())
        note.harmonicOctave = clamped(integer(octave->at("value"sv)));
    // An artificial harmonic stored without pitch and octave (version 3 files) gets pitch class -1: it sounds as
    // the harmonic touched 12 frets above the fretted note, its octave.
    if (note.harmonicType == 2 && !(pitch != nullptr && pitch->is_object() && octave != nullptr && octave->is_object()))
        note.harmonicPitch = -1;
}

void compileTrill(const Json* trill, Note& note)
{
    if (trill == nullptr || !trill->is_object())
        return;
    note.trillFret = intOr(*trill, "fret", 0);
    // The 16 applies to a duration object that lacks its value; without such an object the note
    // keeps the trillDuration it already had.
    const Json* duration = find(*trill, "duration");
    if (duration != nullptr && duration->is_object())
        note.trillDuration = intOr(*duration, "value", 16);
}

// For members already looked up: a null pointer means absent and gives the fallback, while a JSON
// null still throws.
bool flagOr(const Json* member, bool fallback)
{
    return member == nullptr ? fallback : member->get<bool>();
}

int enumOf(const Json& member)
{
    // Throws when the member is null or has no "value", so optional enumerations must be tested
    // before they come here.
    return clamped(integer(member.at("value"sv)));
}

// The members each record reads, in the order objects keep them.
constexpr std::array<std::string_view, 8> noteKeys{
    "durationPercent", "effect", "string", "swapAccidentals", "type", "value", "velocity", "writtenPitch"};
// A new name goes in at its sorted place and the array size grows with it. A size larger than the
// list would still compile, but leave empty names at the end, out of order.
constexpr std::array<std::string_view, 16> noteEffectKeys{"accentuatedNote", "bend", "ghostNote", "grace", "hammer",
    "harmonic", "heavyAccentuatedNote", "leftHandFinger", "letRing", "palmMute", "rightHandFinger", "slides",
    "staccato", "tremoloPicking", "trill", "vibrato"};
constexpr std::array<std::string_view, 8> beatKeys{
    "display", "duration", "effect", "notes", "octave", "start", "status", "text"};
constexpr std::array<std::string_view, 3> durationKeys{"isDotted", "tuplet", "value"};
constexpr std::array<std::string_view, 9> beatEffectKeys{"chord", "fadeIn", "hasRasgueado", "mixTableChange",
    "pickStroke", "slapEffect", "stroke", "tremoloBar", "vibrato"};
constexpr std::array<std::string_view, 5> displayKeys{
    "beamDirection", "breakBeam", "breakSecondary", "forceBeam", "forceBracket"};

Note compileNote(const Json& source, int stringCount, int octave)
{
    const SortedMembers<noteKeys> members(source);
    if (source.is_object()) {
        // Both objects are read further down; asking for them now lets their loads overlap with
        // the reading of the plain numbers.
        json::prefetchContainer(members.find<"effect">());
        json::prefetchContainer(members.find<"type">());
    }
    Note note;
    note.string = bounded(numberOnly(members.at<"string">()), 1, stringCount);
    note.fret = bounded(numberOnly(members.at<"value">()), -1, 255);
    note.type = enumOf(members.at<"type">());
    note.velocity = bounded(numberOnly(members.at<"velocity">()), 0, 127);

    const SortedMembers<noteEffectKeys> effect(members.at<"effect">());
    note.ghostNote = effect.at<"ghostNote">().get<bool>();
    note.hammer = effect.at<"hammer">().get<bool>();
    note.letRing = effect.at<"letRing">().get<bool>();
    note.palmMute = effect.at<"palmMute">().get<bool>();
    note.vibrato = effect.at<"vibrato">().get<bool>();
    note.accentuatedNote = effect.at<"accentuatedNote">().get<bool>();
    note.heavyAccentuatedNote = effect.at<"heavyAccentuatedNote">().get<bool>();
    note.leftHandFinger = enumOf(effect.at<"leftHandFinger">());
    note.rightHandFinger = enumOf(effect.at<"rightHandFinger">());
    note.staccato = flagOr(effect.find<"staccato">(), false);
    // A null bend passes this test too; readBendPoints then gives an empty list.
    if (const Json* bend = effect.find<"bend">())
        note.bend = readBendPoints(*bend);
    compileHarmonic(effect.find<"harmonic">(), note);
    compileTrill(effect.find<"trill">(), note);

    const Json* tremoloPicking = effect.find<"tremoloPicking">();
    if (present(tremoloPicking)) {
        const auto value = integer(tremoloPicking->at("duration"sv).at("value"sv));
        // Compared before the cast to int, so the narrowing below cannot alter the value.
        if (value != 8 && value != 16 && value != 32)
            throw std::runtime_error("Invalid tremolo picking duration");
        note.tremoloPicking = static_cast<int>(value);
    }

    note.swapAccidentals = flagOr(members.find<"swapAccidentals">(), false);
    const Json* written = members.find<"writtenPitch">();
    if (present(written))
        note.writtenPitch = compileWrittenPitch(*written);
    const Json* percent = members.find<"durationPercent">();
    note.durationPercent = percent == nullptr ? 1.0 : percent->get<double>();
    // NaN fails both comparisons, so isfinite is what refuses it. Accepted are values above 0 up
    // to and including 1000.
    if (!std::isfinite(note.durationPercent) || note.durationPercent <= 0.0 || note.durationPercent > 1000.0)
        throw std::runtime_error("Invalid note sound duration");

    const Json* grace = effect.find<"grace">();
    if (present(grace))
        note.grace = compileGrace(*grace);

    const Json& slides = effect.at<"slides">();
    // A null "slides" counts as empty in the library, so it reads as no slides.
    if (!slides.empty()) {
        note.slides.reserve(slides.size());
        for (const Json& slide : slides)
            note.slides.push_back(enumOf(slide));
    }
    note.octave = octave;
    return note;
}

void compileMixTableChange(const Json* change, Beat& beat)
{
    if (change == nullptr || !change->is_object())
        return;
    // The whole change is kept as JSON beside the wah fields taken from it; compileBeat reads the
    // tempo from this copy.
    beat.mixTableChange = *change;
    const Json* wah = find(*change, "wah");
    if (wah != nullptr && wah->is_object()) {
        beat.wahValue = intOr(*wah, "value", -1);
        beat.wahDisplay = flagOr(*wah, "display", false);
    }
}

void compileDisplay(const Json* source, Beat& beat)
{
    if (source == nullptr)
        return;
    const SortedMembers<displayKeys> display(*source);
    beat.beamDirection = enumOf(display.at<"beamDirection">());
    beat.breakBeam = display.at<"breakBeam">().get<bool>();
    beat.forceBeam = display.at<"forceBeam">().get<bool>();
    beat.forceBracket = flagOr(display.find<"forceBracket">(), false);
    const Json* breakSecondary = display.find<"breakSecondary">();
    beat.breakSecondary = breakSecondary == nullptr ? 0 : clamped(integer(*breakSecondary));
}

// The beat's exact length in ticks, before the integer rounding of its tick count.
double exactTicks(const Beat& beat)
{
    const double dotFactor = beat.isDotted ? 1.5 : 1.0;
    // The cast comes first so that no division is done in integers. With W ticks per whole, a
    // triplet eighth (3 in the time of 2) gives W / 8 * 2 / 3 = W / 12, and a dotted quarter W / 4
    // * 1.5 = 3W / 8. Both divisors are read with a lower limit of 1.
    return static_cast<double>(ticksPerWhole) / beat.durationValue * dotFactor * beat.tupletTimes / beat.tupletEnters;
}

Beat compileBeat(const Json& source, int voice, int stringCount)
{
    const SortedMembers<beatKeys> members(source);
    // The beat's parts lie in blocks of their own: their loads are started together, not one by one.
    if (source.is_object()) {
        json::prefetchContainer(members.find<"duration">());
        json::prefetchContainer(members.find<"effect">());
        json::prefetchContainer(members.find<"display">());
        json::prefetchContainer(members.find<"status">());
        json::prefetchContainer(members.find<"octave">());
        json::prefetchContainer(members.find<"notes">());
    }
    Beat beat;
    beat.voice = voice;
    beat.start = bounded(numberOnly(members.at<"start">()), 0, maxTick);
    beat.status = enumOf(members.at<"status">());
    const SortedMembers<durationKeys> duration(members.at<"duration">());
    beat.durationValue = bounded(numberOnly(duration.at<"value">()), 1, 128);
    beat.isDotted = duration.at<"isDotted">().get<bool>();
    const Json& tuplet = duration.at<"tuplet">();
    beat.tupletEnters = bounded(numberOnly(tuplet.at("enters"sv)), 1, 128);
    beat.tupletTimes = bounded(numberOnly(tuplet.at("times"sv)), 1, 128);
    // A whole number of ticks. compileMeasure sums exactTicks instead, so that rounding does not
    // build up over a bar of tuplets.
    beat.ticks = static_cast<int>(durationTicks(beat.durationValue, beat.isDotted, beat.tupletEnters, beat.tupletTimes));

    beat.octave = enumOf(members.at<"octave">());
    beat.text = textOrEmpty(members.at<"text">());

    const SortedMembers<beatEffectKeys> effect(members.at<"effect">());
    beat.slapEffect = enumOf(effect.at<"slapEffect">());
    beat.pickStroke = enumOf(effect.at<"pickStroke">());
    beat.vibrato = flagOr(effect.find<"vibrato">(), false);
    beat.fadeIn = flagOr(effect.find<"fadeIn">(), false);
    beat.hasRasgueado = flagOr(effect.find<"hasRasgueado">(), false);
    if (const Json* tremoloBar = effect.find<"tremoloBar">())
        beat.tremoloBar = readBendPoints(*tremoloBar);
    const Json* stroke = effect.find<"stroke">();
    // Once the stroke is an object its direction is required, while a missing value reads as 16.
    if (stroke != nullptr && stroke->is_object()) {
        beat.strokeDirection = enumOf(stroke->at("direction"sv));
        beat.strokeValue = intOr(*stroke, "value", 16);
    }
    // Must run before the tempo is read below, which looks at the stored mixTableChange and not at
    // the source.
    compileMixTableChange(effect.find<"mixTableChange">(), beat);
    compileDisplay(members.find<"display">(), beat);
    if (const Json* chord = effect.find<"chord">()) {
        beat.chord = *chord;
        // A null chord is stored as null and leaves the name alone; any other chord must have a
        // "name" string.
        if (!chord->is_null())
            beat.chordName = chord->at("name"sv).get<std::string>();
    }
    if (beat.mixTableChange.is_object()) {
        // A mix table change must have the "tempo" key; null there means that it sets no tempo.
        const Json& tempo = beat.mixTableChange.at("tempo"sv);
        if (!tempo.is_null())
            beat.tempo = enumOf(tempo);
    }

    const Json& notes = members.at<"notes">();
    if (notes.size() > maxNotesPerBeat)
        throw std::runtime_error("Too many notes in beat");
    beat.notes.reserve(notes.size());
    // A pass of its own, so that the loads of all the notes are under way before the first one is
    // compiled.
    for (const Json& note : notes)
        json::prefetchContainer(&note);
    for (const Json& note : notes)
        beat.notes.push_back(compileNote(note, stringCount, beat.octave));
    return beat;
}

// Expects a newly made Measure: beams are appended, and the marker title is written only when
// there is a marker, so a reused record would keep old values of both.
void compileHeader(const Json& header, Measure& measure)
{
    const Json& timeSignature = header.at("timeSignature"sv);
    measure.numerator = bounded(integer(timeSignature.at("numerator"sv)), 1, 128);
    measure.denominator = bounded(integer(timeSignature.at("denominator"sv).at("value"sv)), 1, 128);
    measure.start = bounded(integer(header.at("start"sv)), 0, maxTick);
    measure.length = static_cast<int>(barTicks(measure.numerator, measure.denominator));

    measure.isRepeatOpen = flag(header, "isRepeatOpen");
    measure.repeatClose = bounded(integer(header.at("repeatClose"sv)), -1, 255);
    measure.repeatAlternative = bounded(integer(header.at("repeatAlternative"sv)), 0, 255);
    measure.hasDoubleBar = flag(header, "hasDoubleBar");
    measure.keyAccidentals = headerKeyAccidentals(header);
    // The key signature's value is a sequence: index 0 holds the accidentals, read by
    // headerKeyAccidentals, and index 1 the mode.
    measure.keyMode = bounded(integer(header.at("keySignature"sv).at("value"sv).at(1)), 0, 1);

    const Json& marker = header.at("marker"sv);
    // The "marker" key itself is required; null stands for no marker.
    measure.hasMarker = !marker.is_null();
    measure.direction = directionName(header, "direction");
    measure.fromDirection = directionName(header, "fromDirection");
    measure.tripletFeel = clamped(enumValue(header, "tripletFeel"));

    const Json& beams = timeSignature.at("beams"sv);
    measure.beams.reserve(beams.size());
    for (const Json& beam : beams)
        measure.beams.push_back(bounded(integer(beam), 0, 128));
    if (measure.hasMarker)
        measure.markerTitle = marker.at("title"sv).get<std::string>();
}

}

void refreshHeaderFields(const Json& header, Measure& measure)
{
    // Compiled into a separate record, so that a header that throws leaves the measure untouched,
    // and beams and title start out empty.
    Measure fresh;
    compileHeader(header, fresh);
    // Copied field by field to keep the beats, voice lengths, header index and line break. A field
    // added to compileHeader must be added here as well, or it goes stale on refresh.
    measure.numerator = fresh.numerator;
    measure.denominator = fresh.denominator;
    measure.start = fresh.start;
    measure.length = fresh.length;
    measure.isRepeatOpen = fresh.isRepeatOpen;
    measure.repeatClose = fresh.repeatClose;
    measure.repeatAlternative = fresh.repeatAlternative;
    measure.hasDoubleBar = fresh.hasDoubleBar;
    measure.keyAccidentals = fresh.keyAccidentals;
    measure.keyMode = fresh.keyMode;
    measure.hasMarker = fresh.hasMarker;
    measure.markerTitle = std::move(fresh.markerTitle);
    measure.direction = std::move(fresh.direction);
    measure.fromDirection = std::move(fresh.fromDirection);
    measure.tripletFeel = fresh.tripletFeel;
    measure.beams = std::move(fresh.beams);
    // The same test compileMeasure makes, against the new length.
    measure.durationMismatch = false;
    // Uses the lengths compileMeasure stored, so no beat is read again. Voices without a counted
    // beat are passed over, as they are there.
    for (std::size_t voice = 0; voice < measure.voiceUsed.size(); ++voice)
        if (measure.voiceUsed[voice] && std::abs(measure.voiceLength[voice] - measure.length) > 0.01)
            measure.durationMismatch = true;
}

WrittenPitch compileWrittenPitch(const Json& written)
{
    return {bounded(numberOnly(written.at("step"sv)), 0, 127), bounded(numberOnly(written.at("alteration"sv)), -2, 2)};
}

// Fields the harmonic does not supply are not reset: a note that already carries harmonic values
// can keep its old pitch or octave.
void compileNoteHarmonic(const Json& harmonic, Note& note)
{
    compileHarmonic(&harmonic, note);
}

int headerKeyAccidentals(const Json& header)
{
    // compileHeader takes its value from here too, so both readings apply the same range.
    return bounded(integer(header.at("keySignature"sv).at("value"sv).at(0)), -7, 7);
}

std::vector<BendPoint> readBendPoints(const Json& bend)
{
    std::vector<BendPoint> points;
    // Anything but an object with "points", null included, means no bend and not an error.
    if (!bend.is_object() || !bend.contains("points"))
        return points;
    const Json& source = bend.at("points"sv);
    points.reserve(source.size());
    for (const Json& point : source)
        points.push_back({intOr(point, "position", 0), intOr(point, "value", 0), flagOr(point, "vibrato", false)});
    // Stable, so points at the same position keep their stored order: positions 0, 6, 6, 3 become
    // 0, 3, 6, 6 with the two sixes in the order they came.
    std::stable_sort(points.begin(), points.end(),
        [](const BendPoint& a, const BendPoint& b) { return a.position < b.position; });
    return points;
}

Note compileNote(const Json& note, int stringCount)
{
    // No beat is at hand here, so the note gets octave 0; the three-argument call goes to the
    // internal overload above.
    return compileNote(note, stringCount, 0);
}

Measure compileMeasure(const Json& source, const Json& measureHeaders, int stringCount, int headerCount)
{
    Measure measure;
    // The line break may be absent, but a null one throws when its value is read.
    if (const Json* lineBreak = find(source, "lineBreak"))
        measure.lineBreak = bounded(integer(lineBreak->at("value")), 0, 2);
    measure.headerIndex = bounded(integer(source.at("headerIndex"sv)), 0, static_cast<std::int64_t>(headerCount) - 1);
    // Fills measure.length, which the voice test below needs. at() checks the index once more,
    // against the headers really present.
    compileHeader(measureHeaders.at(static_cast<std::size_t>(measure.headerIndex)), measure);

    const Json& voices = source.at("voices"sv);
    if ((voices.is_array() || voices.is_object()) && voices.size() > maxVoices)
        throw std::runtime_error("Unsupported voice count");
    // One allocation for the beats of both voices; oversized voices are refused below, in voice order.
    if (voices.is_array() && voices.size() <= maxVoices) {
        std::size_t beatCount = 0;
        for (const Json& voice : voices) {
            // end() stands for a voice with no beats to count, the same answer find gives for a
            // missing key. Malformed voices add nothing here and are left to the loop below to
            // refuse.
            const auto beats = voice.is_object() ? voice.find("beats") : voice.end();
            if (beats != voice.end() && beats->is_array())
                beatCount += std::min(beats->size(), maxBeatsPerVoice);
        }
        measure.beats.reserve(beatCount);
    }
    int voiceIndex = 0;
    for (const Json& voice : voices) {
        const Json& beats = voice.at("beats"sv);
        if ((beats.is_array() || beats.is_object()) && beats.size() > maxBeatsPerVoice)
            throw std::runtime_error("Too many beats in bar");
        double exactLength = 0.0;
        bool used = false;
        // The beats are compiled in order; each starts the load of one a few places ahead.
        constexpr std::size_t fetchAhead = 4;
        // Zero for anything but an array, because the prefetching below indexes beats by position.
        const std::size_t beatCount = beats.is_array() ? beats.size() : 0;
        for (std::size_t ahead = 0; ahead < std::min(fetchAhead, beatCount); ++ahead)
            json::prefetchContainer(&beats[ahead]);
        // The loop above asked for beats 0 to 3, so beat i asks for beat i + 4. With 6 beats, beat
        // 0 fetches 4, beat 1 fetches 5, and the rest fetch nothing.
        std::size_t next = fetchAhead;
        for (const Json& source : beats) {
            if (next < beatCount)
                json::prefetchContainer(&beats[next]);
            ++next;
            Beat beat = compileBeat(source, voiceIndex, stringCount);
            // Beats of status 0 are stored but add no length. A voice made up only of them stays
            // unused and is not held against the bar length.
            if (beat.status != 0) {
                exactLength += exactTicks(beat);
                used = true;
            }
            measure.beats.push_back(std::move(beat));
        }
        // Kept so that refreshHeaderFields can repeat the test below when the header changes.
        measure.voiceLength[voiceIndex] = exactLength;
        measure.voiceUsed[voiceIndex] = used;
        // The tolerance of 0.01 tick absorbs floating-point error in the sum, as when three
        // triplet eighths of W / 12 should make exactly W / 4.
        if (used && std::abs(exactLength - measure.length) > 0.01)
            measure.durationMismatch = true;
        ++voiceIndex;
    }
    return measure;
}

}
