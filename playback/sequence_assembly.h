#pragma once
// The sequence the main player plays and the MIDI export writes: repeats, alternate endings and jump directions
// unrolled into a straight run of bars, each as long as it plays (its time signature, or its last sounding note
// where that lies past it), the mix put back after every jump, then swing and the event builder.
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk {

class Score;

// Throws what expansion, triplet feel and the event builder throw, "Repeated score exceeds the supported
// timeline." when the unrolled bars reach 2^31 ticks, and "Repeat expansion exceeds the supported playback
// length." when they would hold more beats or notes than a score may. `fixedSetupTracks` goes to the event builder
// (see buildPlaybackEvents).
PlaybackSequence buildPlaybackSequence(const Score& score, int applyMuteSolo,
                                       const std::vector<bool>& fixedSetupTracks = {});

// The same for a light copy the caller no longer needs, which is laid out in place instead of copied again.
PlaybackSequence buildPlaybackSequence(Score&& copy, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks = {});

}
