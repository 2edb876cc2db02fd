#pragma once
// The event builder: every timed MIDI message of a compiled score (channel setup, mix-lane changes, notes and
// their pitch curves), the tempo list, the sequence length and the lead-in that grace notes before the first
// beat need. Repeats must already be unrolled into the score's bars.
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk {

class Score;

// With a non-zero applyMuteSolo the tracks' "isMute" and "isSolo" decide which tracks sound; every caller passes
// 0 and lets the player mute. `fixedSetupTracks` flags the tracks (by index) whose program and controller messages
// after the start will be dropped, as a clean MIDI export drops them: their notes share no channel with another
// track but the one both name as their own, and a track that may therefore not use its effect channel is given one
// no track names in its place. Throws "Score uses a MIDI channel outside the supported 64-channel GP5 range",
// "Invalid playback tempo", the event budget's message, or the JSON library's type error for a track entry,
// "channel" or "settings" that is not an object.
PlaybackSequence buildPlaybackEvents(const Score& score, int applyMuteSolo,
                                     const std::vector<bool>& fixedSetupTracks = {});

}
