#pragma once
// Keys the player files messages under. A packed message carries the status in bits 0-7, data 1 in bits 8-15,
// data 2 in bits 16-23 and the port slot in bits 24-25.
#include <cstdint>

namespace tesk::midi {

inline constexpr int statusOf(std::uint32_t message) { return int(message & 0xFF); }
inline constexpr int data1Of(std::uint32_t message) { return int((message >> 8) & 0xFF); }
inline constexpr int data2Of(std::uint32_t message) { return int((message >> 16) & 0xFF); }
inline constexpr int slotOf(std::uint32_t message) { return int((message >> 24) & 0x3); }

inline constexpr bool isNoteOn(std::uint32_t message)
{
    return (message & 0xF0) == 0x90 && data2Of(message) > 0;
}

inline constexpr bool isNoteOff(std::uint32_t message)
{
    return (message & 0xF0) == 0x80 || ((message & 0xF0) == 0x90 && data2Of(message) == 0);
}

inline constexpr bool isControlChange(std::uint32_t message) { return (message & 0xF0) == 0xB0; }

// Slot, channel and note: a note-off and its note-on share it.
inline constexpr std::uint32_t noteKey(std::uint32_t message)
{
    return (message & 0xFF007F0Fu) | 0x90u;
}

// The note-off (0x8n, velocity 0) of a note-on or of a note key.
inline constexpr std::uint32_t noteOffOf(std::uint32_t message)
{
    return (message & 0xFF007F0Fu) | 0x80u;
}

// The key of a live controller override: the message without its value.
inline constexpr std::uint32_t overrideKey(std::uint32_t message)
{
    return message & ~0x00FF0000u;
}

// The state key under which the last message of its kind is remembered, ordered by slot, then controller (or
// note; 0 for program change and pitch bend), then status byte.
inline constexpr std::uint32_t stateKey(int slot, int controller, int status)
{
    return (std::uint32_t(slot & 0x3) << 16) | (std::uint32_t(controller & 0xFF) << 8) | std::uint32_t(status & 0xFF);
}

inline constexpr int stateKeySlot(std::uint32_t key) { return int((key >> 16) & 0x3); }
inline constexpr int stateKeyController(std::uint32_t key) { return int((key >> 8) & 0xFF); }
inline constexpr int stateKeyStatus(std::uint32_t key) { return int(key & 0xFF); }

}
