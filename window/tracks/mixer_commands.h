#pragma once
// What the mixer controls of the track list change in a song: which tracks share a volume or pan change through
// linked MIDI channels, the stored level of a slider step, which tracks are audible under solo and mute, and the
// controller messages that carry the mix to a player.
#include <cstdint>
#include <set>
#include <vector>

#include "model/json.h"
#include "playback/player/live_controller.h"

namespace tesk::mixer {

// The track's "port", 1 when absent or not a number.
int trackPort(const Json& track);

// A member of the track's "channel" object as an int, or the fallback when absent or not a number.
int channelValue(const Json& track, const char* key, int fallback);

// The channel numbers linked to the track: its main and effect channel and, repeatedly, both channels of every
// track on the same port that shares one of them.
std::set<int> linkedChannels(const Json& song, int row);

// The stored level of a slider step: 0 for a negative step, else min(step, 16) x 8.
int storedLevel(int step);

// The slider position showing a stored level: level / 8 rounded half away from zero, within 0..16, then -8 for
// a pan ("balance") slider.
int sliderPosition(bool pan, int level);

// The tracks a volume or pan change on `row` reaches: those on its port whose main channel is linked to it,
// ascending.
std::vector<int> reachedTracks(const Json& song, int row);

struct LevelChange {
    int track = 0;
    int previous = 0;
};

// The tracks a volume or pan change on `row` reaches (same port, main channel linked) whose stored level under
// `key` differs from `level`, ascending, each with the level it had.
std::vector<LevelChange> levelChanges(const Json& song, int row, const char* key, int level);

// One flag per track: muted tracks are silent; with any track soloed only soloed tracks play.
std::vector<bool> audibility(const Json& song);

// A controller message packed as a playback event: status 0xB0 | channel, controller, value 0..127, port slot.
std::uint32_t controllerMessage(int channel, int controller, int value, int port);

// Volume and pan of every track's main and effect channel, as the running playback should hold them.
std::vector<midi::LiveController> liveControllers(const Json& song);

// The volume ("volume") or pan ("balance") of the listed tracks as stored, on their main and effect channels: what
// a volume or pan command hands to running playback, which keeps it over the score's own changes of those tracks,
// on whatever channel their notes play.
std::vector<midi::LiveController> levelControllers(const Json& song, const std::vector<int>& tracks, const char* key);

// The values previewing a dragged slider on every track the change of `row` reaches, the level not yet stored.
std::vector<midi::LiveController> previewControllers(const Json& song, int row, const char* key, int step);

// The same values for a player whose events name no score track (the preview player's): by slot 0 and channel.
std::vector<midi::LiveController> channelControllers(const std::vector<midi::LiveController>& controllers);

}
