/*
 * Walks the stream byte by byte as a small state machine and calls deliver once a channel message
 * has its last data byte.
 */
#include "playback/mac/byte_parser.h"

namespace tesk::midi::mac {

void MidiByteParser::feed(const std::uint8_t* bytes, std::size_t count,
                          const std::function<void(std::uint32_t)>& deliver)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        if (b >= 0xF8)
            continue;
        if (b >= 0x80 && b < 0xF0) {
            runningStatus = b;
            collected = 0;
            inSystemExclusive = false;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            expected = (b >= 0xC0 && b <= 0xDF) ? 1 : 2;
            continue;
        }
        if (b >= 0xF0) {
            runningStatus = 0;
            collected = 0;
            inSystemExclusive = b == 0xF0;
            continue;
        }
        if (inSystemExclusive || runningStatus == 0)
            continue;
        data[collected++] = b;
        if (collected == expected) {
            std::uint32_t message = runningStatus | (std::uint32_t(data[0]) << 8);
            if (expected == 2)
                message |= std::uint32_t(data[1]) << 16;
            // Only the data is forgotten, not the status, so 90 3C 64 40 64 delivers two note-ons.
            collected = 0;
            if (deliver)
                deliver(message);
        }
    }
}

}
