#pragma once
// The most MIDI events one sequence may hold. A dense bar repeated many times, or a score of long let-ring notes
// with moving pitches, could otherwise grow a sequence until memory runs out.
#include "playback/playback_sequence.h"

#include <cstddef>
#include <stdexcept>

namespace tesk {

inline constexpr std::size_t maxPlaybackEvents = 16'000'000;

// Throws once the sequence, with `pending` events still to come, passes the budget.
inline void checkEventBudget(const PlaybackSequence& sequence, std::size_t pending = 0)
{
    if (sequence.events.size() + pending > maxPlaybackEvents)
        throw std::runtime_error("The score plays more MIDI events than playback supports.");
}

}
