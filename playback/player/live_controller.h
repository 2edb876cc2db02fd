#pragma once
// A controller value the mixer sets while a player runs, in place of the sequence's own.
#include <cstdint>

namespace tesk::midi {

struct LiveController {
    // The score track whose events take the value, on whichever channel each of them plays (a channel it borrows
    // for a glide included); -1 for every event on the message's slot and channel, whatever its track.
    std::int32_t track = -1;
    // A control change packed as a playback event: status and channel, controller, value and port slot.
    std::uint32_t message = 0;

    friend bool operator==(const LiveController&, const LiveController&) = default;
};

}
