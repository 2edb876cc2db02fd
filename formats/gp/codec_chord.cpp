// Chord diagrams: the old layout (name, first fret, six frets) and the new one (root, type,
// extension, bass, alterations, name, frets, barres, omissions and, from version 4, fingerings).
#include "formats/gp/codec_chord.h"

#include "model/defaults.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tesk::gp {
namespace {

// Carries a chord diagram between JSON and the stream in either of two layouts, chosen by the
// leading "newFormat" flag. Reading starts from a template chord with one fret of -1 per string
// and fills in what the layout holds. Writing first turns the chord into a complete version 5 one
// with versionFiveChord, which checks ranges and supplies defaults, and then uses the new layout
// whatever the chord had before. Fixed slot counts are transferred in full even when fewer are
// meaningful, because the following fields depend on the position in the stream.
constexpr std::array<const char*, 3> alterationKeys = {"fifth", "ninth", "eleventh"};
// The order is that of the three columns in the stream, and transferNewLayout relies on it when it
// takes values[0] as fret, [1] as start and [2] as end.
constexpr std::array<const char*, 3> barreKeys = {"fret", "start", "end"};

// Number of the root or bass: the "value" of a PitchClass object, the number itself, 0 for null.
int pitchNumber(const Json& value)
{
    if (value.is_object())
        return integerOf(value.at("value"));
    return integerOf(value);
}

// The frets of the strings: written from "strings" (or -1 past its end), stored only below stringCount.
void transferFrets(CodecStream& stream, Json& chord, int slotCount, int stringCount)
{
    Json& strings = chord.at("strings");
    for (int i = 0; i < slotCount; ++i) {
        int value = -1;
        if (stream.writing && i < int(elementCount(strings)))
            value = integerOf(strings.at(std::size_t(i)));
        // Slots beyond the track's strings are still read, then dropped, so that the next field
        // starts at the right place.
        value = transferInteger(stream, value, 4, true);
        if (!stream.writing && i < stringCount)
            strings[std::size_t(i)] = value;
    }
}

// Handles the new layout of all versions. Version 3 stores the small numbers as signed 4-byte
// integers where later ones use an unsigned byte; it also has fewer fret and barre slots and no
// fingerings. Each step must stay in stream order.
void transferNewLayout(CodecStream& stream, Json& chord, int stringCount)
{
    const bool gp3 = stream.major == 3;
    const int smallWidth = gp3 ? 4 : 1;
    const bool smallSigned = gp3;

    transferBoolField(stream, chord, "sharp");
    transferReserved(stream, 3);
    // "sharp" has to be transferred first, since the root and bass are built with the spelling it
    // gives.
    const std::string intonation = chord.at("sharp").get<bool>() ? "sharp" : "flat";

    const int root = transferInteger(stream, stream.writing ? pitchNumber(chord.at("root")) : 0, smallWidth, smallSigned);
    const int type = transferInteger(stream, stream.writing ? integerOf(chord.at("type")) : 0, smallWidth, smallSigned);
    const int extension =
        transferInteger(stream, stream.writing ? integerOf(chord.at("extension")) : 0, smallWidth, smallSigned);
    // Bass and tonality are 4 bytes wide and signed in each version, unlike the fields around
    // them.
    const int bass = transferInteger(stream, stream.writing ? pitchNumber(chord.at("bass")) : 0, 4, true);
    const int tonality = transferInteger(stream, stream.writing ? integerOf(chord.at("tonality")) : 0, 4, true);
    if (!stream.writing) {
        // The stream holds a plain pitch number; 100 asks makePitchClass to split it into a
        // natural note and an accidental.
        chord["root"] = makePitchClass(root, 100, intonation);
        chord["type"] = editing::makeEnum("ChordType", type);
        chord["extension"] = editing::makeEnum("ChordExtension", extension);
        chord["bass"] = makePitchClass(bass, 100, intonation);
        chord["tonality"] = editing::makeEnum("ChordAlteration", tonality);
    }
    transferBoolField(stream, chord, "add");
    transferStringField(stream, chord, "name", StringForm::Padded, 22);
    for (const char* key : alterationKeys) {
        const int value = transferInteger(stream, stream.writing ? integerOf(chord.at(key)) : 0, smallWidth, smallSigned);
        if (!stream.writing)
            chord[key] = editing::makeEnum("ChordAlteration", value);
    }
    transferIntegerField(stream, chord, "firstFret", 4, true);
    transferFrets(stream, chord, gp3 ? 6 : 7, stringCount);

    const int slotCount = gp3 ? 2 : 5;
    Json& barres = chord.at("barres");
    const int count = transferInteger(stream, stream.writing ? int(elementCount(barres)) : 0, smallWidth, smallSigned);
    // Checked before the slots are used: a larger count would run past the slots read, and past
    // the five columns of the array below.
    if (count < 0 || count > slotCount)
        throw std::runtime_error("Invalid chord barre count");
    std::array<std::array<int, 5>, 3> values{};
    // Barres are stored by field, not by barre: all frets, then all starts, then all ends, with
    // zeros in unused slots. One barre in version 5 therefore has four zeros after its fret. The
    // values are collected here and joined into barres once all columns are read.
    for (std::size_t field = 0; field < barreKeys.size(); ++field) {
        for (int slot = 0; slot < slotCount; ++slot) {
            int value = 0;
            if (stream.writing && slot < count) {
                const Json& member = barres.at(std::size_t(slot)).at(barreKeys[field]);
                // integerOf would take null as 0; get<int>() throws instead, so a barre with a
                // missing number is refused.
                value = member.is_number() || member.is_boolean() ? integerOf(member) : member.get<int>();
            }
            values[field][std::size_t(slot)] = transferInteger(stream, value, smallWidth, smallSigned);
        }
    }
    if (!stream.writing) {
        barres = Json::array();
        for (int i = 0; i < count; ++i) {
            barres.push_back(Json{{"$type", "Barre"},
                                  {"fret", values[0][std::size_t(i)]},
                                  {"start", values[1][std::size_t(i)]},
                                  {"end", values[2][std::size_t(i)]}});
        }
    }

    Json& omissions = chord.at("omissions");
    Json readOmissions = Json::array();
    for (int i = 0; i < 7; ++i) {
        // An entry the chord does not have is written as true. Seven are transferred regardless of
        // the track's string count.
        int value = 1;
        if (stream.writing && i < int(elementCount(omissions)))
            value = omissions.at(std::size_t(i)).get<bool>() ? 1 : 0;
        value = transferInteger(stream, value, 1, false);
        readOmissions.push_back(value != 0);
    }
    if (!stream.writing)
        omissions = std::move(readOmissions);
    transferReserved(stream, 1);

    if (!gp3) {
        Json& fingerings = chord.at("fingerings");
        Json readFingerings = Json::array();
        for (int i = 0; i < 7; ++i) {
            // -2 stands in for strings without a stored fingering, which is why the byte has to be
            // signed.
            int value = -2;
            if (stream.writing && i < int(elementCount(fingerings)))
                value = integerOf(fingerings.at(std::size_t(i)));
            value = transferInteger(stream, value, 1, true);
            readFingerings.push_back(editing::makeEnum("Fingering", value));
        }
        if (!stream.writing)
            fingerings = std::move(readFingerings);
        transferBoolField(stream, chord, "show");
    }
}

}

