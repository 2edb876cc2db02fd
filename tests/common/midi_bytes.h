#pragma once
// Standard MIDI File bytes built by hand, event by event, for the reader's tests, its benchmark and its fuzz
// seeds: every byte is the one written here, so a test states exactly what the file holds.
#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tesk::testing {

inline QByteArray midiVarLen(std::uint32_t value)
{
    QByteArray bytes(1, char(value & 0x7F));
    for (value >>= 7; value != 0; value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

inline QByteArray bigEndianBytes(std::uint32_t value, int count)
{
    QByteArray bytes;
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// One MTrk chunk, its events each with its delta time.
class MidiChunk {
public:
    MidiChunk& raw(std::uint32_t delta, std::initializer_list<int> bytes)
    {
        body_ += midiVarLen(delta);
        for (int byte : bytes)
            body_.append(char(byte));
        return *this;
    }
    // Bytes appended as they are, without a delta time (a running-status data pair, a broken tail).
    MidiChunk& bytes(const QByteArray& bytes)
    {
        body_ += bytes;
        return *this;
    }
    MidiChunk& on(std::uint32_t delta, int channel, int key, int velocity = 100)
    {
        return raw(delta, {0x90 | channel, key, velocity});
    }
    MidiChunk& off(std::uint32_t delta, int channel, int key) { return raw(delta, {0x80 | channel, key, 0}); }
    MidiChunk& program(std::uint32_t delta, int channel, int program) { return raw(delta, {0xC0 | channel, program}); }
    MidiChunk& controller(std::uint32_t delta, int channel, int number, int value)
    {
        return raw(delta, {0xB0 | channel, number, value});
    }
    MidiChunk& meta(std::uint32_t delta, int type, const QByteArray& data)
    {
        body_ += midiVarLen(delta);
        body_.append(char(0xFF));
        body_.append(char(type));
        body_ += midiVarLen(std::uint32_t(data.size()));
        body_ += data;
        return *this;
    }
    MidiChunk& name(std::uint32_t delta, const QByteArray& text) { return meta(delta, 0x03, text); }
    MidiChunk& tempo(std::uint32_t delta, std::uint32_t microseconds)
    {
        return meta(delta, 0x51, bigEndianBytes(microseconds, 3));
    }
    MidiChunk& timeSignature(std::uint32_t delta, int numerator, int exponent)
    {
        QByteArray data;
        data.append(char(numerator)).append(char(exponent)).append(char(24)).append(char(8));
        return meta(delta, 0x58, data);
    }
    MidiChunk& end(std::uint32_t delta = 0) { return meta(delta, 0x2F, {}); }

    const QByteArray& body() const { return body_; }
    QByteArray chunk() const { return QByteArrayLiteral("MTrk") + bigEndianBytes(std::uint32_t(body_.size()), 4) + body_; }

private:
    QByteArray body_;
};

inline QByteArray midiHeader(int format, int trackCount, int division)
{
    return QByteArrayLiteral("MThd") + bigEndianBytes(6, 4) + bigEndianBytes(std::uint32_t(format), 2) +
           bigEndianBytes(std::uint32_t(trackCount), 2) + bigEndianBytes(std::uint32_t(division), 2);
}

inline QByteArray midiFileBytes(int format, int division, const std::vector<MidiChunk>& chunks)
{
    QByteArray bytes = midiHeader(format, int(chunks.size()), division);
    for (const MidiChunk& chunk : chunks)
        bytes += chunk.chunk();
    return bytes;
}

}
