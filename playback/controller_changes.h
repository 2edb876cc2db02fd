#pragma once
// Channel state as it changes: a program, controller or pitch bend that leaves its channel as it already is says
// nothing and is dropped from a finished sequence, so that a file or a port receives each value once.
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk {

// Drops, from events in playing order, every program change and pitch bend that repeats the value its port slot and
// channel already hold, every control change that repeats the value there (with `byTrack`, the value the same track
// set, but any track's bank select), and every whole setting of the pitch-bend range (registered parameter 0
// selected, its value, the parameter deselected) that sets the range in force. Kept always: reset all controllers
// and the other channel-mode messages, other parameter-number and data-entry messages, whose meaning lies in their
// order, and after a bank select that changes the bank the next program change. A reset forgets what the channel
// held. A player needs each track's own controllers (`byTrack`), since it replaces them by the mixer's live values
// for that track; a file only the values.
void dropUnchangedControllers(std::vector<PlaybackEvent>& events, bool byTrack = true);

}
