/*
 * Checks the arithmetic and linking rules behind the mixer on small JSON songs, without a window
 * or a player. A level change on one track spreads to tracks on the same port that share a channel
 * with it, directly or through others, and the tests look at this reach both as stored changes and
 * as packed controller messages. The rest covers the conversion between slider positions and
 * levels, solo and mute, and defaults for malformed song data.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "model/json.h"
#include "window/tracks/mixer_commands.h"

namespace {

using tesk::Json;
using Live = tesk::midi::LiveController;

// A song of tracks given as {port, channel, effect channel}.
Json song(const std::vector<std::array<int, 3>>& tracks)
{
    Json result{{"tracks", Json::array()}};
    for (const auto& [port, channel, effect] : tracks)
        result["tracks"].push_back(
            {{"port", port},
             {"channel", {{"channel", channel}, {"effectChannel", effect}, {"volume", 104}, {"balance", 64}}}});
    return result;
}

// Keeps the order of the changes, so the comparisons below also require ascending track order.
std::vector<int> changedTracks(const std::vector<tesk::mixer::LevelChange>& changes)
{
    std::vector<int> tracks;
    for (const auto& change : changes)
        tracks.push_back(change.track);
    return tracks;
}

TEST(MixerCommands, AVolumeChangeReachesTracksLinkedThroughSharedChannelsOnTheSamePort)
{
    // Tracks 0 and 1 meet on channel 1, which joins channels 0, 1 and 2 into one group. Track 3
    // uses the same numbers as track 0 but on port 2, so it stays out.
    const Json mix = song({{1, 0, 1}, {1, 1, 2}, {1, 5, 6}, {2, 0, 1}});
    EXPECT_EQ(tesk::mixer::linkedChannels(mix, 0), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(changedTracks(tesk::mixer::levelChanges(mix, 0, "volume", 128)), (std::vector<int>{0, 1}));
    EXPECT_EQ(changedTracks(tesk::mixer::levelChanges(mix, 2, "volume", 0)), (std::vector<int>{2}));
    EXPECT_EQ(changedTracks(tesk::mixer::levelChanges(mix, 3, "balance", 0)), (std::vector<int>{3}));
}

TEST(MixerCommands, LinkingFollowsChainsInAnyTrackOrder)
{
    // Track 0 shares nothing with track 1 directly, only through track 2, which comes later.
    const Json mix = song({{1, 0, 0}, {1, 4, 4}, {1, 0, 4}});
    // A single pass in track order would miss track 1, which is looked at before track 2 brings
    // channel 4 into the group. The search has to go on until the group stops growing.
    EXPECT_EQ(changedTracks(tesk::mixer::levelChanges(mix, 0, "volume", 8)), (std::vector<int>{0, 1, 2}));
}

TEST(MixerCommands, AnUnchangedLevelRecordsNothingAndPreviousLevelsAreKept)
{
    Json mix = song({{1, 0, 1}, {1, 1, 1}});
    mix["tracks"][1]["channel"]["balance"] = 32;
    EXPECT_TRUE(tesk::mixer::levelChanges(mix, 0, "volume", 104).empty());
    // Track 1 is linked but already at 32, so only track 0 yields a change, with 64 as its
    // previous level.
    const auto changes = tesk::mixer::levelChanges(mix, 0, "balance", 32);
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].track, 0);
    EXPECT_EQ(changes[0].previous, 64);
    EXPECT_TRUE(tesk::mixer::levelChanges(mix, 7, "volume", 0).empty());
}

TEST(MixerCommands, SliderStepsAndStoredLevels)
{
    const struct {
        const char* name;
        bool pan;
        int level;
        int position;
    } cases[] = {
        {"volume 127", false, 127, 16}, {"volume 0", false, 0, 0},    {"volume 104", false, 104, 13},
        {"volume 4 rounds up", false, 4, 1}, {"balance 0", true, 0, -8}, {"balance 127", true, 127, 8},
        {"balance 64", true, 64, 0},   {"level past the range", false, 400, 16},
    };
    // A step is eight levels, rounded to the nearest: 127 gives (127 + 4) / 8 = 16 and 4 gives 1.
    // Pan uses the same steps shifted by 8, so level 64 becomes 8 - 8 = 0.
    for (const auto& c : cases)
        EXPECT_EQ(tesk::mixer::sliderPosition(c.pan, c.level), c.position) << c.name;
    // The top position stores 128, one more than a MIDI data byte can hold, so the value has to be
    // clamped again when a message is built.
    EXPECT_EQ(tesk::mixer::storedLevel(16), 128);
    EXPECT_EQ(tesk::mixer::storedLevel(-1), 0);
    EXPECT_EQ(tesk::mixer::storedLevel(40), 128);
}

TEST(MixerCommands, SoloAndMuteDecideWhichTracksAreAudible)
{
    const struct {
        const char* name;
        std::vector<std::pair<bool, bool>> soloMute;
        std::vector<bool> audible;
    } cases[] = {
        {"nothing set", {{false, false}, {false, false}, {false, false}}, {true, true, true}},
        {"one solo", {{false, false}, {true, false}, {false, false}}, {false, true, false}},
        {"solo and mute on one track", {{false, false}, {true, true}, {false, false}}, {false, false, false}},
        {"mute without solo", {{false, true}, {false, false}, {false, false}}, {false, true, true}},
    };
    // A track sounds when it is not muted and either no track is solo or it is solo itself. Solo
    // on a muted track still silences the others, so the third row has no audible track.
    for (const auto& c : cases) {
        Json mix = song({{1, 0, 1}, {1, 2, 3}, {1, 4, 5}});
        for (std::size_t i = 0; i < c.soloMute.size(); ++i) {
            mix["tracks"][i]["isSolo"] = c.soloMute[i].first;
            mix["tracks"][i]["isMute"] = c.soloMute[i].second;
        }
        EXPECT_EQ(tesk::mixer::audibility(mix), c.audible) << c.name;
    }
}

TEST(MixerCommands, ControllersCarryChannelControllerClampedValueAndPortSlot)
{
    // From the low byte up: status 0xB0 plus channel, controller number, value, port slot. The
    // slot is the port less one, kept within 0..3: port 2 gives 1, port 0 gives 0, port 9 gives 3.
    // The value -3 becomes 0 and adds no bits.
    EXPECT_EQ(tesk::mixer::controllerMessage(3, 7, 128, 2), 0xB3U | 7U << 8 | 127U << 16 | 1U << 24);
    EXPECT_EQ(tesk::mixer::controllerMessage(0, 10, 64, 0), 0xB0U | 10U << 8 | 64U << 16);
    EXPECT_EQ(tesk::mixer::controllerMessage(15, 7, -3, 9), 0xBFU | 7U << 8 | 3U << 24);

    Json mix = song({{1, 0, 1}});
    mix["tracks"][0]["channel"]["volume"] = 128;
    mix["tracks"][0]["channel"]["effectChannel"] = 16;  // outside 0..15: no message
    const auto live = tesk::mixer::liveControllers(mix);
    ASSERT_EQ(live.size(), 2U);
    EXPECT_EQ(live[0], (Live{0, tesk::mixer::controllerMessage(0, 7, 127, 1)}));
    EXPECT_EQ(live[1], (Live{0, tesk::mixer::controllerMessage(0, 10, 64, 1)}));

    const auto preview = tesk::mixer::previewControllers(song({{1, 0, 1}}), 0, "volume", 16);
    EXPECT_EQ(preview, (std::vector<Live>{{0, tesk::mixer::controllerMessage(0, 7, 127, 1)},
                                          {0, tesk::mixer::controllerMessage(1, 7, 127, 1)}}));
}

// A dragged slider moves every track the stored change would reach, each by its own track, so that the running
// player applies it on whatever channel that track's notes play; the preview player, whose events name no score
// track, takes the same values by channel on its one port.
TEST(MixerCommands, APreviewedLevelNamesEveryTrackItReachesAndByChannelForThePreviewPlayer)
{
    // Tracks 0 and 1 share channel 1 on port 2; track 2 keeps channel 1 on port 1; track 3 is apart on port 2.
    const Json mix = song({{2, 0, 1}, {2, 1, 1}, {1, 1, 2}, {2, 5, 6}});
    const auto message = [](int channel, int port) { return tesk::mixer::controllerMessage(channel, 10, 40, port); };
    // Position 5 counts from 0 even for balance, so it stands for level 5 * 8 = 40, the value in
    // message(). Track 1 names channel 1 twice and gets its message twice.
    const auto preview = tesk::mixer::previewControllers(mix, 1, "balance", 5);
    EXPECT_EQ(preview, (std::vector<Live>{{0, message(0, 2)}, {0, message(1, 2)}, {1, message(1, 2)}, {1, message(1, 2)}}));
    // Without track and port the three messages for channel 1 are equal and collapse into one. The
    // mask clears the top byte, which holds the port slot.
    EXPECT_EQ(tesk::mixer::channelControllers(preview),
              (std::vector<Live>{{-1, message(0, 0) & 0xFFFFFFu}, {-1, message(1, 0) & 0xFFFFFFu}}));
    EXPECT_EQ(tesk::mixer::reachedTracks(mix, 3), std::vector<int>{3});
    EXPECT_TRUE(tesk::mixer::previewControllers(mix, 9, "volume", 5).empty());
}

TEST(MixerCommands, MissingOrMistypedMembersReadAsDefaults)
{
    // Both tracks fall back to port 1 and channel 0. That makes them share a channel, so the
    // volume change below reaches both.
    const Json mix{{"tracks", Json::array({Json{{"port", "x"}, {"channel", Json::array()}}, Json::object()})}};
    EXPECT_EQ(tesk::mixer::trackPort(mix["tracks"][0]), 1);
    EXPECT_EQ(tesk::mixer::channelValue(mix["tracks"][0], "volume", 104), 104);
    EXPECT_EQ(tesk::mixer::linkedChannels(mix, 0), (std::set<int>{0}));
    EXPECT_EQ(changedTracks(tesk::mixer::levelChanges(mix, 0, "volume", 8)), (std::vector<int>{0, 1}));
    EXPECT_TRUE(tesk::mixer::audibility(Json::object()).empty());
}

}
