/*
 * Lays the score's bars out in the order they are played and records where each one lands, which
 * pairs swing there and what tempo holds. The bars and their order come from the first track,
 * while swung pairs and the grace-note lead-in are gathered over every track. A score tick becomes
 * a played tick by subtracting its bar's start and adding the running position of that bar, so a
 * repeated bar is entered once for each pass. The cached views are rebuilt in a fixed order,
 * automation before plan, because the plan reads the tempo lane taken from the automation.
 */
#include "view/timing_plan.h"

#include "model/repeat_expansion.h"
#include "model/score.h"
#include "playback/played_bar_lengths.h"
#include "playback/swung_pairs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>

namespace tesk::mixing {

namespace {

// The negated test sends NaN to 1 along with zero and negative values. The upper clamp has to come
// before the cast, since converting a double outside int's range is undefined.
int wholeBpm(double rounded)
{
    if (!(rounded >= 1.0))
        return 1;
    return int(std::min(rounded, double(std::numeric_limits<int>::max())));
}

std::vector<int> playedOrder(const std::vector<Measure>& bars)
{
    try {
        // Only std::runtime_error leads to the straight order 0, 1, 2 and so on; other exceptions
        // reach the caller.
        return expandRepeats(bars);
    } catch (const std::runtime_error&) {
        std::vector<int> straight(bars.size());
        std::iota(straight.begin(), straight.end(), 0);
        return straight;
    }
}

// Score tick of a swung pair's first note -> the pair's unit, over every track and both voices.
std::map<std::int64_t, int> swungPairStarts(const Score& score)
{
    // Keyed by tick, so a pair found in several tracks or voices is held once, and the last one
    // visited sets the unit. The map's order lets the plan cut out one bar's pairs with
    // lower_bound.
    std::map<std::int64_t, int> starts;
    for (const Track& track : score.tracks)
        for (const Measure& bar : track.measures) {
            const int unit = swingUnit(bar.tripletFeel);
            if (unit == 0)
                continue;
            for (int voice = 0; voice < 2; ++voice)
                for (const auto& [first, second] : swungPairs(bar, voice))
                    starts[bar.beats[first].start] = unit;
        }
    return starts;
}

// Grace notes played before the beat on the first chord push the whole timeline back by the longest of them.
std::int64_t leadIn(const Score& score, int firstBar)
{
    std::int64_t longest = 0;
    bool any = false;
    for (const Track& track : score.tracks) {
        if (firstBar < 0 || std::size_t(firstBar) >= track.measures.size())
            continue;
        const Measure& bar = track.measures[std::size_t(firstBar)];
        for (const Beat& beat : bar.beats) {
            if (beat.start != bar.start || beat.status != 1)
                continue;
            for (const Note& note : beat.notes) {
                if (note.type == 0 || note.type == 2 || !note.grace || note.grace->isOnBeat)
                    continue;
                // A grace note takes at most half of its beat. With a beat of 960 ticks and a
                // grace duration of 32, half is 480 and the grace is 3840 / 32 = 120, so 120
                // counts.
                const std::int64_t half = beat.ticks <= 3 ? 1 : beat.ticks / 2;
                const std::int64_t grace = 3840 / std::max(1, note.grace->duration);
                longest = std::max(longest, std::min(half, grace));
                any = true;
            }
        }
    }
    // Integer division can bring a very short grace down to 0; the floor of 1 still leaves a
    // lead-in.
    return any ? std::max<std::int64_t>(1, longest) : 0;
}

// Moves a played tick inside a swung pair to where swing plays it.
std::int64_t swingTime(const std::vector<PlaybackFeelSegment>& feel, std::int64_t w)
{
    // Needs the segments sorted by tick: the one before the first later start is the last pair
    // starting at or before w.
    auto after = std::upper_bound(feel.begin(), feel.end(), w,
                                  [](std::int64_t t, const PlaybackFeelSegment& s) { return t < s.tick; });
    if (after == feel.begin())
        return w;
    const PlaybackFeelSegment& pair = *std::prev(after);
    const std::int64_t u = pair.unit;
    const std::int64_t e = w - pair.tick;
    if (u <= 0 || e < 0 || e >= 2 * u)
        return w;
    // The first half of the pair is stretched to two thirds and the second squeezed into the rest.
    // With u = 480, f is 640: offset 240 moves to 320, 480 to 640, and 720 to 640 + 320 * 240 /
    // 480 = 800.
    const std::int64_t f = 4 * u / 3;
    return e < u ? pair.tick + e * f / u : pair.tick + f + (2 * u - f) * (e - u) / u;
}

}

void tempoSteps(const Lane& tempoLane, std::int64_t endTick, std::vector<TempoPoint>& points)
{
    tempoLane.forEachStep(endTick, [&](std::int64_t tick, double rounded) { points.push_back({tick, wholeBpm(rounded)}); });
}

PlaybackSequence buildTimingPlan(const Score& score, const Lane& tempoLane)
{
    PlaybackSequence plan;
    if (score.tracks.empty() || score.tracks.front().measures.empty())
        return plan;
    const std::vector<Measure>& bars = score.tracks.front().measures;

    std::vector<TempoPoint> points;
    tempoSteps(tempoLane, std::int64_t(bars.back().start) + bars.back().length, points);
    const std::vector<int> order = playedOrder(bars);
    const std::map<std::int64_t, int> pairs = swungPairStarts(score);
    const std::int64_t lead = order.empty() ? 0 : leadIn(score, order.front());
    const std::vector<std::int64_t> played = playedBarLengths(score);

    plan.segments.reserve(order.size());
    // Gives the lead-in a tempo before the first bar starts. Without a lead-in, the first bar adds
    // its own entry at the same tick after this one.
    plan.tempos.push_back({0, std::max(1, score.tempo)});
    std::int64_t p = lead;
    for (const int index : order) {
        const Measure& bar = bars[std::size_t(index)];
        const std::int64_t s = bar.start;
        const std::int64_t n = bar.length;
        plan.segments.push_back({p, s, n, index});
        // The end is exclusive, so a pair starting on the next bar's first tick is left to that
        // bar.
        for (auto it = pairs.lower_bound(s); it != pairs.end() && it->first < s + n; ++it)
            plan.feelSegments.push_back({p + it->first - s, it->second});
        // Each pass through a bar states its tempo anew, because a jump may arrive from a bar with
        // a different one.
        plan.tempos.push_back({p, wholeBpm(std::round(tempoLane.valueAt(s)))});
        // This bar's swung pairs must already be in the plan here, as swingTime looks them up to
        // move tempo changes along with the notes.
        auto point = std::lower_bound(points.begin(), points.end(), s,
                                      [](const TempoPoint& point, std::int64_t tick) { return point.tick < tick; });
        for (; point != points.end() && point->tick < s + n; ++point)
            plan.tempos.push_back({swingTime(plan.feelSegments, p + point->tick - s), point->bpm});
        // An overfull bar plays on past its signature until its last sounding note, as playback lays it out.
        p += played[std::size_t(index)];
    }
    plan.length = p;
    return plan;
}

double playingMilliseconds(const Score& score)
{
    const PlaybackSequence plan = buildTimingPlan(score, buildMixAutomation(score).tempo);
    const std::int64_t firstBeat = plan.segments.empty() ? 0 : plan.segments.front().playedStart;
    return plan.millisecondsAt(plan.length) - plan.millisecondsAt(firstBeat);
}

void refreshTiming(TimingViews& views, const Score& score)
{
    // Each flag is cleared only once its view has been replaced, so an exception during a rebuild
    // leaves it set for the next call.
    if (views.automationStale) {
        views.automation = buildMixAutomation(score);
        views.tempoLane = views.automation.tempo;
        views.automationStale = false;
        views.timingStale = true;
    }
    if (views.timingStale) {
        views.plan = buildTimingPlan(score, views.tempoLane);
        views.timingStale = false;
    }
}

}
