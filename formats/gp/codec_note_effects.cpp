// Note effects: bend, grace note, tremolo picking, slides, harmonics and trill, behind one flag byte
// in version 3 and two in versions 4 and 5.
#include "formats/gp/codec_note_effects.h"

#include "formats/gp/codec_chord.h"
#include "model/defaults.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace tesk::gp {
namespace {

constexpr int maxBendPoints = 4096;
// Position and value take 4 bytes each and the vibrato flag 1.
constexpr int bendPointBytes = 9;

// Bits of the version 5 slide mask and the slide value each one stands for.
constexpr std::array<int, 6> slideValues = {1, 2, 3, 4, -1, -2};

// Indexed by the type byte; transferHarmonic rejects types outside 1 to 5 before the lookup, so
// the empty entry is not reached.
constexpr std::array<const char*, 6> harmonicKinds = {
    "", "NaturalHarmonic", "ArtificialHarmonic", "TappedHarmonic", "PinchHarmonic", "SemiHarmonic"};

// Rounds to the nearest integer, halves away from zero, where integer division would truncate: 13
// / 5 gives 3 and -13 / 5 gives -3.
int roundedQuotient(int value, int divisor)
{
    return int(std::lround(double(value) / double(divisor)));
}

void transferGrace(CodecStream& stream, Json& effect)
{
    const bool gp5 = stream.major == 5;
    Json& grace = effect["grace"];
    if (!stream.writing)
        grace = codecTemplate("GraceEffect");
    // Before version 5 the byte is signed because a fret of -1 marks a dead grace note; version 5
    // has a flag for that.
    transferIntegerField(stream, grace, "fret", 1, !gp5);

    // Velocities are stored in steps of 16: 95 becomes 96 / 16 = 6 and reads back as 6 * 16 - 1 =
    // 95, while 100 also becomes 6 and so turns into 95. The sum is taken in 64 bits so that the
    // largest int does not overflow.
    int velocityCode = stream.writing ? checkedInt((std::int64_t(integerOf(grace.at("velocity"))) + 1) / 16) : 0;
    velocityCode = transferInteger(stream, velocityCode, 1, false);
    grace["velocity"] = velocityCode * 16 - 1;

    // Every version stores the transition before the duration; only its signedness differs.
    transferEnumByte(stream, grace, "transition", !gp5);

    // The code counts down from 7 as the duration doubles: 32 has logarithm 5, gives code 2, and
    // returns as 1 << 5 = 32. A duration of 256 would give -1, which the unsigned transfer refuses
    // when writing.
    int durationCode = stream.writing ? 7 - truncLog2(grace.at("duration"), "Invalid grace duration") : 0;
    durationCode = transferInteger(stream, durationCode, 1, false);
    // A larger code would make the shift below negative.
    if (durationCode >= 8)
        throw std::runtime_error("Invalid grace duration");
    grace["duration"] = 1 << (7 - durationCode);

    if (!gp5) {
        grace["isDead"] = integerOf(grace.at("fret")) == -1;
        grace["isOnBeat"] = false;
        return;
    }
    int flags = 0;
    if (stream.writing)
        flags = (isTrue(grace.at("isDead")) ? 0x01 : 0) | (isTrue(grace.at("isOnBeat")) ? 0x02 : 0);
    flags = transferInteger(stream, flags, 1, false);
    grace["isDead"] = (flags & 0x01) != 0;
    grace["isOnBeat"] = (flags & 0x02) != 0;
}

void transferTremoloPicking(CodecStream& stream, Json& effect)
{
    Json& tremolo = effect["tremoloPicking"];
    if (!stream.writing)
        tremolo = codecTemplate("TremoloPickingEffect");
    Json& duration = tremolo.at("duration");
    // Codes 1 to 3 stand for 8, 16 and 32: a value of 16 gives 4 - 2 = 2, and 4 << 2 restores 16.
    // The check after the transfer covers both directions, so a value of 4 (code 0) cannot be
    // written either.
    int code = stream.writing ? truncLog2(duration.at("value"), "Invalid tremolo picking") - 2 : 0;
    code = transferInteger(stream, code, 1, true);
    if (code < 1 || code > 3)
        throw std::runtime_error("Invalid tremolo picking");
    duration["value"] = 4 << code;
}

// Version 3 has just a flag bit and no data, version 4 a single signed slide value, and version 5
// a mask that can combine several slides.
void transferSlides(CodecStream& stream, Json& effect, int flags1, int flags2)
{
    Json& slides = effect["slides"];
    if (stream.major == 3) {
        if (!stream.writing && (flags1 & 0x04))
            slides = Json::array({editing::makeEnum("SlideType", 1)});
        return;
    }
    if (!(flags2 & 0x08))
        return;
    if (stream.major == 4) {
        int value = 0;
        // The flag bit is set only for a non-empty array or object, so a first element exists.
        // Further slides do not fit in version 4 and are dropped.
        if (stream.writing)
            value = integerOf(slides.is_array() ? slides.at(0) : slides.begin().value());
        value = transferInteger(stream, value, 1, true);
        if (!stream.writing)
            slides = Json::array({editing::makeEnum("SlideType", value)});
        return;
    }
    int mask = 0;
    if (stream.writing) {
        for (const Json& slide : slides) {
            const Json& number = slide.is_object() ? slide.at("value") : slide;
            // integerOf would turn null into 0; get<int> makes it raise the JSON library's type
            // error instead.
            const int value = number.is_number() || number.is_boolean() ? integerOf(number) : number.get<int>();
            // Slides 1 and -1 set bits 0 and 4, giving 0x11. A value that is not in the table sets
            // no bit, duplicates merge, and reading returns the slides in table order.
            for (std::size_t bit = 0; bit < slideValues.size(); ++bit) {
                if (slideValues[bit] == value)
                    mask |= 1 << bit;
            }
        }
    }
    mask = transferInteger(stream, mask, 1, false);
    if (!stream.writing) {
        slides = Json::array();
        for (std::size_t bit = 0; bit < slideValues.size(); ++bit) {
            if (mask & (1 << bit))
                slides.push_back(editing::makeEnum("SlideType", slideValues[bit]));
        }
    }
}

void transferHarmonic(CodecStream& stream, Json& effect, int notePitch)
{
    Json& harmonic = effect["harmonic"];
    const int written = stream.writing && !harmonic.is_null() ? integerOf(harmonic.at("type")) : 0;
    const int type = transferInteger(stream, written, 1, true);
    if (!stream.writing) {
        // "A.H. +5", "+7" and "+12": the string is touched that many frets above the fretted note, which sounds
        // the partial of that distance, two octaves, an octave and a fifth, or an octave above it.
        if (stream.major < 5 && (type == 15 || type == 17 || type == 22)) {
            harmonic = codecTemplate("ArtificialHarmonic");
            // For type 17 the pitch class lies a fifth, 7 semitones, above the note; types 15 and
            // 22 keep the note's own pitch class and differ in the octave.
            harmonic["pitch"] = makePitchClass(type == 17 ? notePitch + 7 : notePitch, 100, "");
            harmonic["octave"] = editing::makeEnum("Octave", type == 15 ? 2 : 1);
            return;
        }
        if (type < 1 || type > 5)
            throw std::runtime_error("Invalid harmonic type");
        harmonic = codecTemplate(harmonicKinds[std::size_t(type)]);
    }
    // Older versions store nothing after the type byte; transferNote derives the fret of a tapped
    // harmonic from the note.
    if (stream.major != 5)
        return;
    if (type == 2) {
        if (stream.writing && (harmonic.at("pitch").is_null() || harmonic.at("octave").is_null()))
            throw std::runtime_error("Artificial harmonic requires pitch and octave");
        const Json* pitch = stream.writing ? &harmonic.at("pitch") : nullptr;
        const int just = transferInteger(stream, pitch ? integerOf(pitch->at("just")) : 0, 1, false);
        const int accidental = transferInteger(stream, pitch ? integerOf(pitch->at("accidental")) : 0, 1, true);
        const int octave = transferInteger(stream, stream.writing ? integerOf(harmonic.at("octave")) : 0, 1, false);
        if (!stream.writing) {
            harmonic["pitch"] = makePitchClass(just, accidental, "");
            harmonic["octave"] = editing::makeEnum("Octave", octave);
        }
    } else if (type == 3) {
        transferIntegerField(stream, harmonic, "fret", 1, false);
    }
}

void transferTrill(CodecStream& stream, Json& effect)
{
    Json& trill = effect["trill"];
    if (!stream.writing)
        trill = codecTemplate("TrillEffect");
    transferIntegerField(stream, trill, "fret", 1, true);
    Json& duration = trill.at("duration");
    // Periods 1 to 4 stand for 16, 32, 64 and 128: a value of 32 gives 5 - 3 = 2, and 8 << 2
    // restores 32.
    int period = stream.writing ? truncLog2(duration.at("value"), "Invalid trill period") - 3 : 0;
    period = transferInteger(stream, period, 1, true);
    if (period < 1 || period > 4)
        throw std::runtime_error("Invalid trill period");
    duration["value"] = 8 << period;
}

}

