#pragma once
// Triplet feel: even pairs of eighths (or sixteenths) on the beat grid of bars that ask for it play long-short,
// on a light copy of the score, with the swung pairs recorded so played and score ticks map both ways.
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk {

class Score;

// The event builder's sequence for the score, swung where its bars ask; feelSegments lists the swung pairs.
// `fixedSetupTracks` goes to the event builder (see buildPlaybackEvents).
PlaybackSequence applyTripletFeel(const Score& score, int applyMuteSolo,
                                  const std::vector<bool>& fixedSetupTracks = {});

// The same for a light copy the caller hands over, which is swung in place rather than copied again.
PlaybackSequence applyTripletFeel(Score&& copy, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks = {});

}
