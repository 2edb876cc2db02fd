/*
 * Converts between played ticks, score ticks and milliseconds. Towards the score, the swing is
 * undone first and the straight tick then looked up in the unrolled bars; on the way back, the bar
 * is chosen first and the swing applied last. The lookups search by bisection and the tempo walk
 * stops early, so the feel segments, bars and tempos must be sorted by tick.
 */
#include "playback/playback_sequence.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The swung pair whose span holds `tick`, if any: the last feel segment starting at or before it.
const PlaybackFeelSegment* feelPairAt(const std::vector<PlaybackFeelSegment>& feel, std::int64_t tick)
{
    auto after = std::upper_bound(feel.begin(), feel.end(), tick,
                                  [](std::int64_t t, const PlaybackFeelSegment& s) { return t < s.tick; });
    if (after == feel.begin())
        return nullptr;
    const PlaybackFeelSegment& pair = *std::prev(after);
    const std::int64_t d = tick - pair.tick;
    // The pair covers its start up to, but not including, start + 2 x unit, in swung and straight
    // time alike. Refusing a unit below 1 also keeps zero divisors out of both callers.
    if (pair.unit <= 0 || d < 0 || d >= 2 * std::int64_t(pair.unit))
        return nullptr;
    return &pair;
}

// A swung pair plays its first note for 4/3 of a unit and its second for 2/3; these map between the two.
std::int64_t unswing(const std::vector<PlaybackFeelSegment>& feel, std::int64_t played)
{
    const PlaybackFeelSegment* pair = feelPairAt(feel, played);
    if (!pair)
        return played;
    const std::int64_t u = pair->unit;
    // With a unit of 480, f is 640: played offset 320 gives 320 x 480 / 640 = 240, and 800 gives
    // 480 + 160 x 480 / 320 = 720.
    const std::int64_t f = 4 * u / 3;
    const std::int64_t d = played - pair->tick;
    if (d < f)
        return pair->tick + d * u / f;
    return pair->tick + u + (d - f) * u / (2 * u - f);
}

std::int64_t swing(const std::vector<PlaybackFeelSegment>& feel, std::int64_t straight)
{
    const PlaybackFeelSegment* pair = feelPairAt(feel, straight);
    if (!pair)
        return straight;
    const std::int64_t u = pair->unit;
    const std::int64_t f = 4 * u / 3;
    const std::int64_t d = straight - pair->tick;
    if (d < u)
        return pair->tick + d * f / u;
    return pair->tick + f + (2 * u - f) * (d - u) / u;
}

}

std::int64_t PlaybackSequence::scoreTick(std::int64_t played) const
{
    const std::int64_t q = unswing(feelSegments, played);
    if (segments.empty())
        return q + scoreOffset;
    auto after = std::upper_bound(segments.begin(), segments.end(), q,
                                  [](std::int64_t t, const PlaybackSegment& s) { return t < s.playedStart; });
    const PlaybackSegment& segment = after == segments.begin() ? segments.front() : *std::prev(after);
    // A tick before the first bar, or past the end of the bar found, lands on that bar's edge.
    return segment.scoreStart + std::clamp<std::int64_t>(q - segment.playedStart, 0, std::max<std::int64_t>(segment.length, 0));
}

std::int64_t PlaybackSequence::playedTick(std::int64_t score, std::int64_t currentPlayed) const
{
    std::int64_t straight = 0;
    if (segments.empty()) {
        straight = std::max<std::int64_t>(0, score - scoreOffset);
    } else {
        const std::int64_t currentOffset = currentPlayed - scoreTick(currentPlayed);
        bool found = false;
        std::int64_t bestDistance = 0;
        for (const PlaybackSegment& segment : segments) {
            if (score < segment.scoreStart || score >= segment.scoreStart + segment.length)
                continue;
            const std::int64_t candidate = segment.playedStart + (score - segment.scoreStart);
            // Take a 3840-tick bar at score 0, played at 0 and 3840, without swing. From played
            // tick 4000 the offset is 3840, so score tick 960 goes to 4800, not 960. A tie keeps
            // the earlier bar; a tick in no bar leaves 0.
            const std::int64_t distance = std::llabs((candidate - score) - currentOffset);
            if (!found || distance < bestDistance) {
                found = true;
                bestDistance = distance;
                straight = candidate;
            }
        }
    }
    return swing(feelSegments, straight);
}

double PlaybackSequence::millisecondsAt(std::int64_t tick) const
{
    double ms = 0.0;
    std::int64_t from = 0;
    std::int32_t bpm = 120;
    for (const PlaybackTempo& tempo : tempos) {
        if (tempo.tick >= tick)
            break;
        if (tempo.tick > from) {
            // There are 960 ticks to a quarter note, so 1920 ticks at 120 bpm add 1000 ms.
            ms += double(tempo.tick - from) * 60000.0 / (double(bpm) * 960.0);
            from = tempo.tick;
        }
        bpm = std::max(1, tempo.bpm);
    }
    if (tick > from)
        ms += double(tick - from) * 60000.0 / (double(bpm) * 960.0);
    return ms;
}