void transferBend(CodecStream& stream, Json& bend)
{
    if (!stream.writing)
        bend = codecTemplate("BendEffect");
    transferEnumByte(stream, bend, "type", true);
    transferIntegerField(stream, bend, "value", 4, true);
    Json& points = bend.at("points");
    const int count = transferCount(stream, stream.writing ? int(elementCount(points)) : 0, maxBendPoints);
    // A count that the remaining bytes cannot satisfy fails here, before any point is built.
    requireRemaining(stream, std::int64_t(count) * bendPointBytes);
    if (!stream.writing)
        points = Json::array();
    const Json& pointTemplate = codecDefaults().at("BendPoint");
    for (int i = 0; i < count; ++i) {
        Json point = stream.writing ? points.at(std::size_t(i)) : pointTemplate;
        // Positions are stored times 5 and values times 25, so position 12 is written as 60. A
        // fractional position of 2.5 is written as 12 and becomes 2 again after the rounding
        // below.
        const int position = transferInteger(stream, stream.writing ? scaledInteger(point.at("position"), 5) : 0, 4, true);
        const int value = transferInteger(stream, stream.writing ? scaledInteger(point.at("value"), 25) : 0, 4, true);
        point["position"] = roundedQuotient(position, 5);
        point["value"] = roundedQuotient(value, 25);
        transferBoolField(stream, point, "vibrato");
        // The written curve also takes the rounded point, so it matches what a reader would get.
        if (stream.writing)
            points[std::size_t(i)] = std::move(point);
        else
            points.push_back(std::move(point));
    }
    // The curve is dropped only now, because its type, value and count had to be consumed first.
    if (!stream.writing && count == 0)
        bend = nullptr;
}

