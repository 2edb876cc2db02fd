#pragma once
// Reading a built sequence back the way a listener hears it: its note-ons and note-offs, and the messages of one
// kind on one channel, for tests that state what the builder must produce.
#include "playback/midi_message.h"
#include "playback/playback_sequence.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tesk::testing {

struct NoteEvent {
    std::int64_t tick = 0;
    bool on = false;
    int channel = 0;
    int key = 0;
    int velocity = 0;

    bool operator==(const NoteEvent&) const = default;
};

inline NoteEvent noteOn(std::int64_t tick, int channel, int key, int velocity)
{
    return {tick, true, channel, key, velocity};
}

inline NoteEvent noteOff(std::int64_t tick, int channel, int key)
{
    return {tick, false, channel, key, 0};
}

inline std::vector<NoteEvent> noteEvents(const PlaybackSequence& sequence)
{
    std::vector<NoteEvent> notes;
    for (const PlaybackEvent& event : sequence.events) {
        const int status = midiMessage::status(event.message);
        if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80)
            notes.push_back({event.tick, (status & 0xF0) == 0x90, status & 0x0F, midiMessage::data1(event.message),
                             midiMessage::data2(event.message)});
    }
    return notes;
}

// The note-ons only, as (tick, channel, key).
inline std::vector<NoteEvent> noteStarts(const PlaybackSequence& sequence)
{
    std::vector<NoteEvent> starts;
    for (const NoteEvent& note : noteEvents(sequence))
        if (note.on)
            starts.push_back(note);
    return starts;
}

inline std::vector<PlaybackEvent> eventsWhere(const PlaybackSequence& sequence,
                                              const std::function<bool(const PlaybackEvent&)>& keep)
{
    std::vector<PlaybackEvent> kept;
    for (const PlaybackEvent& event : sequence.events)
        if (keep(event))
            kept.push_back(event);
    return kept;
}

// Messages of one kind (status high nibble 0x80..0xE0) on one channel.
inline std::vector<PlaybackEvent> messagesOf(const PlaybackSequence& sequence, int kind, int channel)
{
    return eventsWhere(sequence, [&](const PlaybackEvent& event) {
        return midiMessage::status(event.message) == (kind | channel);
    });
}

// Control changes of one controller on one channel.
inline std::vector<PlaybackEvent> controllerOf(const PlaybackSequence& sequence, int controller, int channel)
{
    return eventsWhere(sequence, [&](const PlaybackEvent& event) {
        return midiMessage::status(event.message) == (0xB0 | channel) && midiMessage::data1(event.message) == controller;
    });
}

// The 14-bit value of a pitch bend, 8192 at centre.
inline int bendValue(const PlaybackEvent& event)
{
    return midiMessage::data1(event.message) | (midiMessage::data2(event.message) << 7);
}

// What a channel holds just before the event at `index` of the sequence: bank, program, volume and pan, -1 where
// nothing set them.
inline std::array<int, 4> channelState(const PlaybackSequence& sequence, std::size_t index, int channel)
{
    std::array<int, 4> held{-1, -1, -1, -1};
    for (std::size_t i = 0; i < index; ++i) {
        const std::uint32_t message = sequence.events[i].message;
        const int status = midiMessage::status(message);
        if (status == (0xC0 | channel))
            held[1] = midiMessage::data1(message);
        if (status != (0xB0 | channel))
            continue;
        const int controller = midiMessage::data1(message);
        const int value = midiMessage::data2(message);
        if (controller == 0)
            held[0] = value;
        else if (controller == 7)
            held[2] = value;
        else if (controller == 10)
            held[3] = value;
    }
    return held;
}

// The note-ons of a channel as (track, index in the sequence).
inline std::vector<std::pair<int, std::size_t>> noteOnsOf(const PlaybackSequence& sequence, int channel)
{
    std::vector<std::pair<int, std::size_t>> ons;
    for (std::size_t i = 0; i < sequence.events.size(); ++i) {
        const std::uint32_t message = sequence.events[i].message;
        if (midiMessage::status(message) == (0x90 | channel) && midiMessage::data2(message) > 0)
            ons.emplace_back(sequence.events[i].track, i);
    }
    return ons;
}

// How far a channel is bent at a tick, in semitones: the last pitch bend sent up to it, at the bend range (data entry
// MSB) in force then, 2 semitones before any is set.
inline double bentSemitones(const PlaybackSequence& sequence, int channel, std::int64_t tick)
{
    int range = 2;
    int bend = 8192;
    for (const PlaybackEvent& event : sequence.events) {
        if (event.tick > tick)
            break;
        const int status = midiMessage::status(event.message);
        if (status == (0xB0 | channel) && midiMessage::data1(event.message) == 6)
            range = midiMessage::data2(event.message);
        else if (status == (0xE0 | channel))
            bend = bendValue(event);
    }
    return double(bend - 8192) * range / 8192.0;
}

}
