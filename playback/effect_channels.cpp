/*
 * Finds a free channel for a note and writes the messages that give a channel its sound.
 * BusyIntervals holds the occupied time of one channel, and chooseEffectChannel both queries and
 * fills it, so earlier calls limit later ones. The lane functions convert between played and score
 * ticks and append to the sequence in their LaneContext, or do nothing when the track is not
 * audible. A note start gets the state in force, while emitLaneChanges adds only what changes
 * inside a window.
 */
#include "playback/effect_channels.h"

#include "playback/midi_message.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tesk {

namespace {

// The controller each lane plays as, from "instrument" (a program change) to "tremolo"; playback sends the first three.
constexpr std::array<int, 7> laneControllers{-1, 7, 10, 93, 91, 95, 92};

int midiValue(double value)
{
    const double rounded = std::round(value);
    // Written as a negation so that NaN also gives 0. Both bounds are tested before the cast,
    // which is undefined for a double outside the range of int.
    if (!(rounded > 0.0))
        return 0;
    return rounded >= 127.0 ? 127 : int(rounded);
}

void appendLaneValue(const LaneContext& context, int laneIndex, int channel, std::int64_t tick, double value)
{
    const int v = midiValue(value);
    // Lane 0 has no controller, its table entry being -1, so it must go out as a program change.
    if (laneIndex == 0)
        midiMessage::append(*context.sequence, tick, midiMessage::programChange(channel, v), 2, context.track);
    else
        midiMessage::append(*context.sequence, tick,
                            midiMessage::controlChange(channel, laneControllers[std::size_t(laneIndex)], v), 1,
                            context.track);
}

// The instrument, volume and balance in force at a played tick: every lane, or only those that change.
void appendLanesAt(const LaneContext& context, std::int64_t tick, int channel, bool every)
{
    if (!context.audible)
        return;
    // Score tick firstTick is played at leadIn: with firstTick 3840 and leadIn 960, played tick
    // 960 reads the lanes at 3840.
    const std::int64_t scoreTick = tick + context.timing.firstTick - context.timing.leadIn;
    for (int laneIndex = 0; laneIndex < 3; ++laneIndex) {
        const mixing::Lane& lane = context.lanes->lanes[std::size_t(laneIndex)];
        if (!every && lane.changes.empty())
            continue;
        appendLaneValue(context, laneIndex, channel, tick, lane.valueAt(scoreTick));
    }
}

}

bool BusyIntervals::isFree(std::int64_t start, std::int64_t end) const
{
    // The intervals are disjoint, so only two neighbours matter: the last one starting at or
    // before start, and the first one after it. Ends are exclusive, so with [0, 100) taken, [100,
    // 200) is still free.
    auto after = intervals_.upper_bound(start);
    if (after != intervals_.begin() && std::prev(after)->second > start)
        return false;
    return after == intervals_.end() || after->first >= end;
}

bool BusyIntervals::isFreeApart(std::int64_t start, std::int64_t end, int owner) const
{
    const auto another = [owner](const std::map<std::int64_t, int>& edges, std::int64_t tick) {
        const auto found = edges.find(tick);
        return found != edges.end() && found->second != owner;
    };
    // Without an owner the plain test is enough; a track's own notes may touch each other.
    return isFree(start, end) && (owner < 0 || (!another(ownerEnds_, start) && !another(ownerStarts_, end)));
}

void BusyIntervals::insert(std::int64_t start, std::int64_t end, int owner)
{
    if (start >= end)
        return;
    // The note's own edges are stored before merging widens start and end, since isFreeApart needs
    // the ticks where single notes begin and stop.
    if (owner >= 0) {
        ownerStarts_[start] = owner;
        ownerEnds_[end] = owner;
    }
    auto it = intervals_.upper_bound(start);
    if (it != intervals_.begin() && std::prev(it)->second >= start)
        --it;
    // Absorbs every interval that overlaps or touches: adding [100, 200) to [0, 100) and [200,
    // 300) leaves only [0, 300). An interval with the same start is erased too, so the emplace
    // below cannot fail on an existing key.
    while (it != intervals_.end() && it->first <= end) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        it = intervals_.erase(it);
    }
    intervals_.emplace(start, end);
}

