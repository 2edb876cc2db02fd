#pragma once
// Builds Rivare Pro 3-5 bytes by hand, field by field, from the layout tables of the format, so
// fixtures do not depend on the codec they test.
#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <string>

namespace tesk::gp::testing {

class ByteBuilder {
public:
    ByteBuilder& u8(int v) { bytes_.append(char(std::uint8_t(v))); return *this; }
    ByteBuilder& i8(int v) { return u8(v); }
    ByteBuilder& i16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    ByteBuilder& i32(std::int32_t v)
    {
        const auto u = std::uint32_t(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8((u >> 24) & 0xFF);
    }
    ByteBuilder& f64(double v)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        for (int i = 0; i < 8; ++i)
            u8(int((u >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteBuilder& zeros(int count) { bytes_.append(count, '\0'); return *this; }
    ByteBuilder& raw(const std::string& text) { bytes_.append(text.data(), qsizetype(text.size())); return *this; }
    // int32 length + 1, uint8 length, text (Windows-1252 bytes as given).
    ByteBuilder& doublePrefixed(const std::string& text) { return i32(int(text.size()) + 1).u8(int(text.size())).raw(text); }
    // uint8 length, then a field of exactly `width` bytes.
    ByteBuilder& padded(const std::string& text, int width)
    {
        u8(int(text.size())).raw(text);
        return zeros(width - int(text.size()));
    }
    ByteBuilder& intPrefixed(const std::string& text) { return i32(int(text.size())).raw(text); }
    ByteBuilder& append(const QByteArray& more) { bytes_.append(more); return *this; }

    QByteArray bytes() const { return bytes_; }
    int size() const { return int(bytes_.size()); }

private:
    QByteArray bytes_;
};

}
