#pragma once
// The two-way byte stream of the Rivare Pro 3-5 codec and its primitive transfers: every transfer
// reads into the JSON it is handed or writes from it, as the stream's writing flag says, and returns
// the value it moved.
#include "model/json.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

namespace tesk::gp {

struct BeatMeasure;

struct CodecStream {
    bool writing = false;
    int major = 5;
    bool isV510 = true;
    QByteArray bytes;
    std::int64_t position = 0;
    std::int64_t beatCount = 0;
    std::int64_t noteCount = 0;
    // Last fret per voice and string (indexed by the string number 1..7 directly) of the track in hand.
    int tieFrets[2][8] = {};
    // Reading only: when set, the beats of each voice are counted into it instead of being kept.
    BeatMeasure* measure = nullptr;
    // Writing only: the measure header of the bar being written, whose key decides the swapped-accidentals flag
    // of a note that carries a written letter.
    const Json* barHeader = nullptr;

    // Bytes left after the read position.
    std::int64_t remaining() const { return std::int64_t(bytes.size()) - position; }
};

enum class StringForm {
    DoublePrefixed = 0, // int32 length + 1, uint8 length, text
    Padded = 1,         // uint8 length, then a field of exactly fieldWidth bytes
    IntPrefixed = 2,    // int32 length, text
};

int transferInteger(CodecStream& stream, int value, int width, bool isSigned);
int transferCount(CodecStream& stream, int value, int limit);
void transferReserved(CodecStream& stream, unsigned count);
std::string transferString(CodecStream& stream, const std::string& text, StringForm form, int fieldWidth = 0);

void transferStringField(CodecStream& stream, Json& object, std::string_view key, StringForm form, int fieldWidth = 0);
void transferIntegerField(CodecStream& stream, Json& object, std::string_view key, int width, bool isSigned);
void transferEnumByte(CodecStream& stream, Json& object, std::string_view key, bool isSigned);
void transferBoolField(CodecStream& stream, Json& object, std::string_view key);
void transferEqualizer(CodecStream& stream, Json& equalizer, int knobCount);

// The codec's own parsed copy of the embedded model defaults: one read-only template per kind.
const Json& codecDefaults();

// A fresh copy of the template of one kind ("Beat", "Note", ...).
Json codecTemplate(std::string_view kind);

// A copy of an object without one of its members. Writing normalises a scratch copy of the record in
// hand; its large lists (a song's tracks, a track's bars) are read from the source instead, so the
// document is never copied whole. Anything but an object is copied as it is.
Json copyWithout(const Json& object, std::string_view key);

// The integer a model field stands for: 0 for null, the "value" of an enumeration object, a number
// truncated toward zero, a boolean as 0 or 1. Numbers beyond 32 bits fail as outside the format range;
// any other type raises the JSON library's type error.
int integerOf(const Json& value);

// How many elements a model member holds: an array's length, an object's member count, 0 for null
// and 1 for anything else.
std::int64_t elementCount(const Json& value);

// Fails with "Truncated Rivare Pro file at byte <position>" unless at least `needed` bytes are left.
// Used to refuse a count that the rest of the file could never hold before looping over it.
void requireRemaining(const CodecStream& stream, std::int64_t needed);

// True only for the JSON boolean true: flags of the model count null and absent as false.
bool isTrue(const Json& value);

// trunc(log2(value)) of a positive model number (a duration value, say); a value that is not a
// positive finite number fails with `failure`.
int truncLog2(const Json& value, const char* failure);

// A 64-bit intermediate as an int; fails as outside the format range beyond 32 bits.
int checkedInt(std::int64_t value);

// A model number times `factor`, truncated toward zero; fails as outside the format range beyond 32 bits.
int scaledInteger(const Json& value, int factor);

// 8-byte IEEE double, little-endian; infinities and NaN are refused in both directions.
double transferDouble(CodecStream& stream, double value);

}