void appendChannelSetup(PlaybackSequence& sequence, int channel, int program, int bank, int volume, int balance,
                        int /*chorus*/, int /*reverb*/, int bendRange)
{
    using namespace midiMessage;
    // The bank goes before the program change that applies it. Controllers 101 and 100 select
    // parameter 0, 6 and 38 set its semitones and cents, and 127 in both deselects it, so that
    // later data entry cannot alter the range. dropUnchangedControllers recognises these six
    // messages only in this unbroken order. A negative program is raised to 0 before the mask,
    // which would turn -1 into 127.
    const std::uint32_t messages[] = {
        controlChange(channel, 0, bank & 0x7F), programChange(channel, std::max(program, 0) & 0x7F),
        controlChange(channel, 7, volume & 0x7F), controlChange(channel, 10, balance & 0x7F),
        controlChange(channel, 101, 0),           controlChange(channel, 100, 0),
        controlChange(channel, 6, bendRange & 0x7F), controlChange(channel, 38, 0),
        controlChange(channel, 101, 127),         controlChange(channel, 100, 127),
    };
    for (std::uint32_t message : messages)
        append(sequence, 0, message, 0, -1);
}

int chooseEffectChannel(PortBusy& busy, int trackChannel, int effectChannel, std::int64_t start, std::int64_t end,
                        std::uint16_t spare, int owner)
{
    if (start >= end)
        return -1;
    // A successful take also reserves the interval, so it must run only for a channel that will be
    // used. Channel 9, counted from 0, is the percussion channel of General MIDI.
    const auto take = [&](int candidate, bool shared) {
        if (candidate < 0 || candidate > 15 || candidate == 9)
            return false;
        BusyIntervals& intervals = busy[std::size_t(candidate)];
        if (!(shared ? intervals.isFreeApart(start, end, owner) : intervals.isFree(start, end)))
            return false;
        intervals.insert(start, end, owner);
        return true;
    };
    // With [0, 480) taken on the track's channel, a note over [240, 720) goes to the effect
    // channel if that is free, while one over [480, 960) stays on the track's.
    for (int candidate : {trackChannel, effectChannel})
        if (take(candidate, false))
            return candidate;
    for (int candidate = 0; candidate < 16; ++candidate)
        if ((spare >> candidate & 1) != 0 && take(candidate, true))
            return candidate;
    return -1;
}

void emitLaneChanges(const mixing::Lane& lane, int laneIndex, const LaneContext& context, int channel,
                     std::int64_t windowStart, std::int64_t windowEnd, std::int64_t lastScoreTick)
{
    if (!context.audible || lane.changes.empty())
        return;
    const std::int64_t toScore = context.timing.firstTick - context.timing.leadIn;
    const auto inWindow = [&](std::int64_t played) { return played >= windowStart && played < windowEnd; };
    // A change's steps never reach the next change, so the first change that can matter is the last one at or
    // before the window's start.
    auto it = lane.changes.upper_bound(windowStart + toScore);
    if (it != lane.changes.begin())
        --it;
    for (; it != lane.changes.end() && it->first <= lastScoreTick; ++it) {
        const std::int64_t l = it->first;
        const std::int64_t played = l - toScore;
        if (played >= windowEnd)
            break;
        const mixing::Change& change = it->second;
        // A ramp gives way to the change after it; the last one may run through lastScoreTick
        // itself.
        const std::int64_t next = std::next(it) == lane.changes.end() ? lastScoreTick + 1 : std::next(it)->first;
        if (change.duration <= 0) {
            if (inWindow(played))
                appendLaneValue(context, laneIndex, channel, played, change.value);
            continue;
        }
        const double from = lane.valueAt(l);
        if (inWindow(played))
            appendLaneValue(context, laneIndex, channel, played, from);
        // One step per unit, and at least one even when the value stays the same. From 64 to 68
        // with duration 2, the span is 1920 ticks and 65, 66, 67 and 68 follow at offsets 480,
        // 960, 1440 and 1920.
        const std::int64_t steps = std::max<std::int64_t>(1, std::int64_t(std::ceil(std::abs(change.value - from))));
        const std::int64_t span = std::int64_t(change.duration) * 960;
        for (std::int64_t k = 1; k <= steps; ++k) {
            // Multiplying before dividing keeps rounding from adding up, and the last step lands
            // exactly on the span.
            const std::int64_t offset = span * k / steps;
            if (l + offset >= next || l + offset > lastScoreTick)
                break;
            if (played + offset >= windowEnd)
                break;
            // Steps before the window are passed over, not gathered into a value at its start.
            if (inWindow(played + offset))
                appendLaneValue(context, laneIndex, channel, played + offset,
                                from + (change.value - from) * double(k) / double(steps));
        }
    }
}

void appendMixAtNoteStart(const LaneContext& context, std::int64_t tick, int channel)
{
    appendLanesAt(context, tick, channel, channel != context.trackChannel);
}

void appendSoundAtNoteStart(const LaneContext& context, std::int64_t tick, int channel, int bank)
{
    if (!context.audible)
        return;
    // The bank comes first and with a lower order than the program change, which picks its sound
    // from the bank selected before it.
    midiMessage::append(*context.sequence, tick, midiMessage::controlChange(channel, 0, bank), 1, context.track);
    appendLanesAt(context, tick, channel, true);
}

}
