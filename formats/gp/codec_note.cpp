// One note: flags, type, dynamic, fret (tied notes take the fret of the previous note on their
// string), fingering, time-independent duration and the note effects.
#include "formats/gp/codec_note.h"

#include "formats/gp/codec_note_effects.h"
#include "formats/gp/gp5_stored_note.h"
#include "formats/gp/saved_spelling.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tesk::gp {
namespace {

constexpr int tiedNote = 2;

// The "Note" template without its effect, which every read note replaces anyway.
const Json& bareNote()
{
    static const Json note = [] {
        Json n = codecDefaults().at("Note");
        n["effect"] = nullptr;
        return n;
    }();
    return note;
}

bool fingerSet(const Json& finger)
{
    return finger.is_null() || integerOf(finger) != -1;
}

int noteFlags(const Json& note)
{
    const Json& effect = note.at("effect");
    const Json& velocity = note.at("velocity");
    const double percent = note.at("durationPercent").get<double>();
    int flags = 0x20;
    if (std::abs(percent - 1.0) >= 0.001)
        flags |= 0x01;
    if (isTrue(effect.at("heavyAccentuatedNote")))
        flags |= 0x02;
    if (isTrue(effect.at("ghostNote")))
        flags |= 0x04;
    if (effect != codecDefaults().at("NoteEffect"))
        flags |= 0x08;
    if (velocity.is_null() || integerOf(velocity) != 95)
        flags |= 0x10;
    if (isTrue(effect.at("accentuatedNote")))
        flags |= 0x40;
    if (fingerSet(effect.at("leftHandFinger")) || fingerSet(effect.at("rightHandFinger")))
        flags |= 0x80;
    return flags;
}

}

void transferNote(CodecStream& stream, Json& beat, int string, int voiceIndex, const Json& track,
                  const Json& noteEffectDefaults)
{
    if (++stream.noteCount > maxCodecNotes)
        throw std::runtime_error("Note limit exceeded");

    Json note;
    if (stream.writing) {
        // The beat is a scratch copy, so its note is taken rather than copied. Every note had its string
        // read before the first is taken, and each string is asked for once: a taken (null) note is
        // one of another string.
        Json& notes = beat.at("notes");
        const auto found = std::find_if(notes.begin(), notes.end(), [&](const Json& n) {
            return !n.is_null() && integerOf(n.at("string")) == string;
        });
        note = std::move(*found);
        storeNoteEffects(note, track);
    } else {
        note = bareNote();
        note["effect"] = noteEffectDefaults;
    }
    const bool gp5 = stream.major == 5;
    // Only the pitch class of the sounding note is ever used (version 3/4 artificial harmonics), so it is
    // reduced modulo 12 in 64 bits: tunings and capo read from a file may be any 32-bit numbers.
    const std::int64_t openPitch = std::int64_t(integerOf(track.at("strings").at(std::size_t(string - 1)).at("value")))
        + integerOf(track.at("offset"));

    const int flags = transferInteger(stream, stream.writing ? noteFlags(note) : 0, 1, false);
    Json& effect = note["effect"];
    note["string"] = string;
    effect["ghostNote"] = (flags & 0x04) != 0;
    effect["accentuatedNote"] = (flags & 0x40) != 0;
    if (gp5)
        effect["heavyAccentuatedNote"] = (flags & 0x02) != 0;

    if (flags & 0x20)
        transferEnumByte(stream, note, "type", false);
    if (!gp5 && (flags & 0x01)) {
        transferInteger(stream, 0, 1, true);
        transferInteger(stream, 0, 1, true);
    }
    if (flags & 0x10) {
        const int dynamic = transferInteger(stream, stream.writing ? checkedInt((std::int64_t(integerOf(note.at("velocity"))) + 1) / 16) : 0, 1, true);
        note["velocity"] = dynamic * 16 - 1;
    }
    if (flags & 0x20) {
        const bool tied = integerOf(note.at("type")) == tiedNote;
        int fret = transferInteger(stream, stream.writing && !tied ? integerOf(note.at("value")) : 0, 1, true);
        if (tied)
            fret = stream.tieFrets[voiceIndex][string];
        if (gp5)
            fret = fret < 0 || fret > 99 ? 0 : fret;
        else
            fret = std::clamp(fret, 0, 99);
        note["value"] = fret;
    }
    if (flags & 0x80) {
        transferEnumByte(stream, effect, "leftHandFinger", true);
        transferEnumByte(stream, effect, "rightHandFinger", true);
    }
    if (gp5 && (flags & 0x01))
        note["durationPercent"] = transferDouble(stream, stream.writing ? note.at("durationPercent").get<double>() : 0.0);
    if (gp5) {
        const bool swap = stream.writing && savedSwapAccidentals(note, track, stream.barHeader);
        const int flags2 = transferInteger(stream, swap ? 0x02 : 0, 1, false);
        note["swapAccidentals"] = (flags2 & 0x02) != 0;
    }
    const int fret = integerOf(note.at("value"));
    if (flags & 0x08)
        transferNoteEffects(stream, effect, int(((openPitch + fret) % 12 + 12) % 12));
    if (!gp5) {
        Json& harmonic = effect["harmonic"];
        if (harmonic.is_object() && harmonic.value("$type", std::string()) == "TappedHarmonic")
            harmonic["fret"] = fret + 12;
    }
    const Json& status = beat.at("status");
    if (!status.is_null() && integerOf(status) != 0)
        stream.tieFrets[voiceIndex][string] = fret;
    if (!stream.writing)
        beat["notes"].push_back(std::move(note));
}

}
