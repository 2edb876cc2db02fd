#pragma once
// The ALSA sequencer side of the MIDI layer: the ports of other clients that take or give MIDI, an output that
// sends direct events to one of them without ever blocking, and an input connected from one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playback/mac/sinks.h"

namespace tesk::midi::alsa {

struct Port {
    int client = 0;
    int port = 0;
    std::string name; // "client name:port name"
};

// Writable, subscribable ports of other clients in client:port order; empty without a sequencer.
std::vector<Port> destinations();
// Readable, subscribable ports of other clients in client:port order; empty without a sequencer.
std::vector<Port> sources();

std::unique_ptr<mac::OutputSink> openDestination(const Port& port, std::int32_t& status);
std::unique_ptr<mac::InputSource> openSource(const Port& port, std::int32_t& status);

}
