#pragma once
// What a General MIDI receiver makes of the channel messages it is sent: each channel's program, volume, pan and
// pitch-bend range. A data entry sets the registered parameter selected when it arrives, and only parameter 0 (the
// pitch-bend range) is kept; Reset All Controllers leaves no parameter selected, as receivers do. Tests read what
// the player sent through it, so that a range sent before its parameter was selected is lost here as it is on a
// synthesizer.
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace tesk::testing {

struct ChannelSound {
    int program = 0;
    int volume = 100;
    int pan = 64;
    int bendRange = 2;
    bool operator==(const ChannelSound&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ChannelSound& sound)
{
    return out << "program " << sound.program << ", volume " << sound.volume << ", pan " << sound.pan
               << ", bend range " << sound.bendRange;
}

class MidiReceiver {
public:
    // A packed message: status in bits 0-7, data in bits 8-15 and 16-23, the port slot in bits 24-25.
    void receive(std::uint32_t message)
    {
        const int status = int(message & 0xFF);
        const int data1 = int((message >> 8) & 0x7F);
        const int data2 = int((message >> 16) & 0x7F);
        const std::size_t index = std::size_t((message >> 24) & 0x3) * 16 + std::size_t(status & 0x0F);
        Channel& channel = channels[index];
        if ((status & 0xF0) == 0xC0) {
            channel.sound.program = data1;
            return;
        }
        if ((status & 0xF0) != 0xB0)
            return;
        switch (data1) {
        case 7: channel.sound.volume = data2; break;
        case 10: channel.sound.pan = data2; break;
        case 101: channel.parameterMsb = data2; break;
        case 100: channel.parameterLsb = data2; break;
        case 121: channel.parameterMsb = channel.parameterLsb = 127; break;
        case 6:
            if (channel.parameterMsb == 0 && channel.parameterLsb == 0)
                channel.sound.bendRange = data2;
            break;
        default: break;
        }
    }

    void receive(const std::vector<std::uint32_t>& messages)
    {
        for (const std::uint32_t message : messages)
            receive(message);
    }

    const ChannelSound& sound(int channel, int slot = 0) const { return channels[std::size_t(slot * 16 + channel)].sound; }

private:
    struct Channel {
        ChannelSound sound;
        int parameterMsb = 127;
        int parameterLsb = 127;
    };
    std::array<Channel, 64> channels{};
};

}
