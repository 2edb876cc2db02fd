#include "playback/channel_sharing.h"

#include <gtest/gtest.h>

namespace {

std::uint16_t bits(std::initializer_list<int> channels)
{
    std::uint16_t mask = 0;
    for (int channel : channels)
        mask |= std::uint16_t(1 << channel);
    return mask;
}

// A plan whose spans sound on the given channels.
tesk::ChannelPlan soundingOn(std::initializer_list<int> channels)
{
    tesk::ChannelPlan plan;
    for (int channel : channels)
        plan.push_back({false, channel, -1, false});
    return plan;
}

}

TEST(ChannelSharing, WithoutAFixedSetupEveryChannelIsOfferedAsBefore)
{
    // Three tracks on channels 0, 2 and 4; track 2 has glided on channel 5 already. Playback and an export without
    // clean tracks keep every choice: a track may glide beside the others, which re-send their sound.
    tesk::ChannelSharing sharing({0, 2, 4}, {});
    sharing.record(1, soundingOn({5}));
    for (std::size_t track = 0; track < 3; ++track)
        EXPECT_EQ(sharing.usable(track, 0xFFFF), 0xFFFF) << "track " << track + 1;
}

TEST(ChannelSharing, ATrackWithAFixedSetupSharesNoChannelButTheOneNamedAsOwnByBoth)
{
    // Tracks on channels 0, 2, 4 and 0 again (tracks 1 and 4 share channel 0 by the score's own choice); track 1's
    // and track 3's setups are fixed at the start. Track 2 has glided on channel 5, track 3 on channel 6.
    tesk::ChannelSharing sharing({0, 2, 4, 0}, {true, false, true});
    sharing.record(1, soundingOn({2, 5}));
    sharing.record(2, soundingOn({4, 6, -1}));
    struct Case {
        const char* name;
        std::size_t track;
        std::uint16_t candidates;
        std::uint16_t usable;
    };
    const Case cases[] = {
        {"a fixed track keeps its own channel, though another track names it too", 0, bits({0}), bits({0})},
        {"a fixed track takes no other track's own channel", 0, bits({2, 4}), 0},
        {"a fixed track takes no channel another track glided on", 0, bits({5, 6}), 0},
        {"a fixed track takes a channel nobody sounds on", 0, bits({1, 7, 15}), bits({1, 7, 15})},
        {"a fixed track takes again a channel it glided on", 2, bits({6}), bits({6})},
        {"another track takes no channel a fixed track sounds on", 1, bits({0, 4, 6}), bits({})},
        {"another track takes channels no fixed track sounds on", 1, bits({1, 5, 7}), bits({1, 5, 7})},
        {"a track naming a fixed track's channel as its own keeps it", 3, bits({0}), bits({0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sharing.usable(c.track, c.candidates), c.usable) << c.name;
}
