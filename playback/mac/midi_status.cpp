#include "playback/mac/midi_status.h"

namespace tesk::midi::mac {

std::string errorText(std::int32_t status)
{
    if (status == 0)
        return {};
    return "MIDI/audio error " + std::to_string(status);
}

}
