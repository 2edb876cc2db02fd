// One beat of one voice of a bar, from its flag byte to the end of its version 5 display flags.
#include "formats/gp/codec_beat.h"

#include "formats/gp/codec_chord.h"
#include "formats/gp/codec_mix_table.h"
#include "formats/gp/codec_note.h"
#include "formats/gp/codec_note_effects.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tesk::gp {
namespace {

// Moves one beat between its JSON form and the stream, using the same steps for reading and
// writing; stream.writing decides which side a value comes from. A leading flag byte tells which
// optional blocks follow, so the bits beatFlags sets and the blocks transferBeat visits must agree
// in meaning and order. Version 3 effects that belong to notes go into a private copy of the note
// defaults, handed on to the beat's notes. The second number of a tuplet is not stored but looked
// up from the first, 3 giving 2 and 5 to 7 giving 4; other counts throw.
int tupletTimes(int enters)
{
    switch (enters) {
    case 3:
        return 2;
    case 5:
    case 6:
    case 7:
        return 4;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return 8;
    default:
        throw std::runtime_error("Unsupported tuplet");
    }
}

// Derives the flag byte by comparing the beat with the templates, so a block is written only where
// the beat departs from what a reader would assume. A dotted beat with a text and nothing else
// special gives 0x01 | 0x04 = 0x05.
int beatFlags(const Json& beat)
{
    const Json& effect = beat.at("effect");
    const Json& duration = beat.at("duration");
    int flags = 0;
    if (isTrue(duration.at("isDotted")))
        flags |= 0x01;
    if (!effect.at("chord").is_null())
        flags |= 0x02;
    if (!beat.at("text").is_null())
        flags |= 0x04;
    // The chord and the mix-table change have bits of their own; they are nulled in a copy so that
    // a beat with only a chord does not also announce an effects block.
    Json plainEffect = effect;
    plainEffect["chord"] = nullptr;
    plainEffect["mixTableChange"] = nullptr;
    if (plainEffect != codecDefaults().at("BeatEffect"))
        flags |= 0x08;
    if (!effect.at("mixTableChange").is_null())
        flags |= 0x10;
    if (duration.at("tuplet") != codecDefaults().at("Tuplet"))
        flags |= 0x20;
    const Json& status = beat.at("status");
    // Status 1 is what transferBeat assumes when the bit is missing, so each other status, and a
    // null one, must be written out.
    if (status.is_null() || integerOf(status) != 1)
        flags |= 0x40;
    return flags;
}

Json bendPoint(int position, int value)
{
    return Json{{"$type", "BendPoint"}, {"position", position}, {"value", value}, {"vibrato", false}};
}

// Two signed bytes carry a stroke, one per direction, and the nonzero one tells which it is. If
// both are zero the stroke ends up with direction 0 and value 0.
void transferStroke(CodecStream& stream, Json& stroke)
{
    int first = 0;
    int second = 0;
    if (stream.writing) {
        const Json& value = stroke.at("value");
        // The byte counts down as the value grows: 16 is 2 to the 4th, so its code is 8 - 4 = 4,
        // and reading turns 4 back into 1 << 4 = 16. Zero is kept apart because it has no
        // logarithm.
        const int code = integerOf(value) == 0 ? 0 : 8 - truncLog2(value, "GP5 integer is outside the format range");
        const int direction = integerOf(stroke.at("direction"));
        if (direction == 1)
            first = code;
        else if (direction == 2)
            second = code;
    }
    first = transferInteger(stream, first, 1, true);
    second = transferInteger(stream, second, 1, true);
    const bool gp5 = stream.major == 5;
    int direction = 0;
    int code = 0;
    // The second byte wins when both are set. The two bytes stand for opposite directions in
    // version 5 and in the versions before it, hence the swap.
    if (second != 0) {
        direction = gp5 ? 2 : 1;
        code = second;
    } else if (first != 0) {
        direction = gp5 ? 1 : 2;
        code = first;
    }
    Json& directionField = stroke["direction"];
    if (!directionField.is_object())
        directionField = Json{{"$enum", "BeatStrokeDirection"}};
    directionField["value"] = direction;
    // Codes outside 1 to 6 are pulled to the nearest end, which keeps the shift valid and the
    // value between 4 (code 6) and 128 (code 1).
    stroke["value"] = code == 0 ? 0 : 1 << (8 - std::clamp(code, 1, 6));
}

// The beat effects block; GP3 beat-level note effects go into noteDefaults.
void transferBeatEffects(CodecStream& stream, Json& effect, Json& noteDefaults)
{
    const bool gp3 = stream.major == 3;
    int flags1 = 0;
    int flags2 = 0;
    if (stream.writing) {
        flags1 = (isTrue(effect.at("vibrato")) ? 0x02 : 0) | (isTrue(effect.at("fadeIn")) ? 0x10 : 0)
            | (integerOf(effect.at("slapEffect")) != 0 ? 0x20 : 0)
            | (effect.at("stroke") != codecDefaults().at("BeatStroke") ? 0x40 : 0);
        flags2 = (isTrue(effect.at("hasRasgueado")) ? 0x01 : 0) | (integerOf(effect.at("pickStroke")) != 0 ? 0x02 : 0)
            | (!effect.at("tremoloBar").is_null() ? 0x04 : 0);
    }
    flags1 = transferInteger(stream, flags1, 1, false);
    effect["vibrato"] = (flags1 & 0x02) != 0;
    effect["fadeIn"] = (flags1 & 0x10) != 0;
    // Version 3 has a single flag byte; reading a second one would shift everything after it.
    if (!gp3)
        flags2 = transferInteger(stream, flags2, 1, false);
    else
        flags2 = 0;

    if (gp3) {
        noteDefaults["vibrato"] = (flags1 & 0x01) != 0;
        // The artificial harmonic takes precedence when both harmonic bits are set.
        if (flags1 & 0x08)
            noteDefaults["harmonic"] = codecTemplate("ArtificialHarmonic");
        else if (flags1 & 0x04)
            noteDefaults["harmonic"] = codecTemplate("NaturalHarmonic");
    }
    if (flags1 & 0x20) {
        transferEnumByte(stream, effect, "slapEffect", true);
        if (gp3) {
            // In version 3 the amount follows the slap byte whatever that byte holds, so it is
            // consumed before deciding whether it is used. Slap 0 means the block describes a
            // tremolo bar instead.
            const int amount = transferInteger(stream, 0, 4, true);
            if (integerOf(effect.at("slapEffect")) == 0) {
                Json bar = codecTemplate("BendEffect");
                bar["type"]["value"] = 6;
                bar["value"] = amount;
                // The amount becomes a dip in the middle of the bend, scaled by 25 and negated:
                // 100 gives the point -4 at position 6, between zeros at 0 and 12.
                bar["points"] = Json::array(
                    {bendPoint(0, 0), bendPoint(6, int(std::lround(-double(amount) / 25.0))), bendPoint(12, 0)});
                effect["tremoloBar"] = std::move(bar);
            }
        }
    }
    if (flags2 & 0x04)
        transferBend(stream, effect["tremoloBar"]);
    if (flags1 & 0x40)
        transferStroke(stream, effect["stroke"]);
    if (!gp3) {
        effect["hasRasgueado"] = (flags2 & 0x01) != 0;
        if (flags2 & 0x02)
            transferEnumByte(stream, effect, "pickStroke", true);
    }
}

// Packs the display settings into 16 bits. The bit order does not follow the numbers: octave 2 is
// 0x0040 and octave 3 is 0x0020, so transferDisplay has to mirror this table exactly.
int displayFlags(const Json& beat)
{
    const Json& display = beat.at("display");
    int flags = 0;
    if (isTrue(display.at("breakBeam")))
        flags |= 0x0001;
    const int beamDirection = integerOf(display.at("beamDirection"));
    if (beamDirection == 2)
        flags |= 0x0002;
    else if (beamDirection == 1)
        flags |= 0x0008;
    if (isTrue(display.at("forceBeam")))
        flags |= 0x0004;
    switch (integerOf(beat.at("octave"))) {
    case 1:
        flags |= 0x0010;
        break;
    case 2:
        flags |= 0x0040;
        break;
    case 3:
        flags |= 0x0020;
        break;
    case 4:
        flags |= 0x0100;
        break;
    default:
        break;
    }
    const int bracket = integerOf(display.at("tupletBracket"));
    if (bracket == 1)
        flags |= 0x0200;
    else if (bracket == 2)
        flags |= 0x0400;
    if (integerOf(display.at("breakSecondary")) != 0)
        flags |= 0x0800;
    if (isTrue(display.at("breakSecondaryTuplet")))
        flags |= 0x1000;
    if (isTrue(display.at("forceBracket")))
        flags |= 0x2000;
    return flags;
}

// Only "value" is replaced, so other members of an existing enum object survive.
void setEnumValue(Json& field, int value)
{
    if (!field.is_object())
        field = Json::object();
    field["value"] = value;
}

void transferDisplay(CodecStream& stream, Json& beat)
{
    const int flags = transferInteger(stream, stream.writing ? displayFlags(beat) : 0, 2, true);
    Json& display = beat["display"];
    display["breakBeam"] = (flags & 0x0001) != 0;
    display["forceBeam"] = (flags & 0x0004) != 0;
    display["breakSecondaryTuplet"] = (flags & 0x1000) != 0;
    display["forceBracket"] = (flags & 0x2000) != 0;
    // Exclusive settings share several bits, so a file with more than one set is resolved by the
    // order of these tests: 0x0008 before 0x0002 here, and octave 4 before 2, 3 and 1 below.
    setEnumValue(display["beamDirection"], (flags & 0x0008) ? 1 : (flags & 0x0002) ? 2 : 0);
    setEnumValue(display["tupletBracket"], (flags & 0x0400) ? 2 : (flags & 0x0200) ? 1 : 0);
    setEnumValue(beat["octave"], (flags & 0x0100) ? 4 : (flags & 0x0040) ? 2 : (flags & 0x0020) ? 3 : (flags & 0x0010) ? 1 : 0);
    // The count has a byte of its own only when its bit is set; otherwise the field keeps what the
    // beat already had.
    if (flags & 0x0800)
        transferIntegerField(stream, display, "breakSecondary", 1, false);
}

}

