/*
 * Works out from the song's JSON how far a volume or pan change spreads and which controller
 * messages express it. The JSON is read through helpers that turn missing or mistyped members into
 * fallbacks. linkedChannels grows a set of channels, reachedTracks turns it into track rows, and
 * levelChanges and previewControllers work on those rows. Levels are packed into 32-bit messages
 * tagged with a row, and channelControllers strips row and port again. The functions keep no state
 * between calls and only read the song.
 */
#include "window/tracks/mixer_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk::mixer {

namespace {

const Json& tracksOf(const Json& song)
{
    // Static, because the function returns a reference: an empty array local to the call would be
    // gone before the caller used it.
    static const Json none = Json::array();
    const auto found = song.find("tracks");
    return found != song.end() && found->is_array() ? *found : none;
}

bool flag(const Json& track, const char* key)
{
    const auto found = track.find(key);
    // Anything but a JSON boolean counts as unset, so a stored 1 or "true" reads as false.
    return found != track.end() && found->is_boolean() && found->get<bool>();
}

int clampedInt(const Json& value, int fallback)
{
    if (!value.is_number())
        return fallback;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return fallback;
    // The fraction is cut off. Clamping comes first because converting a double outside int's
    // range is undefined.
    return static_cast<int>(std::clamp(number, -1e9, 1e9));
}

}

int trackPort(const Json& track)
{
    const auto found = track.find("port");
    return found != track.end() ? clampedInt(*found, 1) : 1;
}

int channelValue(const Json& track, const char* key, int fallback)
{
    const auto channel = track.find("channel");
    if (channel == track.end() || !channel->is_object())
        return fallback;
    const auto found = channel->find(key);
    return found != channel->end() ? clampedInt(*found, fallback) : fallback;
}

std::set<int> linkedChannels(const Json& song, int row)
{
    const Json& tracks = tracksOf(song);
    if (row < 0 || row >= static_cast<int>(tracks.size()))
        return {};
    const Json& own = tracks[static_cast<std::size_t>(row)];
    const int port = trackPort(own);
    std::set<int> linked{channelValue(own, "channel", 0), channelValue(own, "effectChannel", 0)};
    // One pass is not enough when a link appears later in the list. With channel pairs (2,3),
    // (1,2), (0,1) and the last as `row`, pass one skips the first track and adds 2 from the
    // second; pass two then adds 3. The loop ends after a pass that adds nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Json& track : tracks) {
            if (trackPort(track) != port)
                continue;
            const int main = channelValue(track, "channel", 0);
            const int effect = channelValue(track, "effectChannel", 0);
            if (linked.count(main) == 0 && linked.count(effect) == 0)
                continue;
            // The insert stands left of || so that it runs even when `grew` is already true.
            grew = linked.insert(main).second || grew;
            grew = linked.insert(effect).second || grew;
        }
    }
    return linked;
}

int storedLevel(int step)
{
    return step < 0 ? 0 : std::min(step, 16) * 8;
}

int sliderPosition(bool pan, int level)
{
    // For example, level 104 gives 13; level 100 is 12.5 steps and also gives 13; a pan level of
    // 64 is 8 steps and shows as 0.
    const int steps = std::clamp(static_cast<int>(std::lround(level / 8.0)), 0, 16);
    return pan ? steps - 8 : steps;
}

std::vector<int> reachedTracks(const Json& song, int row)
{
    const std::set<int> linked = linkedChannels(song, row);
    // The set is empty only for a row outside the track list, so this check also guards the
    // indexing below.
    if (linked.empty())
        return {};
    const Json& tracks = tracksOf(song);
    const int port = trackPort(tracks[static_cast<std::size_t>(row)]);
    std::vector<int> reached;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const Json& track = tracks[k];
        // Testing the main channel suffices: linkedChannels adds both channels of a track that
        // shares either one, so tracks linked through their effect channel are found too.
        if (trackPort(track) == port && linked.count(channelValue(track, "channel", 0)) > 0)
            reached.push_back(static_cast<int>(k));
    }
    return reached;
}

std::vector<LevelChange> levelChanges(const Json& song, int row, const char* key, int level)
{
    const Json& tracks = tracksOf(song);
    std::vector<LevelChange> changes;
    for (const int k : reachedTracks(song, row)) {
        // A missing level reads as 0 here, so such a track is listed for every new level except 0.
        const int previous = channelValue(tracks[static_cast<std::size_t>(k)], key, 0);
        if (previous != level)
            changes.push_back({k, previous});
    }
    return changes;
}

