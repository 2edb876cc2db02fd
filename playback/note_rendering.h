#pragma once
// One track's spans as MIDI messages: note-ons and note-offs, and for notes whose pitch moves or whose loudness
// swells, a channel of their own with the pitch bends and controllers that shape them, or whole-semitone
// re-strikes when no channel is free.
#include "playback/effect_channels.h"
#include "playback/note_span.h"

#include <array>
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
    // Channels no track of the score plays on (a bit each), nor, for a track whose setup is fixed at the start,
    // another track glides on (see ChannelSharing): a note whose pitch or loudness moves (a bend, a dive, vibrato, a
    // legato slide, a grace note sliding into its note) glides on one of them when the track's own channels are
    // taken, rather than being struck again at every semitone.
    std::uint16_t spareChannels = 0;
    // Of those, the ones no other track has sounded on yet, tried first so that each track's glides keep to channels
    // of their own where there are enough.
    std::uint16_t untouchedSpareChannels = 0;
    // The track's channels keep the setup they get at the start (nothing sent after it reaches the listener, as in a
    // clean MIDI export): each is set up with the bend range its widest curve needs, and no curve changes it.
    bool fixedSetup = false;
};

// True for a span that plays on the track's channel with no pitch or loudness curve.
bool isPlainSpan(const NoteSpan& span);

// A note whose pitch or loudness moves ends where a hammer-on or pull-off hands its string over to the next note
// instead of a tick later: that tick would take the channel the next note plays on from its curve, and the curve
// would reach the next note's attack. Its pieces end there too.
void endCurvesAtHandOver(std::vector<NoteSpan>& spans);

// Where one span of a track sounds.
struct SpanChannel {
    bool plain = false;    // no pitch or loudness curve
    int channel = -1;      // the track's own for a plain span; for an effect span -1 when none was free
    int twin = -1;         // an earlier effect span that sounds alike (timing and curve): its channel and bends serve both
    bool borrowed = false; // another track's effect channel, idle while the span sounds, set up at the span's start
    bool reclaims = false; // first on the track's own channel after another track's notes there: sends its sound again
};
using ChannelPlan = std::vector<SpanChannel>;

// Chooses, in order, the channel of each span of one track: a plain span the track's channel, an effect span the
// track's channel, else its effect channel, else a spare channel, one no other track has taken first; each choice is
// recorded in `busy`, the intervals of the track's port, for the track (its index in the score).
ChannelPlan planSpanChannels(const std::vector<NoteSpan>& spans, int trackChannel, const ChannelValues& values,
                             PortBusy& busy, int track = -1);

// Once every track has its plan: an effect span that found no channel takes the first of `borrowable` (channels
// other tracks keep for their effects) that is idle on every port while it sounds, since ports may share a device;
// its twins follow it. The span sets the channel up at its own start, where the other track's setup from the start
// stands; a track with a fixed setup (see ChannelSharing) may only be offered channels no other track sounds on, and
// sets them up at the start like its own. The channel must be idle apart from the other tracks' notes there (see
// BusyIntervals).
void borrowIdleChannels(const std::vector<NoteSpan>& spans, ChannelPlan& plan, std::uint16_t borrowable,
                        std::array<PortBusy, 4>& busy, bool fixedSetup = false, int track = -1);

// Renders the spans in order, on the channels of their plan, into the context's sequence.
void renderNoteSpans(const std::vector<NoteSpan>& spans, const ChannelPlan& plan, const LaneContext& context,
                     const ChannelValues& values);

}
