#pragma once
// Which tracks sound on each MIDI channel, so that a track whose channels keep the setup they get at the start
// (nothing it sends after the start reaches the listener, as in a clean MIDI export) shares none of them: another
// track's program, bank, volume, pan or bend range would stay there for its notes, or its own for the other's.
#include "playback/note_rendering.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesk {

class ChannelSharing {
public:
    // Each track's own channel, which tracks that name the same one share by design; `fixedSetup` holds a flag per
    // track whose setup is sent at the start only (missing flags are false).
    ChannelSharing(const std::vector<int>& ownChannels, const std::vector<bool>& fixedSetup);

    bool fixedSetup(std::size_t track) const { return track < fixed_.size() && fixed_[track]; }

    // Of `candidates` (a bit per channel), those the track may sound on: its own channel always; a track with a
    // fixed setup only channels no other track sounds on; any other track only channels no such track sounds on.
    std::uint16_t usable(std::size_t track, std::uint16_t candidates) const;

    // Of `candidates`, the channels no track but this one sounds on.
    std::uint16_t untouched(std::size_t track, std::uint16_t candidates) const;

    // Records the channels the track's plan sounds on.
    void record(std::size_t track, const ChannelPlan& plan);

private:
    void record(std::size_t track, int channel);

    static constexpr int nobody = -1;
    static constexpr int several = -2;
    std::vector<int> own_;
    std::vector<bool> fixed_;
    std::array<int, 16> user_;     // the one track sounding on each channel, or nobody, or several
    std::uint16_t fixedUsers_ = 0; // channels a track with a fixed setup sounds on
};

}
