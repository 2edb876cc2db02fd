#pragma once
// The channels a note with a pitch effect may take, their setup, and the mix messages sent on a channel: the
// lane changes inside a window and the mix state at a note's start.
#include "playback/mix_automation.h"
#include "playback/note_span.h"
#include "playback/playback_sequence.h"

#include <array>
#include <cstdint>
#include <map>

namespace tesk {

// Disjoint [start, end) intervals of played ticks on one channel; an inserted interval merges with every interval
// it overlaps or touches. An interval inserted for a track (its `owner`, 0 or more) remembers where that track's note
// starts and ends.
class BusyIntervals {
public:
    bool isFree(std::int64_t start, std::int64_t end) const;
    // Free, and for a note of the track `owner` on a channel tracks share, also apart from the notes of every other
    // track there: none ends where it starts or starts where it ends, since a MIDI file plays the messages of one tick
    // track by track, so that one note's attack would meet the bend or range the other's leaves or sets at that tick.
    bool isFreeApart(std::int64_t start, std::int64_t end, int owner) const;
    void insert(std::int64_t start, std::int64_t end, int owner = -1);
    const std::map<std::int64_t, std::int64_t>& intervals() const { return intervals_; }

private:
    std::map<std::int64_t, std::int64_t> intervals_; // start -> end
    std::map<std::int64_t, int> ownerStarts_;        // where a track's note starts -> the track
    std::map<std::int64_t, int> ownerEnds_;          // where a track's note ends -> the track
};

using PortBusy = std::array<BusyIntervals, 16>;

// Ten events at tick 0, order 0, track -1: bank, program, volume, pan and a pitch-bend range, 12 semitones unless
// the channel keeps another for good. Values keep their low seven bits; a negative program sends 0. Chorus and
// reverb are accepted and not sent.
void appendChannelSetup(PlaybackSequence& sequence, int channel, int program, int bank, int volume, int balance,
                        int chorus, int reverb, int bendRange = 12);

// The track's channel, else the effect channel, whichever is 0..15, not 9 and free over [start, end); then, in
// ascending order, the channels whose bits `spare` sets, which other tracks may play on too: for the track `owner`
// only where they are free apart from other tracks' notes (see BusyIntervals). The interval is recorded on the one
// chosen, for the owner. -1 for none or for an empty interval.
int chooseEffectChannel(PortBusy& busy, int trackChannel, int effectChannel, std::int64_t start, std::int64_t end,
                        std::uint16_t spare = 0, int owner = -1);

// What the lane messages of one track need.
struct LaneContext {
    PlaybackSequence* sequence = nullptr;
    const mixing::TrackLanes* lanes = nullptr;
    int trackChannel = 0;
    bool audible = true;
    int track = -1;
    SpanTiming timing;
};

// Plays the changes of lane 0 (program), 1 (CC 7) or 2 (CC 10) on a channel inside the played window
// [windowStart, windowEnd), up to the last score tick, ramps in one step per unit.
void emitLaneChanges(const mixing::Lane& lane, int laneIndex, const LaneContext& context, int channel,
                     std::int64_t windowStart, std::int64_t windowEnd, std::int64_t lastScoreTick);

// Re-sends the instrument, volume and balance in force at a played tick on a channel: every lane on a channel that
// is not the track's, on the track's own channel only the lanes that change.
void appendMixAtNoteStart(const LaneContext& context, std::int64_t tick, int channel);

// The track's whole sound at a played tick, on a channel another track may have played on since: its bank, then the
// instrument, volume and balance in force.
void appendSoundAtNoteStart(const LaneContext& context, std::int64_t tick, int channel, int bank);

}
