#pragma once
// Turns a MIDI byte stream into packed channel messages (status in bits 0-7, data 1 in bits 8-15, data 2 in bits
// 16-23): running status is honoured, real-time bytes pass unseen, system exclusive and system common messages are
// skipped. The state lives between calls, so a message split across reads is joined.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tesk::midi::mac {

class MidiByteParser {
public:
    void feed(const std::uint8_t* bytes, std::size_t count, const std::function<void(std::uint32_t)>& deliver);

private:
    std::uint8_t runningStatus = 0;
    int collected = 0;
    int expected = 0;
    bool inSystemExclusive = false;
    std::uint8_t data[2]{};
};

}