// The flag bytes announce which blocks follow, so they are computed completely before anything is
// written. The blocks carry no tags of their own, and the order of the calls below is the file
// layout.
void transferNoteEffects(CodecStream& stream, Json& effect, int notePitch)
{
    const bool gp3 = stream.major == 3;
    int flags1 = 0;
    int flags2 = 0;
    if (stream.writing) {
        flags1 = (!effect.at("bend").is_null() ? 0x01 : 0) | (isTrue(effect.at("hammer")) ? 0x02 : 0)
            | (isTrue(effect.at("letRing")) ? 0x08 : 0) | (!effect.at("grace").is_null() ? 0x10 : 0);
        const Json& slides = effect.at("slides");
        const bool hasSlides = (slides.is_array() || slides.is_object()) && !slides.empty();
        flags2 = (isTrue(effect.at("staccato")) ? 0x01 : 0) | (isTrue(effect.at("palmMute")) ? 0x02 : 0)
            | (!effect.at("tremoloPicking").is_null() ? 0x04 : 0) | (hasSlides ? 0x08 : 0)
            | (!effect.at("harmonic").is_null() ? 0x10 : 0) | (!effect.at("trill").is_null() ? 0x20 : 0)
            | (isTrue(effect.at("vibrato")) ? 0x40 : 0);
    }
    flags1 = transferInteger(stream, flags1, 1, false);
    // Version 3 has no second byte; clearing flags2 keeps the blocks it announces out of the
    // stream in both directions.
    if (!gp3)
        flags2 = transferInteger(stream, flags2, 1, false);
    else
        flags2 = 0;

    effect["hammer"] = (flags1 & 0x02) != 0;
    effect["letRing"] = (flags1 & 0x08) != 0;
    if (!gp3) {
        effect["staccato"] = (flags2 & 0x01) != 0;
        effect["palmMute"] = (flags2 & 0x02) != 0;
        // Vibrato is set but not cleared, so a vibrato already present in the noteEffectDefaults
        // given to transferNote survives.
        if (flags2 & 0x40)
            effect["vibrato"] = true;
    }
    if (flags1 & 0x01)
        transferBend(stream, effect["bend"]);
    if (flags1 & 0x10)
        transferGrace(stream, effect);
    if (flags2 & 0x04)
        transferTremoloPicking(stream, effect);
    // Called without testing a flag, since version 3 keeps its slide bit in flags1 and the later
    // versions in flags2.
    transferSlides(stream, effect, flags1, flags2);
    if (flags2 & 0x10)
        transferHarmonic(stream, effect, notePitch);
    if (flags2 & 0x20)
        transferTrill(stream, effect);
}

}
