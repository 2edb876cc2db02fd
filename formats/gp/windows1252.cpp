// Windows-1252 conversion with our own table for 0x80..0x9F, where the code page differs from Latin-1.
#include "formats/gp/windows1252.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace tesk::gp {
namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes the code page leaves unassigned.
constexpr std::array<char32_t, 32> highControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

[[noreturn]] void invalidUtf8()
{
    throw std::runtime_error("Invalid UTF-8 score text");
}

// Strict UTF-8 decoding: no overlong forms, no surrogates, nothing above U+10FFFF. This accepts
// exactly the texts that survive a round trip through UTF-16 unchanged.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        invalidUtf8();
    }
    if (text.size() - i < std::size_t(length))
        invalidUtf8();
    for (int k = 1; k < length; ++k) {
        const std::uint8_t continuation = byte(i + k);
        if ((continuation & 0xC0) != 0x80)
            invalidUtf8();
        c = (c << 6) | (continuation & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        invalidUtf8();
    i += length;
    return c;
}

// The code-page byte of a character, or -1 when Windows-1252 has no byte for it.
int windows1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int k = 0; k < int(highControls.size()); ++k) {
        if (highControls[k] != 0 && highControls[k] == c)
            return 0x80 + k;
    }
    return -1;
}

// Whether the bytes are UTF-8 holding at least one multi-byte character and only characters the code page
// has; nothing is thrown for bytes that are not UTF-8.
bool isUtf8OfWindows1252Text(std::string_view bytes)
{
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t before = i;
        char32_t c = 0;
        try {
            c = nextCodePoint(bytes, i);
        } catch (const std::runtime_error&) {
            return false;
        }
        if (i - before > 1) {
            if (windows1252Byte(c) < 0)
                return false;
            multiByte = true;
        }
    }
    return multiByte;
}

}

std::string decodeScoreText(std::string_view bytes)
{
    if (isUtf8OfWindows1252Text(bytes))
        return std::string(bytes);
    return windows1252ToUtf8(bytes);
}

std::string encodeScoreText(std::string_view text)
{
    std::string encoded = utf8ToWindows1252(text);
    // Every character of the text is in the code page and one of them is not ASCII, so its UTF-8 bytes are
    // exactly what decodeScoreText reads as UTF-8.
    if (isUtf8OfWindows1252Text(encoded))
        return std::string(text);
    return encoded;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const std::uint8_t b = std::uint8_t(ch);
        if (b < 0x80) {
            out.push_back(ch);
            continue;
        }
        char32_t c = b;
        if (b <= 0x9F) {
            c = highControls[b - 0x80];
            if (c == 0)
                throw std::runtime_error("Invalid Windows-1252 text in score");
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Validate the whole text first, so malformed UTF-8 is reported as such even after a character
    // the code page lacks.
    for (std::size_t i = 0; i < text.size();)
        nextCodePoint(text, i);
    for (std::size_t i = 0; i < text.size();) {
        const int byte = windows1252Byte(nextCodePoint(text, i));
        if (byte < 0)
            throw std::runtime_error("GP5 text cannot represent this character (Windows-1252)");
        out.push_back(char(byte));
    }
    return out;
}

}
