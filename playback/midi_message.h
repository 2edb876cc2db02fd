#pragma once
// Packing of MIDI short messages as playback events carry them: status in bits 0-7, data 1 in bits 8-15, data 2
// in bits 16-23, the port slot in bits 24-25.
#include "playback/playback_sequence.h"

#include <cstdint>

namespace tesk::midiMessage {

inline constexpr std::uint32_t pack(int status, int data1, int data2)
{
    return std::uint32_t(status & 0xFF) | (std::uint32_t(data1 & 0x7F) << 8) | (std::uint32_t(data2 & 0x7F) << 16);
}

inline constexpr int status(std::uint32_t message) { return int(message & 0xFF); }
inline constexpr int data1(std::uint32_t message) { return int((message >> 8) & 0xFF); }
inline constexpr int data2(std::uint32_t message) { return int((message >> 16) & 0xFF); }
inline constexpr int portSlot(std::uint32_t message) { return int((message >> 24) & 0x3); }

inline constexpr std::uint32_t withPortSlot(std::uint32_t message, int slot)
{
    return (message & 0xFFFFFFu) | (std::uint32_t(slot & 0x3) << 24);
}

// A pitch-bend value -8192..8191 as the 14-bit value sent: data 1 the low seven bits, data 2 the high seven.
inline constexpr std::uint32_t pitchBend(int channel, int value)
{
    const int sent = value + 8192;
    return pack(0xE0 | channel, sent & 0x7F, (sent >> 7) & 0x7F);
}

inline constexpr std::uint32_t controlChange(int channel, int controller, int value)
{
    return pack(0xB0 | channel, controller, value);
}

inline constexpr std::uint32_t programChange(int channel, int program) { return pack(0xC0 | channel, program, 0); }

inline void append(PlaybackSequence& sequence, std::int64_t tick, std::uint32_t message, int order, int track)
{
    sequence.events.push_back({tick, message, order, track});
}

}
