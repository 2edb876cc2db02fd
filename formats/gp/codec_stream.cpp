// Primitive transfers of the Rivare Pro 3-5 codec: little-endian integers, counts, reserved bytes,
// strings in their three layouts, single JSON fields and the RSE equalizer.
#include "formats/gp/codec_stream.h"

#include "formats/gp/windows1252.h"
#include "model/defaults.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tesk::gp {
namespace {

constexpr std::int64_t maxStringLength = 1048576;
constexpr unsigned maxReservedLength = 134217728;

[[noreturn]] void outsideFormatRange()
{
    throw std::runtime_error("GP5 integer is outside the format range");
}

[[noreturn]] void truncatedAt(std::int64_t position)
{
    throw std::runtime_error("Truncated Rivare Pro file at byte " + std::to_string(position));
}

// Does no bounds check: callers compare remaining() with the length they need before they
// dereference the pointer.
const unsigned char* readPointer(const CodecStream& stream)
{
    return reinterpret_cast<const unsigned char*>(stream.bytes.constData()) + stream.position;
}

}

// Lets a caller reject a short file before a loop of small reads; it does nothing when writing.
void requireRemaining(const CodecStream& stream, std::int64_t needed)
{
    if (!stream.writing && stream.remaining() < needed)
        truncatedAt(stream.position);
}

// When writing, `value` is range-checked, appended and returned; when reading, `value` is ignored
// and the decoded number is returned. Callers can therefore assign the result back in both
// directions and run the same code after it.
int transferInteger(CodecStream& stream, int value, int width, bool isSigned)
{
    if (width != 1 && width != 2 && width != 4)
        throw std::runtime_error("Invalid integer width");
    const int bits = 8 * width;
    if (stream.writing) {
        const std::int64_t v = value;
        // The limits are computed in 64 bits because shifts by 31 and 32 do not fit an int. For
        // one signed byte they are -128 and 127.
        const std::int64_t low = isSigned ? -(std::int64_t(1) << (bits - 1)) : 0;
        const std::int64_t high = isSigned ? (std::int64_t(1) << (bits - 1)) - 1 : (std::int64_t(1) << bits) - 1;
        if (v < low || v > high)
            outsideFormatRange();
        // The conversion gives the two's complement pattern, so -2 in one byte becomes 0xFE; the
        // low byte goes first.
        const auto u = std::uint32_t(value);
        for (int i = 0; i < width; ++i)
            stream.bytes.append(char((u >> (8 * i)) & 0xFF));
        return value;
    }
    // Checked before the position moves, so the error names the start of the integer that was cut
    // off.
    if (stream.remaining() < width)
        truncatedAt(stream.position);
    const unsigned char* p = readPointer(stream);
    std::uint32_t u = 0;
    for (int i = 0; i < width; ++i)
        u |= std::uint32_t(p[i]) << (8 * i);
    stream.position += width;
    // The narrow casts extend the sign: byte 0xFF reads as -1 when signed and as 255 when
    // unsigned.
    if (width == 1)
        return isSigned ? int(std::int8_t(std::uint8_t(u))) : int(u);
    if (width == 2)
        return isSigned ? int(std::int16_t(std::uint16_t(u))) : int(u);
    return int(std::int32_t(u));
}

// The limit holds in both directions, so a list that is too long to be read cannot be written
// either.
int transferCount(CodecStream& stream, int value, int limit)
{
    const int count = transferInteger(stream, value, 4, true);
    if (count < 0 || count > limit)
        throw std::runtime_error("Rivare Pro count exceeds limit");
    return count;
}

// Writing fills the gap with zero bytes; reading skips it without looking at the content.
void transferReserved(CodecStream& stream, unsigned count)
{
    if (count > maxReservedLength)
        throw std::runtime_error("Invalid reserved length");
    if (stream.writing) {
        stream.bytes.append(qsizetype(count), '\0');
        return;
    }
    if (std::int64_t(count) > stream.remaining())
        throw std::runtime_error("Truncated reserved data");
    stream.position += count;
}

