/*
 * Turns a lane's changes into ramps and reads values from them, either at one tick or as a walk of
 * rounded steps. finalize() resolves the changes in tick order into segments, and valueAt()
 * searches those, or resolves the changes on the way while the counts differ. The step walk takes
 * its starting values from valueAt() and feeds the tempo list.
 */
#include "playback/mix_lane.h"

#include <algorithm>
#include <cmath>

namespace tesk::mixing {

namespace {

constexpr std::int64_t ticksPerQuarter = 960;

// From 80 to 100 over ticks 960 to 1920, tick 1440 gives 90. At the end tick and after it, and for
// a segment of no length, the target holds.
double valueInSegment(const LaneSegment& segment, std::int64_t tick)
{
    if (tick < segment.end && segment.start < segment.end) {
        const double fraction = std::clamp(double(tick - segment.start) / double(segment.end - segment.start), 0.0, 1.0);
        return segment.from + (segment.to - segment.from) * fraction;
    }
    return segment.to;
}

// The end is not cut at the next change; a following change starts from wherever this ramp has got
// to by then.
LaneSegment resolve(std::int64_t tick, const Change& change, double before)
{
    return {tick, tick + std::int64_t(change.duration) * ticksPerQuarter, std::isnan(change.from) ? before : change.from,
            change.value};
}

// Steps are whole bpm; outside values are pinned so that every later conversion to an integer is defined.
std::int32_t boundedBpm(double rounded, double highest)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 1.
    if (!(rounded >= 1.0))
        return 1;
    return std::int32_t(std::min(rounded, highest));
}

}

double Lane::valueAt(std::int64_t tick) const
{
    if (changes.empty())
        return initial;
    // Equal counts are taken to mean that the segments are current, so a change edited in place
    // shows up after the next finalize().
    if (segments.size() == changes.size()) {
        // Finds the first segment that starts after the tick; the one before it is in force. If
        // there is none before it, the lane still has its initial value.
        auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                      [](std::int64_t t, const LaneSegment& s) { return t < s.start; });
        if (after == segments.begin())
            return initial;
        return valueInSegment(*std::prev(after), tick);
    }
    // Changed since it was finalized: resolve the ramps on the way instead.
    bool any = false;
    LaneSegment last;
    for (const auto& [at, change] : changes) {
        if (at > tick)
            break;
        last = resolve(at, change, any ? valueInSegment(last, at) : initial);
        any = true;
    }
    return any ? valueInSegment(last, tick) : initial;
}

void Lane::finalize()
{
    segments.clear();
    segments.reserve(changes.size());
    // The previous segment is read at this change's tick, so an interrupted ramp hands over its
    // value part way.
    for (const auto& [at, change] : changes)
        segments.push_back(resolve(at, change, segments.empty() ? initial : valueInSegment(segments.back(), at)));
}

void Lane::forEachStep(std::int64_t lastTick, const std::function<void(std::int64_t, double)>& visit) const
{
    for (auto it = changes.begin(); it != changes.end() && it->first <= lastTick; ++it) {
        const std::int64_t t = it->first;
        const Change& change = it->second;
        // The last change has no successor, so its ramp is bounded by lastTick alone.
        const std::int64_t next = std::next(it) == changes.end() ? lastTick + 1 : std::next(it)->first;
        if (change.duration < 1) {
            visit(t, std::round(change.value));
            continue;
        }
        const double from = valueAt(t);
        const double target = change.value;
        visit(t, std::round(from));
        const std::int64_t span = std::int64_t(change.duration) * ticksPerQuarter;
        // At least one step, so that a ramp between equal values does not divide by zero. From 100
        // to 120 over one quarter gives 20 steps, 48 ticks apart.
        const double steps = std::max(1.0, std::ceil(std::abs(target - from)));
        const auto stepValue = [&](double i) { return std::round(from + (target - from) * i / steps); };
        if (steps <= double(span)) {
            const std::int64_t n = std::int64_t(steps);
            for (std::int64_t i = 1; i <= n; ++i) {
                const std::int64_t u = t + std::int64_t(static_cast<__int128>(span) * i / n); // wide: spans of long ramps
                if (u >= next || u > lastTick)
                    break;
                visit(u, stepValue(double(i)));
            }
            continue;
        }
        // More steps than ticks: several steps share a tick (the first ones even the change's own) and the last of
        // them stands, so visit each tick once with its last step rather than walking an unbounded number of steps.
        for (std::int64_t k = 0; k <= span; ++k) {
            const std::int64_t u = t + k;
            if (u >= next || u > lastTick)
                break;
            // Inverts the step-to-tick division: with 1920 steps over 960 ticks, tick 0 takes step
            // 1 and tick 1 takes step 3. The last tick would go past the end and is held to the
            // final step.
            const long double lastStep = std::ceil((long double)(k + 1) * (long double)steps / (long double)span) - 1.0L;
            visit(u, stepValue(double(std::min<long double>(lastStep, steps))));
        }
    }
}

void Lane::tempoSteps(std::int64_t lastTick, std::int64_t firstTick, std::map<std::int64_t, std::int32_t>& steps,
                      std::int32_t leadIn) const
{
    forEachStep(lastTick, [&](std::int64_t tick, double rounded) {
        // Earlier steps would land before the played range, so they are dropped; a later step at
        // the same tick overwrites the entry.
        if (tick < firstTick)
            return;
        steps[tick - firstTick + leadIn] = boundedBpm(rounded, 1000.0);
    });
}

}
