/*
 * Builds small self-contained playback sequences in memory, each with a single 120 bpm tempo and
 * its own length. The builders start from a common base and append packed MIDI messages with a
 * tick and an order number, which settles the sequence of events sharing a tick. The track lookup
 * only chooses pitches and doubling, in the form the pitch sequence builder takes as arguments.
 */
#include "playback/preview/audition_sequence.h"

#include <algorithm>

namespace tesk::preview {

namespace {

PlaybackSequence auditionBase(std::int64_t length)
{
    PlaybackSequence sequence;
    sequence.tempos = {{0, 120}};
    sequence.length = length;
    return sequence;
}

// Packs the status into the low byte and the data into the next two: 0x90, 60, 95 becomes
// 0x5F3C90. Data is cut to 7 bits, so 128 turns into 0, and the bits from 24 up stay 0, which
// means port slot 0.
std::uint32_t shortMessage(int status, int data1, int data2)
{
    return std::uint32_t(status & 0xFF) | std::uint32_t(data1 & 0x7F) << 8 | std::uint32_t(data2 & 0x7F) << 16;
}

}

PlaybackSequence buildAuditionSequence(const std::vector<std::int32_t>& pitches, std::int32_t channel,
                                       std::int32_t program, std::int32_t bank, bool octaveDoubling)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 15.
    const int reduced = ((channel % 16) + 16) % 16;
    PlaybackSequence sequence = auditionBase(std::max<std::int64_t>(384, 480 * std::int64_t(pitches.size())));
    // The bank select has to come before the program change, since a device applies the bank with
    // the next program.
    sequence.events.push_back({0, shortMessage(0xB0 | reduced, 0, bank), 0, -1});
    if (program >= 0)
        sequence.events.push_back({0, shortMessage(0xC0 | reduced, program, 0), 1, -1});
    int order = 2;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        const std::int64_t tick = 480 * std::int64_t(i);
        // Each note ends 96 ticks before the next one starts, so repeated pitches are struck
        // separately.
        const auto sound = [&](int pitch) {
            sequence.events.push_back({tick, shortMessage(0x90 | reduced, pitch, 95), order, -1});
            sequence.events.push_back({tick + 384, shortMessage(0x80 | reduced, pitch, 0), order + 1, -1});
            order += 2;
        };
        const int pitch = pitches[i];
        if (pitch < 0 || pitch > 127)
            continue;
        sound(pitch);
        if (octaveDoubling && pitch + 12 <= 127)
            sound(pitch + 12);
    }
    // A doubled pitch is appended after the note-off of its lower note, so the ticks are out of
    // order until this sort.
    std::stable_sort(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    return sequence;
}

InstrumentAudition instrumentAudition(const tesk::Json& track)
{
    // A missing key or a value that is not a boolean counts as false.
    const auto flag = [&](const char* key) {
        const auto found = track.find(key);
        return found != track.end() && found->is_boolean() && found->get<bool>();
    };
    if (flag("isPercussionTrack"))
        return {{36, 38, 42}, false};
    return {{60, 64, 67}, flag("is12StringedRivareTrack")};
}

PlaybackSequence metronomeAuditionSequence(int note, int velocity)
{
    PlaybackSequence sequence = auditionBase(240);
    sequence.events.push_back({0, shortMessage(0x99, note, velocity), 0, -1});
    sequence.events.push_back({240, shortMessage(0x89, note, 0), 1, -1});
    return sequence;
}

// The note-off falls on the sequence's length, 960 ticks or 500 ms at 120 bpm.
PlaybackSequence outputAuditionSequence()
{
    PlaybackSequence sequence = auditionBase(960);
    sequence.events.push_back({0, shortMessage(0xC0, 24, 0), 0, -1});
    sequence.events.push_back({0, shortMessage(0x90, 64, 95), 1, -1});
    sequence.events.push_back({960, shortMessage(0x80, 64, 0), 2, -1});
    return sequence;
}

}
