#include "playback/controller_changes.h"

#include "playback/midi_message.h"

#include <array>

namespace tesk {

namespace {

constexpr int unknown = -1;
constexpr int programKey = 128;
constexpr int bendKey = 129;
constexpr int rangeKey = 130; // the pitch-bend range, data entry MSB and LSB of registered parameter 0
constexpr int keysPerChannel = 131;

// Controllers whose repetition is meaningful: data entry and increment, parameter numbers, channel mode.
bool alwaysSent(int controller)
{
    return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101) || controller >= 120;
}

// The pitch-bend range (MSB << 7 | LSB) set by the six messages from `at` when they are the whole setting of it on
// one channel, one after the other: parameter 0 selected, its data entry MSB and LSB, then no parameter selected again. -1
// for anything else.
int rangeSetting(const std::vector<PlaybackEvent>& events, std::size_t at)
{
    constexpr int shape[6][2] = {{101, 0}, {100, 0}, {6, -1}, {38, -1}, {101, 127}, {100, 127}};
    if (events.size() - at < 6)
        return -1;
    const std::uint32_t channel = events[at].message & 0x30000FFu; // status byte and port slot
    int range = 0;
    for (std::size_t k = 0; k < 6; ++k) {
        const PlaybackEvent& event = events[at + k];
        if ((event.message & 0x30000FFu) != channel || (channel & 0xF0) != 0xB0 ||
            midiMessage::data1(event.message) != shape[k][0])
            return -1;
        const int value = midiMessage::data2(event.message);
        if (shape[k][1] >= 0 && value != shape[k][1])
            return -1;
        if (shape[k][1] < 0)
            range = range << 7 | value;
    }
    return range;
}

}

void dropUnchangedControllers(std::vector<PlaybackEvent>& events, bool byTrack)
{
    // Per port slot and channel: the value of each controller, the program, the pitch bend and the bend range last
    // kept.
    std::vector<std::array<int, keysPerChannel>> held(4 * 16);
    for (auto& channel : held)
        channel.fill(unknown);
    // And the track whose controller that was. A bank select only picks the sound of the program change after it,
    // which no live value replaces.
    std::vector<std::array<std::int32_t, 128>> setters(4 * 16);
    const auto index = [](std::uint32_t message) {
        return std::size_t(midiMessage::portSlot(message) * 16 + (midiMessage::status(message) & 0x0F));
    };
    const auto channelOf = [&](std::uint32_t message) -> std::array<int, keysPerChannel>& { return held[index(message)]; };
    const auto kept = [&](const PlaybackEvent& event) {
        const std::uint32_t message = event.message;
        const int status = midiMessage::status(message);
        const int kind = status & 0xF0;
        if (kind != 0xB0 && kind != 0xC0 && kind != 0xE0)
            return true;
        std::array<int, keysPerChannel>& channel = channelOf(message);
        if (kind == 0xB0) {
            const int controller = midiMessage::data1(message);
            if (controller == 121) {
                channel.fill(unknown);
                return true;
            }
            if (alwaysSent(controller)) {
                // A new bend range gives the same bend value another pitch; data entry outside a whole setting of
                // the range may change it.
                if (controller == 6 || controller == 38) {
                    channel[bendKey] = unknown;
                    channel[rangeKey] = unknown;
                }
                return true;
            }
            const int value = midiMessage::data2(message);
            std::int32_t& setter = setters[index(message)][std::size_t(controller)];
            const bool bank = controller == 0 || controller == 32;
            if (channel[std::size_t(controller)] == value && (!byTrack || bank || setter == event.track))
                return false;
            channel[std::size_t(controller)] = value;
            setter = event.track;
            if (bank)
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
    // In playing order, each event judged once against the state the kept ones before it left; a setting of the bend
    // range is kept or dropped whole.
    std::size_t next = 0;
    for (std::size_t i = 0; i < events.size();) {
        const int range = rangeSetting(events, i);
        if (range >= 0) {
            std::array<int, keysPerChannel>& channel = channelOf(events[i].message);
            const bool changes = channel[rangeKey] != range;
            for (std::size_t k = 0; k < 6; ++k, ++i)
                if (changes)
                    events[next++] = events[i];
            if (changes) {
                channel[rangeKey] = range;
                channel[bendKey] = unknown;
            }
            continue;
        }
        if (kept(events[i]))
            events[next++] = events[i];
        ++i;
    }
    events.resize(next);
}

}
