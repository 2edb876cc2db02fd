/*
 * Lays the given notes end to end, 480 ticks each, after an optional program change at tick 0.
 * Events are appended in playing order, so no sort follows.
 */
#include "playback/preview/scale_audition.h"

#include "playback/midi_message.h"
#include "playback/preview/audition_track.h"

namespace tesk::preview {

PlaybackSequence scaleAuditionSequence(const Json& track, const std::vector<int>& notes)
{
    using namespace midiMessage;
    PlaybackSequence sequence;
    sequence.tempos = {{0, 120}};
    const bool drums = isAuditionPercussion(track);
    const Json& channelObject = auditionChannel(track);
    const int stored = auditionTrackInt(channelObject, "channel", 0);
    const int channel = drums ? 0 : ((stored % 16) + 16) % 16;
    const int program = drums ? 24 : auditionTrackInt(channelObject, "instrument", 24);
    if (program >= 0)
        append(sequence, 0, programChange(channel, program & 0x7F), 0, -1);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const std::int64_t start = 480 * std::int64_t(k);
        // The order numbers keep a release ahead of the next strike at a shared tick: at 480 the
        // first note ends with order 2 and the second starts with 3, so a repeated pitch sounds
        // again.
        append(sequence, start, pack(0x90 | channel, notes[k] & 0x7F, 95), int(2 * k + 1), -1);
        append(sequence, start + 480, pack(0x80 | channel, notes[k] & 0x7F, 0), int(2 * k + 2), -1);
    }
    // An empty list still lasts one note's length.
    sequence.length = std::max<std::int64_t>(480, 480 * std::int64_t(notes.size()));
    return sequence;
}

}
