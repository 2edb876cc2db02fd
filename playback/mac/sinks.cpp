/*
 * Splits a packed message into bytes, so 0x7F3C90 gives 0x90, 0x3C, 0x7F and 3; higher bits are
 * dropped.
 */
#include "playback/mac/sinks.h"

namespace tesk::midi::mac {

int messageBytes(std::uint32_t message, std::uint8_t bytes[3])
{
    const std::uint8_t status = std::uint8_t(message & 0xFF);
    bytes[0] = status;
    bytes[1] = std::uint8_t((message >> 8) & 0x7F);
    bytes[2] = std::uint8_t((message >> 16) & 0x7F);
    return (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
}

}