// For "abc", DoublePrefixed stores the integer 4, the byte 3 and the text; IntPrefixed stores the
// integer 3 and the text; Padded stores the byte 3, the text and zeros up to fieldWidth.
std::string transferString(CodecStream& stream, const std::string& text, StringForm form, int fieldWidth)
{
    if (stream.writing) {
        const std::string encoded = encodeScoreText(text);
        // Lengths and limits count encoded bytes, which may differ from the length of `text`.
        const std::int64_t n = std::int64_t(encoded.size());
        if (n > maxStringLength)
            throw std::runtime_error("Score string exceeds limit");
        // Such text is refused rather than cut, because a one-byte length ends at 255 and a padded
        // field has a fixed size.
        if ((form == StringForm::Padded && n > fieldWidth) || (form == StringForm::DoublePrefixed && n > 255))
            throw std::runtime_error("GP5 string would be truncated");
        switch (form) {
        case StringForm::DoublePrefixed:
            transferInteger(stream, int(n + 1), 4, true);
            transferInteger(stream, int(n), 1, false);
            break;
        case StringForm::Padded:
            transferInteger(stream, int(n), 1, false);
            break;
        case StringForm::IntPrefixed:
            transferInteger(stream, int(n), 4, true);
            break;
        }
        stream.bytes.append(encoded.data(), qsizetype(n));
        if (form == StringForm::Padded)
            stream.bytes.append(qsizetype(fieldWidth - n), '\0');
        return text;
    }

    std::int64_t fieldLength = 0;
    std::int64_t textLength = 0;
    switch (form) {
    case StringForm::DoublePrefixed:
        // The prefix also counts the length byte that follows it, hence the subtraction, done in
        // 64 bits so that the smallest int does not overflow.
        fieldLength = std::int64_t(transferInteger(stream, 0, 4, true)) - 1;
        break;
    case StringForm::Padded:
        textLength = transferInteger(stream, 0, 1, false);
        fieldLength = fieldWidth;
        break;
    case StringForm::IntPrefixed:
        fieldLength = transferInteger(stream, 0, 4, true);
        textLength = fieldLength;
        break;
    }
    // The unsigned cast makes negative lengths huge, so one comparison rejects both: a double
    // prefix of 0 gives -1, which becomes 4294967295.
    if (std::uint32_t(fieldLength) > maxStringLength)
        throw std::runtime_error("Invalid score string length");
    if (form == StringForm::DoublePrefixed)
        textLength = transferInteger(stream, 0, 1, false);
    // The text may be shorter than its field. A double prefix of 6 with a length byte of 3 leaves
    // a field of 5 bytes, of which 3 are decoded and 2 skipped.
    if (textLength > fieldLength)
        throw std::runtime_error("Invalid packed string length");
    if (fieldLength > stream.remaining())
        throw std::runtime_error("Truncated score string");
    const auto* p = reinterpret_cast<const char*>(readPointer(stream));
    std::string result = decodeScoreText(std::string_view(p, std::size_t(textLength)));
    // Advances by the field, not the text, so that padding is skipped too.
    stream.position += fieldLength;
    return result;
}

// Accepts the forms a model number can take: null counts as 0, an object is followed through its
// "value", a boolean gives 0 or 1, and a fraction is cut towards zero, 2.9 to 2. Strings and
// arrays reach get<int>, which throws the JSON library's type error.
int integerOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return 0;
    case Json::value_t::object:
        return integerOf(value.at("value"));
    case Json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            outsideFormatRange();
        return int(v);
    }
    case Json::value_t::number_unsigned: {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<int>::max()))
            outsideFormatRange();
        return int(v);
    }
    case Json::value_t::number_float: {
        const double v = std::trunc(value.get<double>());
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // before the cast.
        if (!(v >= double(std::numeric_limits<int>::min()) && v <= double(std::numeric_limits<int>::max())))
            outsideFormatRange();
        return int(v);
    }
    default:
        return value.get<int>();
    }
}

// Null, numbers and strings count as false instead of raising an error.
bool isTrue(const Json& value)
{
    return value.is_boolean() && value.get<bool>();
}

// Whole numbers use the bit width, which is exact: 48 needs 6 bits and gives 5. Fractions below 1
// are cut towards zero, so 0.3 gives -1. Zero, negative and non-numeric input throws `failure`.
int truncLog2(const Json& value, const char* failure)
{
    const Json& number = value.is_object() ? value.at("value") : value;
    // Must precede the next test, because is_number_integer is also true for unsigned numbers.
    if (number.is_number_unsigned()) {
        const auto u = number.get<std::uint64_t>();
        if (u < 1)
            throw std::runtime_error(failure);
        return int(std::bit_width(u)) - 1;
    }
    if (number.is_number_integer()) {
        const auto v = number.get<std::int64_t>();
        if (v < 1)
            throw std::runtime_error(failure);
        return int(std::bit_width(std::uint64_t(v))) - 1;
    }
    if (!number.is_number_float())
        throw std::runtime_error(failure);
    const double v = number.get<double>();
    if (!(v > 0.0) || !std::isfinite(v))
        throw std::runtime_error(failure);
    return int(std::trunc(std::log2(v)));
}

int checkedInt(std::int64_t value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        outsideFormatRange();
    return int(value);
}

