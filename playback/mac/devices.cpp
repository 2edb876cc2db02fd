/*
 * Builds the device lists, numbering outputs from 1 after the synthesizer at 0 and inputs from 0;
 * an active recording backend replaces the ALSA ports.
 */
#include "playback/mac/devices.h"

#include "playback/mac/alsa_sequencer.h"
#include "playback/mac/recording_backend.h"

namespace tesk::midi::mac {

std::vector<DeviceEntry> outputs()
{
    std::vector<DeviceEntry> list{{0, synthesizerName}};
    if (recording::active()) {
        const auto recorded = recording::outputList();
        list.insert(list.end(), recorded.begin(), recorded.end());
        return list;
    }
    // An id is just a position at this moment, so ports that come or go can shift it.
    std::int32_t id = 1;
    for (const alsa::Port& port : alsa::destinations())
        list.push_back({id++, port.name});
    return list;
}

std::vector<DeviceEntry> inputs()
{
    if (recording::active())
        return recording::inputList();
    std::vector<DeviceEntry> list;
    std::int32_t id = 0;
    for (const alsa::Port& port : alsa::sources())
        list.push_back({id++, port.name});
    return list;
}

}
