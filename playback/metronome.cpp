// The metronome's clicks: one per beat of every played bar, accented on beat 1, on the percussion channel.
#include "playback/playback_sequence.h"

#include "model/score.h"
#include "playback/midi_message.h"

#include <algorithm>

// Takes the bars from the first track and appends to the events already there, so the note
// numbers, velocities and length must be set before the call.
void PlaybackSequence::addMetronome(const tesk::Score& score, int port)
{
    if (score.tracks.empty())
        return;
    const std::vector<tesk::Measure>& bars = score.tracks.front().measures;
    std::vector<PlaybackSegment> played = segments;
    // Without an unrolled order, the bars play once as written, moved back by scoreOffset.
    if (played.empty())
        for (std::size_t i = 0; i < bars.size(); ++i)
            played.push_back({bars[i].start - scoreOffset, bars[i].start, bars[i].length, int(i)});

    // A port outside 1..4 goes to the nearest one: 0 gives slot 0 and 9 gives slot 3.
    const int slot = std::clamp(port, 1, 4) - 1;
    for (const PlaybackSegment& segment : played) {
        if (segment.bar < 0 || std::size_t(segment.bar) >= bars.size())
            continue;
        const tesk::Measure& bar = bars[std::size_t(segment.bar)];
        int beats = 0;
        std::int64_t beatTicks = 0;
        std::int64_t clickTicks = 0;
        // 12/8 is felt in four dotted quarters: 4 x 1440 ticks fill the bar's 12 x 480.
        if (bar.numerator == 12 && bar.denominator == 8) {
            beats = 4;
            beatTicks = 1440;
            clickTicks = 96;
        } else {
            if (bar.numerator < 1)
                continue;
            beats = bar.numerator;
            beatTicks = std::max(1, 3840 / std::max(1, bar.denominator < 2 ? 1 : bar.denominator));
            // In 7/8 a beat is 480 ticks and the click min(120, 96) = 96. The floor of 1 keeps
            // very short beats from giving a click of no length.
            clickTicks = bar.denominator > 480 ? 1 : std::min<std::int64_t>(beatTicks / 4, 96);
        }
        for (int k = 0; k < beats; ++k) {
            const std::int64_t t = segment.playedStart + k * beatTicks;
            // A bar shorter than its time signature gets just the beats that start inside it.
            if (t >= length || k * beatTicks >= segment.length)
                break;
            const int note = k == 0 ? clickAccentNote : clickNote;
            const int velocity = k == 0 ? clickAccentVelocity : clickVelocity;
            events.push_back({t, tesk::midiMessage::withPortSlot(tesk::midiMessage::pack(0x99, note, velocity), slot), 3, -2});
            events.push_back({std::min(t + clickTicks, length),
                              tesk::midiMessage::withPortSlot(tesk::midiMessage::pack(0x89, note, 0), slot), 2, -2});
        }
    }
    // At one tick the note-off (order 2) goes before the note-on (order 3), or it would silence
    // the new click.
    std::stable_sort(events.begin(), events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return a.order < b.order;
    });
}