std::vector<bool> audibility(const Json& song)
{
    const Json& tracks = tracksOf(song);
    // Mute wins over solo: with one track soloed, one both soloed and muted, and one plain, only
    // the first is audible.
    const bool anySolo = std::any_of(tracks.begin(), tracks.end(), [](const Json& t) { return flag(t, "isSolo"); });
    std::vector<bool> audible;
    audible.reserve(tracks.size());
    for (const Json& track : tracks)
        audible.push_back(!flag(track, "isMute") && (!anySolo || flag(track, "isSolo")));
    return audible;
}

// Packs from the low byte up: status, controller, value, port slot. Channel 2, controller 7, value
// 104 on port 3 gives 0x026807B2. Ports below 1 use slot 0 and ports above 4 use slot 3.
std::uint32_t controllerMessage(int channel, int controller, int value, int port)
{
    const std::uint32_t slot = port < 1 ? 0U : static_cast<std::uint32_t>(std::min(port, 4) - 1);
    const std::uint32_t status = 0xB0U | (static_cast<std::uint32_t>(channel) & 0x0FU);
    const std::uint32_t number = static_cast<std::uint32_t>(controller) & 0x7FU;
    return status | number << 8 | static_cast<std::uint32_t>(std::clamp(value, 0, 127)) << 16 | slot << 24;
}

namespace {

// The level on the track's main and effect channel, each that is 0..15.
void appendTrackLevel(std::vector<midi::LiveController>& out, const Json& song, int row, int controller, int value)
{
    // The row is not checked here, so callers must pass one that exists in the song.
    const Json& track = tracksOf(song)[static_cast<std::size_t>(row)];
    for (const char* channelKey : {"channel", "effectChannel"}) {
        const int channel = channelValue(track, channelKey, 0);
        if (channel >= 0 && channel <= 15)
            out.push_back({row, controllerMessage(channel, controller, value, trackPort(track))});
    }
}

}

std::vector<midi::LiveController> levelControllers(const Json& song, const std::vector<int>& tracks, const char* key)
{
    const bool volume = std::strcmp(key, "volume") == 0;
    const auto& all = tracksOf(song);
    std::vector<midi::LiveController> controllers;
    for (const int row : tracks) {
        if (row < 0 || static_cast<std::size_t>(row) >= all.size())
            continue;
        const Json& track = all[static_cast<std::size_t>(row)];
        // Any key other than "volume" is treated as balance. The fallbacks 104 and 64 correspond
        // to slider positions 13 and 0.
        const int level = channelValue(track, volume ? "volume" : "balance", volume ? 104 : 64);
        appendTrackLevel(controllers, song, row, volume ? 7 : 10, level);
    }
    return controllers;
}

std::vector<midi::LiveController> liveControllers(const Json& song)
{
    std::vector<midi::LiveController> controllers;
    const int count = static_cast<int>(tracksOf(song).size());
    for (int row = 0; row < count; ++row)
        for (const char* key : {"volume", "balance"}) {
            const std::vector<midi::LiveController> level = levelControllers(song, {row}, key);
            controllers.insert(controllers.end(), level.begin(), level.end());
        }
    return controllers;
}

std::vector<midi::LiveController> previewControllers(const Json& song, int row, const char* key, int step)
{
    const int controller = std::strcmp(key, "volume") == 0 ? 7 : 10;
    // Follows storedLevel but stops at 127, the highest controller value: step 16 is stored as 128
    // and previewed as 127.
    const int value = step < 0 ? 0 : std::min(std::min(step, 16) * 8, 127);
    std::vector<midi::LiveController> controllers;
    for (const int reached : reachedTracks(song, row))
        appendTrackLevel(controllers, song, reached, controller, value);
    return controllers;
}

std::vector<midi::LiveController> channelControllers(const std::vector<midi::LiveController>& controllers)
{
    std::vector<midi::LiveController> byChannel;
    for (const midi::LiveController& live : controllers) {
        // Clearing the top byte drops the port slot, so messages that differ only in row or port
        // become equal and are kept once, in order of first appearance: 0x026807B2 becomes
        // 0x006807B2.
        const midi::LiveController channel{-1, live.message & 0x00FFFFFFu};
        if (std::find(byChannel.begin(), byChannel.end(), channel) == byChannel.end())
            byChannel.push_back(channel);
    }
    return byChannel;
}

}