void transferBeat(CodecStream& stream, Json& beat, int voiceIndex, int startTick, const Json& track)
{
    const int flags = transferInteger(stream, stream.writing ? beatFlags(beat) : 0, 1, false);

    if (flags & 0x40)
        transferEnumByte(stream, beat, "status", false);
    else
        setEnumValue(beat["status"], 1);

    Json& duration = beat["duration"];
    // A quarter (4) is code 0, a whole note (1) is -2 and a 128th is 5. The range check below also
    // protects the shift that turns the code back.
    int code = stream.writing ? truncLog2(duration.at("value"), "Invalid duration") - 2 : 0;
    code = transferInteger(stream, code, 1, true);
    if (code < -2 || code > 5)
        throw std::runtime_error("Invalid duration");
    duration["value"] = 1 << (code + 2);
    duration["isDotted"] = (flags & 0x01) != 0;

    if (flags & 0x20) {
        Json& tuplet = duration["tuplet"];
        const int enters = transferInteger(stream, stream.writing ? integerOf(tuplet.at("enters")) : 0, 4, true);
        // Since "times" is replaced by the looked-up number in both directions, only "enters"
        // reaches the stream.
        const int times = tupletTimes(enters);
        tuplet["enters"] = enters;
        tuplet["times"] = times;
    }

    const Json& strings = track.at("strings");
    const int stringCount = int(elementCount(strings));
    Json& effect = beat["effect"];
    if (flags & 0x02)
        transferChord(stream, effect["chord"], stringCount);
    if (flags & 0x04) {
        const Json& text = beat.at("text");
        beat["text"] = transferString(stream, stream.writing && !text.is_null() ? text.get<std::string>() : std::string(),
                                      StringForm::DoublePrefixed);
    }

    // Only version 3 changes the defaults of the beat's notes; the others share the template.
    Json gp3NoteDefaults;
    const Json* noteDefaults = &codecDefaults().at("NoteEffect");
    if (flags & 0x08) {
        if (stream.major == 3) {
            gp3NoteDefaults = *noteDefaults;
            noteDefaults = &gp3NoteDefaults;
        }
        // Outside version 3 gp3NoteDefaults is still null here, and the call leaves it alone.
        transferBeatEffects(stream, effect, gp3NoteDefaults);
    }
    if (flags & 0x10)
        transferMixTableChange(stream, effect);

    int stringFlags = 0;
    if (stream.writing) {
        for (const Json& note : beat.at("notes")) {
            const int s = integerOf(note.at("string"));
            if (s < 1 || s > stringCount || s > 7)
                throw std::runtime_error("Invalid note string");
            // String 1 is the high bit 0x40 and string 7 is 0x01, so notes on strings 1 and 3 give
            // 0x50.
            stringFlags |= 1 << (7 - s);
        }
    }
    stringFlags = transferInteger(stream, stringFlags, 1, false);
    if (!stream.writing)
        beat["notes"] = Json::array();
    // Notes follow in string order without naming their string, so this loop must run the same way
    // for both directions. Bits for strings the track lacks are passed over.
    for (int s = 1; s <= std::min(stringCount, 7); ++s) {
        if (stringFlags & (1 << (7 - s)))
            transferNote(stream, beat, s, voiceIndex, track, *noteDefaults);
    }

    beat["start"] = startTick;
    if (stream.major == 5)
        transferDisplay(stream, beat);
}

bool isBlankEmptyBeat(const Json& beat)
{
    if (!beat.is_object())
        return false;
    const auto status = beat.find("status");
    // A missing or null value compares unequal to 0 as well, so such a status is not an empty
    // beat.
    if (status == beat.end() || !status->is_object() || status->value("value", Json()) != 0)
        return false;
    const Json& blank = codecDefaults().at("Beat");
    // Equal sizes, together with finding each template key below, rule out extra members. "start"
    // must exist but may differ.
    if (beat.size() != blank.size())
        return false;
    for (auto member = blank.begin(); member != blank.end(); ++member) {
        const auto other = beat.find(member.key());
        if (other == beat.end() || (member.key() != "start" && *other != member.value()))
            return false;
    }
    return true;
}

}
