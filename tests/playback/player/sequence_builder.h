/*
 * Collects events and tempos in whatever order a test names them, and build() returns them sorted
 * as a finished sequence. The calls return the builder itself, so a sequence can be written as one
 * chain, even on a temporary. Notes, clicks and controllers all pass through event(), which also
 * stretches the length to the latest tick.
 */
#pragma once
// Small hand-made playback sequences for the player's tests: notes, controllers and tempos at played ticks,
// sorted as the builders sort them.
#include <algorithm>
#include <cstdint>

#include "playback/playback_sequence.h"

namespace tesk::testing {

// Lays out a message with the status in the lowest byte, then the two data bytes, then the port
// slot in bits 24 and 25. For example, packed(0x93, 60, 100, 2) is 0x02643C93. Data values are cut
// to 7 bits, so 128 would turn into 0.
inline std::uint32_t packed(int status, int data1, int data2, int slot = 0)
{
    return std::uint32_t(status & 0xFF) | (std::uint32_t(data1 & 0x7F) << 8) | (std::uint32_t(data2 & 0x7F) << 16) |
           (std::uint32_t(slot & 0x3) << 24);
}

class SequenceBuilder {
public:
    SequenceBuilder& tempo(std::int64_t tick, int bpm)
    {
        sequence.tempos.push_back({tick, bpm});
        return *this;
    }

    // The order settles which event comes first at one tick: controllers use 1, note-offs 2 and
    // note-ons 3, so a repeated key is released before it is struck again. A track of -1 means the
    // event belongs to no track.
    SequenceBuilder& event(std::int64_t tick, std::uint32_t message, int order, int track = -1)
    {
        sequence.events.push_back({tick, message, order, track});
        sequence.length = std::max(sequence.length, tick);
        return *this;
    }

    // The length should be above 0, since at an equal tick the note-off would sort ahead of its
    // own note-on.
    SequenceBuilder& note(int track, std::int64_t tick, std::int64_t length, int key, int channel = 0, int slot = 0,
                          int velocity = 100)
    {
        event(tick, packed(0x90 | channel, key, velocity, slot), 3, track);
        return event(tick + length, packed(0x80 | channel, key, 0, slot), 2, track);
    }

    SequenceBuilder& controller(std::int64_t tick, int channel, int number, int value, int slot = 0, int order = 1)
    {
        return event(tick, packed(0xB0 | channel, number, value, slot), order);
    }

    // A click is a note of 120 ticks on channel 9, counted from 0, and carries -2 in place of a
    // track number.
    SequenceBuilder& click(std::int64_t tick, int key = 37)
    {
        event(tick, packed(0x99, key, 90), 3, -2);
        return event(tick + 120, packed(0x89, key, 0), 2, -2);
    }

    // Can only lengthen the sequence, for silence after the last event; a smaller value changes
    // nothing.
    SequenceBuilder& length(std::int64_t ticks)
    {
        sequence.length = std::max(sequence.length, ticks);
        return *this;
    }

    PlaybackSequence build()
    {
        // Sorting a copy leaves the builder as it was, so it can be extended and built again. The
        // sorts are stable: events equal in tick and order keep the order in which they were
        // added.
        PlaybackSequence result = sequence;
        std::stable_sort(result.events.begin(), result.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::stable_sort(result.tempos.begin(), result.tempos.end(),
                         [](const PlaybackTempo& a, const PlaybackTempo& b) { return a.tick < b.tick; });
        // The trainer works out its tempos from baseTempos, so both lists must start out equal.
        result.baseTempos = result.tempos;
        return result;
    }

private:
    PlaybackSequence sequence;
};

}
