/*
 * Turns the ticks of a playback sequence into the millisecond times at which its messages are due.
 * A tempo map is built once from a tempo list and then answers lookups in both directions; the
 * schedule builder asks it for each event it keeps and adds the delay of the port slot held in the
 * message. Port merging rewrites that slot inside the messages, so merging before scheduling also
 * decides which delay applies. The trainer functions yield a scaled tempo list for one loop pass,
 * from which a tempo map can be built.
 */
#include "playback/player/schedule.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

#include "playback/player/note_keys.h"

namespace tesk::midi {

TempoMap::TempoMap(const std::vector<PlaybackTempo>& tempos)
{
    double ms = 0.0;
    std::int64_t from = 0;
    std::int32_t bpm = 120;
    for (const PlaybackTempo& tempo : tempos) {
        if (tempo.tick > from) {
            // Ticks count 960 to the beat, so 480 ticks at 120 bpm add 250 ms. The stretch is
            // charged at the old tempo, which is why bpm is updated only afterwards.
            ms += double(tempo.tick - from) * 60000.0 / (double(bpm) * 960.0);
            from = tempo.tick;
        }
        // The floor of 1 keeps the divisions by bpm finite.
        bpm = std::max(1, tempo.bpm);
        // A further entry at the same tick, or one that lies behind it, replaces the tempo there,
        // so span ticks strictly increase and the binary searches stay valid.
        if (spans.back().tick == from)
            spans.back() = {from, ms, bpm};
        else
            spans.push_back({from, ms, bpm});
    }
}

double TempoMap::time(std::int64_t tick) const
{
    // The last span that starts before the tick: a change at the tick itself has not yet taken time.
    auto it = std::lower_bound(spans.begin(), spans.end(), tick,
                               [](const Span& span, std::int64_t value) { return span.tick < value; });
    if (it != spans.begin())
        --it;
    // Ticks before 0 count as 0 and give 0 ms.
    const std::int64_t ticks = std::max<std::int64_t>(tick - it->tick, 0);
    return it->start + double(ticks) * 60000.0 / (double(it->bpm) * 960.0);
}

std::int64_t TempoMap::tickAt(double milliseconds) const
{
    // Picks the last span starting at or before the time. With 120 bpm from tick 0, 250 ms gives
    // tick 480; a partial tick is dropped and a negative time gives tick 0.
    auto it = std::upper_bound(spans.begin(), spans.end(), milliseconds,
                               [](double value, const Span& span) { return value < span.start; });
    if (it != spans.begin())
        --it;
    const double elapsed = std::max(0.0, milliseconds - it->start);
    return it->tick + std::int64_t(std::trunc(double(it->bpm) * elapsed * 960.0 / 60000.0));
}

PortTiming portTiming(const std::array<int, 4>& ports, const std::array<int, 4>& delays)
{
    PortTiming timing;
    for (std::size_t k = 0; k < 4; ++k) {
        timing.delay[k] = double(std::clamp(delays[k], -500, 500));
        // Only slots with a port raise the base: delays of -200 and 50 on used slots give 200, and
        // without negative delays it stays 0.
        if (ports[k] >= 0)
            timing.base = std::max(timing.base, -timing.delay[k]);
    }
    return timing;
}

int mergedSlot(int slot, const std::array<int, 4>& ports)
{
    if (slot < 1 || slot > 3)
        return slot;
    for (int j = 0; j < slot; ++j)
        if (ports[std::size_t(j)] == ports[std::size_t(slot)])
            return j;
    return slot;
}

std::uint32_t mergedMessage(std::uint32_t message, const std::array<int, 4>& ports)
{
    // Bits 24 and 25 carry the slot; the other bits pass through untouched.
    const int slot = int((message >> 24) & 0x3);
    const int merged = mergedSlot(slot, ports);
    if (merged == slot)
        return message;
    return (message & ~(0x3u << 24)) | (std::uint32_t(merged) << 24);
}

void mergeEqualPorts(PlaybackSequence& sequence, const std::array<int, 4>& ports)
{
    // When all four ports differ no message can change, so the pass over the events is skipped.
    if (ports[1] != ports[0] && ports[2] != ports[0] && ports[2] != ports[1] && ports[3] != ports[0] &&
        ports[3] != ports[1] && ports[3] != ports[2])
        return;
    for (PlaybackEvent& event : sequence.events)
        event.message = mergedMessage(event.message, ports);
}

// Moves from the start percent towards the target and stops there, upwards or downwards: 50 to 100
// in steps of 10 gives 80 on pass 3 and 100 from pass 5. A negative step or pass counts as 0, and
// the 64-bit product cannot overflow.
std::int32_t trainerPercent(const PlaybackSequence& sequence, std::int32_t pass)
{
    const std::int64_t start = sequence.trainerStartPercent;
    const std::int64_t target = sequence.trainerTargetPercent;
    const std::int64_t advance = std::int64_t(std::max(0, sequence.trainerStepPercent)) * std::max(0, pass);
    if (target < start)
        return std::int32_t(std::max(start - advance, target));
    return std::int32_t(std::min(start + advance, target));
}

std::vector<PlaybackTempo> trainerTempos(const PlaybackSequence& sequence, std::int32_t pass)
{
    // Scaling starts from the base tempos on each call, so passes do not compound; 80 percent of
    // 95 bpm is 76.
    std::vector<PlaybackTempo> tempos = sequence.baseTempos;
    const double percent = trainerPercent(sequence, pass);
    for (PlaybackTempo& tempo : tempos)
        tempo.bpm = std::max(1, std::int32_t(std::round(percent * double(tempo.bpm) / 100.0)));
    return tempos;
}

std::vector<ScheduleEntry> buildSchedule(const PlaybackSequence& sequence, const TempoMap& tempoMap, std::int64_t start,
                                         const PortTiming& timing)
{
    const auto& events = sequence.events;
    const auto delayOf = [&](const PlaybackEvent& event) { return timing.delay[(event.message >> 24) & 0x3]; };
    std::vector<ScheduleEntry> schedule;
    if (!sequence.loopEnabled) {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].tick >= start)
                schedule.push_back({std::uint32_t(i), tempoMap.time(events[i].tick) + delayOf(events[i])});
    } else {
        const std::int64_t loopEnd = sequence.loopEnd;
        const double loopEndTime = tempoMap.time(loopEnd);
        const double lastTickTime = tempoMap.time(loopEnd - 1);
        // Note-offs pair with the oldest unmatched note-on of their track, slot, channel and note.
        std::map<std::tuple<std::int32_t, std::uint32_t>, std::deque<bool>> open;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const PlaybackEvent& event = events[i];
            const std::uint32_t message = event.message;
            if (isNoteOn(message)) {
                // A note struck outside the loop is queued too, as false, so that its note-off
                // uses up its own entry and not that of a later strike.
                const bool inside = start <= event.tick && event.tick < loopEnd;
                open[{event.track, noteKey(message)}].push_back(inside);
                if (inside)
                    schedule.push_back({std::uint32_t(i), tempoMap.time(event.tick) + delayOf(event)});
                continue;
            }
            if (isNoteOff(message)) {
                bool inside = false;
                auto found = open.find({event.track, noteKey(message)});
                if (found != open.end() && !found->second.empty()) {
                    inside = found->second.front();
                    found->second.pop_front();
                }
                // Drops note-offs whose note was not struck in the loop or has no open entry.
                if (!inside)
                    continue;
                // At a steady 120 bpm with the loop end at tick 3840 (2000 ms), such a note-off is
                // due at 1999.479 ms without delay, and at 1999.999 ms with a delay of 100 ms.
                if (event.tick >= loopEnd)
                    schedule.push_back({std::uint32_t(i), std::min(loopEndTime - 0.001, lastTickTime + delayOf(event))});
                else if (start <= event.tick)
                    schedule.push_back({std::uint32_t(i), tempoMap.time(event.tick) + delayOf(event)});
                continue;
            }
            if (start <= event.tick && event.tick < loopEnd)
                schedule.push_back({std::uint32_t(i), tempoMap.time(event.tick) + delayOf(event)});
        }
    }
    // Different slot delays can put a later event ahead of an earlier one. Events due at the same
    // time keep their sequence order.
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.time < b.time; });
    return schedule;
}

bool isMetronomeEvent(const PlaybackEvent& event)
{
    return event.track == -2;
}

bool hasMetronome(const PlaybackSequence& sequence)
{
    return std::any_of(sequence.events.begin(), sequence.events.end(), isMetronomeEvent);
}

}
