/*
 * Checks how a stream of raw MIDI bytes becomes packed messages, with the status in the low byte
 * and the data above it. A case is a list of reads fed in turn to one parser, so a half-finished
 * message or a running status carries over from one read to the next. What the callback collects
 * is compared with the expected list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "playback/mac/byte_parser.h"

namespace {

std::vector<std::uint32_t> parsedMessages(const std::vector<std::vector<std::uint8_t>>& reads)
{
    tesk::midi::mac::MidiByteParser parser;
    std::vector<std::uint32_t> messages;
    for (const auto& bytes : reads)
        parser.feed(bytes.data(), bytes.size(), [&](std::uint32_t message) { messages.push_back(message); });
    return messages;
}

TEST(MidiByteParser, ChannelMessagesComeOutPackedAsTheyArrive)
{
    // With 0xC5, 0x28, 0x29 the first data byte completes 0x28C5 and the second, under the same
    // status, 0x29C5.
    const struct {
        const char* name;
        std::vector<std::vector<std::uint8_t>> reads;
        std::vector<std::uint32_t> messages;
    } cases[] = {
        {"running status makes a second note-on", {{0x90, 0x3C, 0x64, 0x3E, 0x64}}, {0x643C90, 0x643E90}},
        {"a clock byte between data bytes is ignored", {{0x90, 0x3C, 0xF8, 0x64}}, {0x643C90}},
        {"system exclusive and the data after it give nothing", {{0xF0, 0x7E, 0x01, 0xF7, 0x3C}}, {}},
        {"a program change has one data byte", {{0xC5, 0x28, 0x29}}, {0x28C5, 0x29C5}},
        {"a message split across reads is joined", {{0xB2, 0x07}, {0x50}}, {0x5007B2}},
        {"data without a status is ignored", {{0x3C, 0x64}}, {}},
        {"a song position clears the running status", {{0x90, 0x3C, 0x64, 0xF2, 0x00, 0x10, 0x3C, 0x64}},
         {0x643C90}},
        {"a pitch bend keeps both data bytes", {{0xE1, 0x00, 0x40}}, {0x4000E1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsedMessages(c.reads), c.messages) << c.name;
}

}