// Builds a pitch class either from a note and its accidental or, when accidental is 100, from a
// single pitch number. An empty intonation is derived from the accidental: flat for -1, otherwise
// sharp.
Json makePitchClass(int just, int accidental, const std::string& intonation)
{
    static constexpr std::array<int, 12> accidentalOf = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    if (accidental == 100) {
        // The double remainder brings negative numbers into 0 to 11 too, so -1 becomes 11. Number
        // 6 has accidental 1 in the table and is split into just 5 plus 1; number 7 stays 7 with
        // accidental 0.
        const int n = ((just % 12) + 12) % 12;
        accidental = accidentalOf[std::size_t(n)];
        just = n - accidental;
    }
    just = ((just % 12) + 12) % 12;
    Json pitch = codecTemplate("PitchClass");
    pitch["just"] = just;
    pitch["accidental"] = accidental;
    pitch["value"] = just + accidental;
    pitch["intonation"] = !intonation.empty() ? intonation : (accidental == -1 ? "flat" : "sharp");
    return pitch;
}

// Returns a new-layout chord with each field filled, leaving the given one untouched. An
// old-layout chord contributes just its name, first fret and frets; the rest takes fixed defaults.
// Values that do not fit their place in the stream throw here, before transferChord has written
// anything of the chord.
Json versionFiveChord(const Json& chord, int stringCount)
{
    // For fields stored as one unsigned byte in version 5. Bass and tonality have 4 bytes and so
    // skip this check.
    const auto byteOf = [](const Json& value) {
        const int number = integerOf(value);
        if (number < 0 || number > 255)
            throw std::runtime_error("GP5 integer is outside the format range");
        return number;
    };
    const auto boolOf = [](const Json& value) { return !value.is_null() && value.get<bool>(); };
    const bool oldLayout = !isTrue(chord.at("newFormat"));

    Json result = codecTemplate("Chord");
    result["newFormat"] = true;
    result["length"] = stringCount;
    const bool sharp = oldLayout || boolOf(chord.at("sharp"));
    const std::string intonation = sharp ? "sharp" : "flat";
    result["sharp"] = sharp;
    result["name"] = chord.at("name").get<std::string>();
    result["firstFret"] = integerOf(chord.at("firstFret"));
    result["add"] = !oldLayout && boolOf(chord.at("add"));
    // A null "show" counts as shown, as does an old-layout chord, which has no such setting in the
    // stream.
    result["show"] = oldLayout || chord.at("show").is_null() || boolOf(chord.at("show"));

    const auto part = [&](const char* key) -> const Json& {
        // Static because the lambda returns a reference; a local null would be gone before the
        // caller looked at it.
        static const Json none;
        return oldLayout ? none : chord.at(key);
    };
    // The range is checked on the number as given, since makePitchClass would fold 300 into 0 to
    // 11 and hide it.
    result["root"] = makePitchClass(byteOf(pitchNumber(part("root"))), 100, intonation);
    result["bass"] = makePitchClass(pitchNumber(part("bass")), 100, intonation);
    result["type"] = editing::makeEnum("ChordType", byteOf(part("type")));
    result["extension"] = editing::makeEnum("ChordExtension", byteOf(part("extension")));
    result["tonality"] = editing::makeEnum("ChordAlteration", integerOf(part("tonality")));
    for (const char* key : alterationKeys)
        result[key] = editing::makeEnum("ChordAlteration", byteOf(part(key)));

    const Json& strings = chord.at("strings");
    Json frets = Json::array();
    // The layout has seven fret slots, so an eighth string gets -1 even if the chord has a fret
    // for it.
    for (int i = 0; i < stringCount; ++i)
        frets.push_back(i < 7 && i < int(elementCount(strings)) ? integerOf(strings.at(std::size_t(i))) : -1);
    result["strings"] = std::move(frets);

    const Json& barres = part("barres");
    if (elementCount(barres) > 5)
        throw std::runtime_error("Invalid chord barre count");
    Json storedBarres = Json::array();
    for (std::int64_t i = 0; i < elementCount(barres); ++i) {
        Json barre = {{"$type", "Barre"}};
        for (const char* key : barreKeys) {
            const Json& member = barres.at(std::size_t(i)).at(key);
            barre[key] = byteOf(member.is_number() || member.is_boolean() ? Json(integerOf(member)) : Json(member.get<int>()));
        }
        storedBarres.push_back(std::move(barre));
    }
    result["barres"] = std::move(storedBarres);

    const Json& omissions = part("omissions");
    const Json& fingerings = part("fingerings");
    Json storedOmissions = Json::array();
    Json storedFingerings = Json::array();
    for (int i = 0; i < 7; ++i) {
        // The defaults match those in transferNewLayout: true for an omission, -2 for a fingering.
        storedOmissions.push_back(i < int(elementCount(omissions)) ? omissions.at(std::size_t(i)).get<bool>() : true);
        int finger = i < int(elementCount(fingerings)) ? integerOf(fingerings.at(std::size_t(i))) : -2;
        if (finger < -128 || finger > 127)
            throw std::runtime_error("GP5 integer is outside the format range");
        storedFingerings.push_back(editing::makeEnum("Fingering", finger));
    }
    result["omissions"] = std::move(storedOmissions);
    result["fingerings"] = std::move(storedFingerings);
    return result;
}

