#include "playback/preview/chord_audition.h"

#include "playback/effect_channels.h"
#include "playback/midi_message.h"

#include <algorithm>

namespace tesk::preview {

namespace {

int chordTrackInt(const Json& object, const char* key, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return fallback;
    const std::int64_t value = found->get<std::int64_t>();
    return value >= -1000000 && value <= 1000000 ? int(value) : fallback;
}

}

PlaybackSequence chordAuditionSequence(const Json& track, const std::vector<int>& pitches)
{
    using namespace midiMessage;
    PlaybackSequence sequence;
    sequence.tempos = {{0, 120}};
    const auto percussion = track.is_object() ? track.find("isPercussionTrack") : track.end();
    const bool drums = track.is_object() && percussion != track.end() && percussion->is_boolean()
        && percussion->get<bool>();
    const Json empty = Json::object();
    const auto channelMember = track.is_object() ? track.find("channel") : track.end();
    const Json& channelObject = track.is_object() && channelMember != track.end() ? *channelMember : empty;
    const int stored = chordTrackInt(channelObject, "channel", 0);
    const int channel = drums ? 9 : ((stored % 16) + 16) % 16;
    appendChannelSetup(sequence, channel, chordTrackInt(channelObject, "instrument", 0),
                       chordTrackInt(channelObject, "bank", 0), chordTrackInt(channelObject, "volume", 100),
                       chordTrackInt(channelObject, "balance", 64), 0, 0);
    append(sequence, 0, controlChange(channel, 11, 127), 1, -1);
    append(sequence, 0, pack(0xE0 | channel, 0, 64), 1, -1);
    for (const int pitch : pitches)
        append(sequence, 0, pack(0x90 | channel, pitch & 127, 95), 3, -1);
    for (const int pitch : pitches)
        append(sequence, 960, pack(0x80 | channel, pitch & 127, 0), 2, -1);
    std::stable_sort(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    sequence.length = 960;
    return sequence;
}

}
