#pragma once
// One track's spans as MIDI messages: note-ons and note-offs, and for notes whose pitch moves or whose loudness
// swells, a channel of their own with the pitch bends and controllers that shape them, or whole-semitone
// re-strikes when no channel is free.
#include "playback/effect_channels.h"
#include "playback/note_span.h"

#include <cstdint>
#include <vector>

namespace tesk {

// The track's "channel" values an effect channel is set up with.
struct ChannelValues {
    int program = 0;
    int bank = 0;
    int volume = 100;
    int balance = 64;
    int chorus = 0;
    int reverb = 0;
    int effectChannel = 0;
    // Channels no track of the score plays on (a bit each): a note that carries on into the next without a new
    // attack (a legato slide, a grace note sliding or bending into its note) may glide on one of them when the
    // track's own channels are taken.
    std::uint16_t spareChannels = 0;
};

// True for a span that plays on the track's channel with no pitch or loudness curve.
bool isPlainSpan(const NoteSpan& span);

// Renders the spans in order into the context's sequence; `busy` holds the intervals of the track's port, where
// effect spans record the channel they take.
void renderNoteSpans(const std::vector<NoteSpan>& spans, const LaneContext& context, const ChannelValues& values,
                     PortBusy& busy);

}
