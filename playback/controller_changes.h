#pragma once
// Channel state as it changes: a program, controller or pitch bend that leaves its channel as it already is says
// nothing and is dropped from a finished sequence, so that a file or a port receives each value once.
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk {

// Drops, from events in playing order, every program change, control change and pitch bend that repeats the value
// its port slot and channel already hold, and every whole setting of the pitch-bend range (registered parameter 0
// selected, its value, the parameter deselected) that sets the range in force. Kept always: reset all controllers
// and the other channel-mode messages, other parameter-number and data-entry messages, whose meaning lies in their
// order, and after a bank select that changes the bank the next program change. A reset forgets what the channel
// held.
void dropUnchangedControllers(std::vector<PlaybackEvent>& events);

}