int scaledInteger(const Json& value, int factor)
{
    if (value.is_number_float()) {
        // A fraction is scaled before it is cut: 2.5 times 5 gives 12, whereas integerOf first
        // would give 10.
        const double v = std::trunc(value.get<double>() * double(factor));
        if (!(v >= double(std::numeric_limits<int>::min()) && v <= double(std::numeric_limits<int>::max())))
            outsideFormatRange();
        return int(v);
    }
    const std::int64_t v = std::int64_t(integerOf(value)) * factor;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        outsideFormatRange();
    return int(v);
}

// A scalar counts as one element.
std::int64_t elementCount(const Json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_array() || value.is_object())
        return std::int64_t(value.size());
    return 1;
}

void transferStringField(CodecStream& stream, Json& object, std::string_view key, StringForm form, int fieldWidth)
{
    Json& field = object.at(std::string(key));
    // The reference requires the field to hold a string already, even when reading, so the object
    // must come from a template or be filled beforehand.
    const std::string& text = field.get_ref<const std::string&>();
    if (stream.writing) {
        transferString(stream, text, form, fieldWidth);
        return;
    }
    field = transferString(stream, text, form, fieldWidth);
}

void transferIntegerField(CodecStream& stream, Json& object, std::string_view key, int width, bool isSigned)
{
    Json& field = object.at(std::string(key));
    const int value = stream.writing ? integerOf(field) : 0;
    field = transferInteger(stream, value, width, isSigned);
}

void transferEnumByte(CodecStream& stream, Json& object, std::string_view key, bool isSigned)
{
    // Writing demands the key, while reading may create it.
    Json& field = stream.writing ? object.at(std::string(key)) : object[std::string(key)];
    const int value = stream.writing ? integerOf(field) : 0;
    const int result = transferInteger(stream, value, 1, isSigned);
    // An existing object keeps its other members and gets a new value; a plain number or null
    // becomes an object with just "value".
    if (!field.is_object())
        field = Json::object();
    field["value"] = result;
}

void transferBoolField(CodecStream& stream, Json& object, std::string_view key)
{
    Json& field = object.at(std::string(key));
    int value = 0;
    // Null is written as 0. When reading, any nonzero byte counts as true.
    if (stream.writing && !field.is_null())
        value = field.get<bool>() ? 1 : 0;
    field = transferInteger(stream, value, 1, false) != 0;
}

double transferDouble(CodecStream& stream, double value)
{
    // The eight bytes go low byte first. NaN and infinity are refused in both directions.
    if (stream.writing) {
        if (!std::isfinite(value))
            throw std::runtime_error("Invalid floating point value");
        const auto u = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i)
            stream.bytes.append(char((u >> (8 * i)) & 0xFF));
        return value;
    }
    if (stream.remaining() < 8)
        truncatedAt(stream.position);
    const unsigned char* p = readPointer(stream);
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= std::uint64_t(p[i]) << (8 * i);
    stream.position += 8;
    const double result = std::bit_cast<double>(u);
    if (!std::isfinite(result))
        throw std::runtime_error("Invalid floating point value");
    return result;
}

namespace {

// One knob or the gain: a signed byte holding ten times the negated value.
void transferKnob(CodecStream& stream, Json& knob)
{
    int byte = 0;
    if (stream.writing) {
        // Rounding absorbs binary fractions such as that of 0.3. A knob of 1.5 is stored as -15,
        // and the byte limits the range to -12.7 through 12.8.
        const double scaled = std::round(-10.0 * knob.get<double>());
        if (!(scaled >= -128.0 && scaled <= 127.0))
            outsideFormatRange();
        byte = int(scaled);
    }
    byte = transferInteger(stream, byte, 1, true);
    // No negative zero in the model: a zero byte reads as 0.0.
    knob = byte == 0 ? 0.0 : -double(byte) / 10.0;
}

}

// The gain follows the knobs directly. The array must already hold knobCount entries, since at()
// throws for a missing one.
void transferEqualizer(CodecStream& stream, Json& equalizer, int knobCount)
{
    Json& knobs = equalizer.at("knobs");
    for (int i = 0; i < knobCount; ++i)
        transferKnob(stream, knobs.at(std::size_t(i)));
    transferKnob(stream, equalizer.at("gain"));
}

const Json& codecDefaults()
{
    // Parsed once, on first use. The object lives until the program ends, so callers may keep
    // references into it.
    static const Json parsed = json::everlasting(Json::parse(modelDefaults, nullptr, true, false));
    return parsed;
}

Json codecTemplate(std::string_view kind)
{
    // Returns a copy that the caller may change without touching the shared defaults; an unknown
    // kind throws.
    return codecDefaults().at(std::string(kind));
}

Json copyWithout(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return object;
    // Building a new object avoids copying the value that is left out. The source is walked in key
    // order, so inserting with a hint at the end needs no search.
    Json copy = Json::object();
    auto& members = copy.get_ref<Json::object_t&>();
    for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) {
        if (name != key)
            members.emplace_hint(members.end(), name, value);
    }
    return copy;
}

}