// Replaces the chord in both directions: when writing with its version 5 form, when reading with a
// fresh template, so nothing of an earlier value remains.
void transferChord(CodecStream& stream, Json& chord, int stringCount)
{
    if (stream.writing) {
        chord = versionFiveChord(chord, stringCount);
        // versionFiveChord has set this to true, so the flag written always announces the layout
        // that follows.
        transferBoolField(stream, chord, "newFormat");
        transferNewLayout(stream, chord, stringCount);
        return;
    }
    chord = codecTemplate("Chord");
    // The list gets its full length first because transferFrets sets entries by index. With more
    // strings than the layout has slots, the remaining ones keep -1.
    chord["strings"] = Json::array();
    for (int i = 0; i < stringCount; ++i)
        chord["strings"].push_back(-1);
    chord["length"] = stringCount;
    transferBoolField(stream, chord, "newFormat");
    if (chord.at("newFormat").get<bool>()) {
        transferNewLayout(stream, chord, stringCount);
        return;
    }
    transferStringField(stream, chord, "name", StringForm::DoublePrefixed);
    transferIntegerField(stream, chord, "firstFret", 4, true);
    // In the old layout a first fret of 0 means that no frets follow; reading them would swallow
    // the next part of the beat. The strings then stay at -1.
    if (chord.at("firstFret").get<int>() != 0)
        transferFrets(stream, chord, 6, stringCount);
}

}
