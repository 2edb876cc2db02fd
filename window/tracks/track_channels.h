#pragma once
// The MIDI routing of tracks in a song: the channel settings that tracks sharing channels keep equal, the
// channels a new track gets, and the changes of a track's port and channels. Channels are stored in one numbering
// across the four ports, (port - 1) x 16 + c, where c (0..15) is the channel on that port and 9 its drum channel.
#include "model/json.h"

#include <optional>

namespace tesk::trackChannels {

// The members of a track's "channel" object that tracks sharing a channel keep equal, in this order.
inline constexpr const char* sharedKeys[] = {"instrument", "bank", "volume", "balance",
                                             "chorus",     "reverb", "phaser", "tremolo"};

// The channel a stored number names on the track's port: stored - (port - 1) x 16, -1 when that is not 0..15.
int channelOnPort(const Json& track, int stored);
// The stored number of channel c (0..15) on the track's port.
int storedChannel(const Json& track, int c);

// Copies the shared settings of the track's "channel" to every track on its port whose main channel is linked to
// its channels (the track's two channels and, pass after pass, both channels of any same-port track using one).
void spreadChannelSettings(Json& song, int track);

// The main (effect when `effect`) channel of the track becomes channel c (0..15) of its port: it first takes over
// the shared settings of the first other same-port track using that channel, then the linked tracks follow it.
void chooseChannel(Json& song, int track, bool effect, int c);

// Moves the track to another port, keeping its channels' numbers on the port; it then takes over the settings of
// a track already using its main channel there, and the tracks linked to it follow.
void changePort(Json& song, int track, int port);

struct NewChannels {
    int port = 1;
    int channel = 0;
    int effectChannel = 0;
};

// The first port with a free channel other than 9, and after it the next free one (or the same when none):
// stored numbers. None when every port is full.
std::optional<NewChannels> freeChannels(const Json& song);

}
