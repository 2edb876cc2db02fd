/*
 * Builds a short event list that sounds all the given pitches at tick 0 and releases them at tick
 * 960. The channel setup and two more channel messages share tick 0 with the note-ons, so each
 * event's order number decides what is sent first.
 */
#include "playback/preview/chord_audition.h"

#include "playback/effect_channels.h"
#include "playback/preview/audition_track.h"
#include "playback/midi_message.h"

#include <algorithm>

namespace tesk::preview {

PlaybackSequence chordAuditionSequence(const Json& track, const std::vector<int>& pitches)
{
    using namespace midiMessage;
    PlaybackSequence sequence;
    sequence.tempos = {{0, 120}};
    const bool drums = isAuditionPercussion(track);
    const Json& channelObject = auditionChannel(track);
    const int stored = auditionTrackInt(channelObject, "channel", 0);
    // The second modulo brings a negative stored channel into 0..15: 17 gives 1, and -1 gives 15.
    const int channel = drums ? 9 : ((stored % 16) + 16) % 16;
    appendChannelSetup(sequence, channel, auditionTrackInt(channelObject, "instrument", 0),
                       auditionTrackInt(channelObject, "bank", 0), auditionTrackInt(channelObject, "volume", 100),
                       auditionTrackInt(channelObject, "balance", 64), 0, 0);
    append(sequence, 0, controlChange(channel, 11, 127), 1, -1);
    append(sequence, 0, pack(0xE0 | channel, 0, 64), 1, -1);
    for (const int pitch : pitches)
        append(sequence, 0, pack(0x90 | channel, pitch & 127, 95), 3, -1);
    for (const int pitch : pitches)
        append(sequence, 960, pack(0x80 | channel, pitch & 127, 0), 2, -1);
    // Stable, so events equal in tick and order, such as the chord's note-ons, keep the order they
    // were appended in.
    std::stable_sort(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    sequence.length = 960;
    return sequence;
}

}
