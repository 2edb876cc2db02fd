/*
 * Assigns MIDI channels and ports to tracks while keeping the settings of shared channels equal.
 * Stored channels run on across ports, 16 per port, and are converted to 0..15 within a port and
 * back. chooseChannel and changePort both first adopt the settings of a track already on the
 * target channel, then spread the result to all linked tracks. The song is edited in place and
 * must have a "tracks" array.
 */
#include "window/tracks/track_channels.h"

#include "window/tracks/mixer_commands.h"

#include <set>

namespace tesk::trackChannels {

namespace {

Json& songTracks(Json& song)
{
    return song.at("tracks");
}

// The channel numbers a port's tracks use, each reduced to the port's own numbering.
std::set<int> usedOnPort(const Json& song, int port)
{
    std::set<int> used;
    const auto tracks = song.find("tracks");
    if (tracks == song.end() || !tracks->is_array())
        return used;
    for (const Json& track : *tracks) {
        if (!track.is_object() || mixer::trackPort(track) != port)
            continue;
        // On port 2 a stored 18 becomes 2. Results outside 0..15 stay in the set but match no
        // candidate in freeChannels.
        used.insert(mixer::channelValue(track, "channel", 0) - (port - 1) * 16);
        used.insert(mixer::channelValue(track, "effectChannel", 0) - (port - 1) * 16);
    }
    return used;
}

// Takes over the shared settings of the first other same-port track whose main or effect channel is `stored`.
void takeOverChannel(Json& song, int row, int stored)
{
    Json& tracks = songTracks(song);
    Json& own = tracks.at(std::size_t(row));
    const int port = mixer::trackPort(own);
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const Json& other = tracks[k];
        if (int(k) == row || mixer::trackPort(other) != port)
            continue;
        // The fallback -1 keeps a track without a stored channel from matching channel 0.
        if (mixer::channelValue(other, "channel", -1) != stored && mixer::channelValue(other, "effectChannel", -1) != stored)
            continue;
        const Json& from = other.at("channel");
        for (const char* key : sharedKeys)
            if (from.contains(key))
                own["channel"][key] = from.at(key);
        return;
    }
}

}

int channelOnPort(const Json& track, int stored)
{
    const int c = stored - (mixer::trackPort(track) - 1) * 16;
    // On port 2 a stored 19 gives 3, while a stored 3 gives -13 and so -1, meaning it does not
    // belong to this port.
    return c >= 0 && c <= 15 ? c : -1;
}

int storedChannel(const Json& track, int c)
{
    return (mixer::trackPort(track) - 1) * 16 + c;
}

void spreadChannelSettings(Json& song, int track)
{
    const std::set<int> linked = mixer::linkedChannels(song, track);
    Json& tracks = songTracks(song);
    // A copy, because the loop also writes to the source track itself and the values must not
    // change while being spread.
    const Json source = tracks.at(std::size_t(track)).at("channel");
    const int port = mixer::trackPort(tracks.at(std::size_t(track)));
    for (Json& other : tracks) {
        if (mixer::trackPort(other) != port || linked.count(mixer::channelValue(other, "channel", 0)) == 0)
            continue;
        for (const char* key : sharedKeys)
            if (source.contains(key))
                other["channel"][key] = source.at(key);
    }
}

void chooseChannel(Json& song, int track, bool effect, int c)
{
    Json& own = songTracks(song).at(std::size_t(track));
    const int stored = storedChannel(own, c);
    // Must run before spreading; otherwise this track's old settings would overwrite those of the
    // tracks already using the channel.
    takeOverChannel(song, track, stored);
    own["channel"][effect ? "effectChannel" : "channel"] = stored;
    spreadChannelSettings(song, track);
}

void changePort(Json& song, int track, int port)
{
    Json& own = songTracks(song).at(std::size_t(track));
    // Both channels are read before the port changes, since the conversion depends on the track's
    // current port. Moving from port 1 to 2 turns a stored 3 into 19; a channel outside the old
    // port's range keeps its stored number.
    const int main = channelOnPort(own, mixer::channelValue(own, "channel", 0));
    const int effect = channelOnPort(own, mixer::channelValue(own, "effectChannel", 0));
    own["port"] = port;
    if (main >= 0)
        own["channel"]["channel"] = storedChannel(own, main);
    if (effect >= 0)
        own["channel"]["effectChannel"] = storedChannel(own, effect);
    takeOverChannel(song, track, mixer::channelValue(own, "channel", 0));
    spreadChannelSettings(song, track);
}

// Picks the lowest free channel on the first port that has one, passing over 9, and the next free
// one as effect channel. With 0..8 used on port 1 the result is 10 and 11. If only one is free it
// serves as both; if all four ports are full, nothing is returned.
std::optional<NewChannels> freeChannels(const Json& song)
{
    for (int port = 1; port <= 4; ++port) {
        const std::set<int> used = usedOnPort(song, port);
        int c = -1;
        for (int candidate = 0; candidate < 16 && c < 0; ++candidate)
            if (candidate != 9 && used.count(candidate) == 0)
                c = candidate;
        if (c < 0)
            continue;
        int e = c;
        for (int candidate = c + 1; candidate < 16; ++candidate)
            if (candidate != 9 && used.count(candidate) == 0) {
                e = candidate;
                break;
            }
        return NewChannels{port, (port - 1) * 16 + c, (port - 1) * 16 + e};
    }
    return std::nullopt;
}

}
