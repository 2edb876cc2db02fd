#include "playback/controller_changes.h"

#include "playback/midi_message.h"

#include <array>

namespace tesk {

namespace {

constexpr int unknown = -1;
constexpr int programKey = 128;
constexpr int bendKey = 129;
constexpr int keysPerChannel = 130;

// Controllers whose repetition is meaningful: data entry and increment, parameter numbers, channel mode.
bool alwaysSent(int controller)
{
    return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101) || controller >= 120;
}

}

void dropUnchangedControllers(std::vector<PlaybackEvent>& events)
{
    // Per port slot and channel: the value of each controller, the program and the pitch bend last kept.
    std::vector<std::array<int, keysPerChannel>> held(4 * 16);
    for (auto& channel : held)
        channel.fill(unknown);
    const auto kept = [&](const PlaybackEvent& event) {
        const std::uint32_t message = event.message;
        const int status = midiMessage::status(message);
        const int kind = status & 0xF0;
        if (kind != 0xB0 && kind != 0xC0 && kind != 0xE0)
            return true;
        std::array<int, keysPerChannel>& channel = held[std::size_t(midiMessage::portSlot(message) * 16 + (status & 0x0F))];
        if (kind == 0xB0) {
            const int controller = midiMessage::data1(message);
            if (controller == 121) {
                channel.fill(unknown);
                return true;
            }
            if (alwaysSent(controller)) {
                // A new bend range gives the same bend value another pitch.
                if (controller == 6 || controller == 38)
                    channel[bendKey] = unknown;
                return true;
            }
            const int value = midiMessage::data2(message);
            if (channel[std::size_t(controller)] == value)
                return false;
            channel[std::size_t(controller)] = value;
            if (controller == 0 || controller == 32)
                channel[programKey] = unknown; // the bank takes effect with the next program change
            return true;
        }
        const int key = kind == 0xC0 ? programKey : bendKey;
        const int value = kind == 0xC0 ? midiMessage::data1(message)
                                       : midiMessage::data1(message) | (midiMessage::data2(message) << 7);
        if (channel[std::size_t(key)] == value)
            return false;
        channel[std::size_t(key)] = value;
        return true;
    };
    // In playing order, each event judged once against the state the kept ones before it left.
    std::size_t next = 0;
    for (const PlaybackEvent& event : events)
        if (kept(event))
            events[next++] = event;
    events.resize(next);
}

}
