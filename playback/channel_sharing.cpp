/*
 * Keeps for each channel the one track that sounds there, or a mark for several, and a bit for
 * channels used by a fixed setup. The constructor records the own channels, record adds plans, and
 * usable and untouched answer from what has been recorded so far.
 */
#include "playback/channel_sharing.h"

namespace tesk {

ChannelSharing::ChannelSharing(const std::vector<int>& ownChannels, const std::vector<bool>& fixedSetup)
    : own_(ownChannels)
    , fixed_(fixedSetup)
{
    // The array has no initial values, and record reads an entry before it writes it.
    user_.fill(nobody);
    for (std::size_t t = 0; t < own_.size(); ++t)
        record(t, own_[t]);
}

std::uint16_t ChannelSharing::usable(std::size_t track, std::uint16_t candidates) const
{
    const int own = track < own_.size() ? own_[track] : -1;
    std::uint16_t result = 0;
    for (int channel = 0; channel < 16; ++channel) {
        if ((candidates >> channel & 1) == 0)
            continue;
        const int user = user_[std::size_t(channel)];
        const bool alone = user == nobody || user == int(track);
        const bool besideFixed = (fixedUsers_ >> channel & 1) != 0;
        if (channel == own || (fixedSetup(track) ? alone : !besideFixed))
            result |= std::uint16_t(1 << channel);
    }
    return result;
}

std::uint16_t ChannelSharing::untouched(std::size_t track, std::uint16_t candidates) const
{
    std::uint16_t result = 0;
    for (int channel = 0; channel < 16; ++channel) {
        const int user = user_[std::size_t(channel)];
        if ((candidates >> channel & 1) != 0 && (user == nobody || user == int(track)))
            result |= std::uint16_t(1 << channel);
    }
    return result;
}

void ChannelSharing::record(std::size_t track, const ChannelPlan& plan)
{
    for (const SpanChannel& placed : plan)
        record(track, placed.channel);
}

void ChannelSharing::record(std::size_t track, int channel)
{
    if (channel < 0 || channel > 15)
        return;
    int& user = user_[std::size_t(channel)];
    // A second track turns the entry into several, which equals no track index and so stays:
    // tracks 0 and 1 on channel 3 leave 0, then several.
    user = user == nobody || user == int(track) ? int(track) : several;
    if (fixedSetup(track))
        fixedUsers_ |= std::uint16_t(1 << channel);
}

}
