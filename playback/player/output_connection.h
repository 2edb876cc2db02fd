#pragma once
// One open MIDI output shared by every player that plays on its device (for the synthesizer, its device and
// sound bank), opened by the first that asks and closed with the last that lets go.
#include <cstdint>
#include <memory>
#include <string>

#include "playback/mac/output.h"

namespace tesk::midi {

class OutputConnection {
public:
    // The live connection of the device, or a newly opened one; empty with `error` set when the device does not
    // open (nothing is retried and nothing stays open). The sound bank matters for device 0 only.
    static std::shared_ptr<OutputConnection> acquire(std::int32_t device, std::int32_t& error,
                                                     const std::string& soundBank);

    mac::Output output;
};

}
