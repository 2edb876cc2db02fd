#pragma once
// The MIDI devices of this machine by id. Outputs: 0 is the built-in synthesizer, n >= 1 the n-th writable,
// subscribable ALSA sequencer port of another client in client:port order. Inputs: n >= 0 the n-th readable
// one. Ids are positions in the lists as they are now, not lasting identities.
#include <cstdint>
#include <string>
#include <vector>

namespace tesk::midi::mac {

struct DeviceEntry {
    std::int32_t id = 0;
    std::string name;
};

// The built-in synthesizer first, then the ALSA destinations; without a sequencer only the synthesizer.
std::vector<DeviceEntry> outputs();
// The ALSA sources; empty without a sequencer.
std::vector<DeviceEntry> inputs();

// The synthesizer's name in the lists.
inline constexpr const char* synthesizerName = "Built-in MIDI Synth";

}
