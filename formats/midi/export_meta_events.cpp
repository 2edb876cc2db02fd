/*
 * Builds the tempo map, time signatures and markers of a sequence by walking its played segments
 * and translating score ticks into played ticks. The tempo lane is first sampled into points in
 * score time, and each segment copies the points within its own span, so a repeated bar repeats
 * its tempo changes. Tempos are gathered in a map ordered by tick, where a later write to the same
 * tick wins, and are thinned out at the end.
 */
#include "formats/midi/export_meta_events.h"

#include "model/score.h"
#include "playback/mix_automation.h"

#include <algorithm>
#include <cmath>

namespace tesk::midiExport {

namespace {

constexpr std::int32_t timeSignatureMeta = 0x58;
constexpr std::int32_t markerMeta = 0x06;

// Rounds to a whole bpm from 1 to 1000. The negated comparison also sends NaN to 1, which a plain
// "less than 1" test would let through.
std::int32_t boundedBpm(double value)
{
    const double rounded = std::round(value);
    if (!(rounded >= 1.0))
        return 1;
    return std::int32_t(std::min(rounded, 1000.0));
}

// A time signature event stores its denominator as a power of two, so 8 becomes 3. Values between
// powers go up to the next one, as 6 also gives 3, and everything above 64 gives 7.
std::uint8_t denominatorCode(int denominator)
{
    if (denominator < 2)
        return 0;
    if (denominator == 2)
        return 1;
    for (std::uint8_t code = 2; code < 7; ++code)
        if (denominator <= (1 << code))
            return code;
    return 7;
}

}

void tempoRampPoints(const mixing::Lane& tempo, std::int64_t endTick, std::map<std::int64_t, std::int32_t>& points)
{
    tempo.forEachStep(endTick, [&](std::int64_t tick, double rounded) { points[tick] = boundedBpm(rounded); });
}

void buildMetaEvents(PlaybackSequence& sequence, const Score& score, bool includeMarkers)
{
    sequence.metaEvents.clear();
    // With no bars to read, the meta events end up empty but the sequence's existing tempos stay
    // as they were.
    if (score.tracks.empty() || score.tracks.front().measures.empty())
        return;
    const std::vector<Measure>& bars = score.tracks.front().measures;

    // Without segments, the bars are taken once each in score order, shifted by the score offset.
    std::vector<PlaybackSegment> played = sequence.segments;
    if (played.empty())
        for (std::size_t i = 0; i < bars.size(); ++i)
            played.push_back({bars[i].start - sequence.scoreOffset, bars[i].start, bars[i].length, int(i)});

    const mixing::Automation automation = buildMixAutomation(score);
    const mixing::Lane& lane = automation.tempo;
    std::map<std::int64_t, std::int32_t> ramp;
    tempoRampPoints(lane, std::int64_t(bars.back().start) + bars.back().length, ramp);

    std::map<std::int64_t, std::int32_t> tempoMap;
    // Gives the file a tempo from tick 0 even if the first segment starts later; a segment
    // starting at 0 overwrites it.
    tempoMap[0] = boundedBpm(lane.valueAt(bars.front().start));
    int lastNumerator = 0;
    int lastDenominator = 0;
    bool anySignature = false;
    const auto signature = [&](std::int64_t tick, int numerator, int denominator) {
        sequence.metaEvents.push_back({tick, timeSignatureMeta, {std::uint8_t(numerator), denominatorCode(denominator), 24, 8}});
        lastNumerator = numerator;
        lastDenominator = denominator;
        anySignature = true;
    };
    for (std::size_t i = 0; i < played.size(); ++i) {
        const PlaybackSegment& segment = played[i];
        if (segment.bar < 0 || std::size_t(segment.bar) >= bars.size())
            continue;
        const Measure& bar = bars[std::size_t(segment.bar)];
        const std::int64_t scoreEnd = segment.scoreStart + segment.length;
        // The tempo is set afresh at each segment start, since a jump may arrive from a place with
        // another tempo.
        tempoMap[segment.playedStart] = boundedBpm(lane.valueAt(segment.scoreStart));
        // The end is exclusive, so a point on the bar line belongs to the next bar. With a score
        // start of 3840 and a played start of 11520, a point at 4800 lands on 12480.
        for (auto it = ramp.lower_bound(segment.scoreStart); it != ramp.end() && it->first < scoreEnd; ++it)
            tempoMap[segment.playedStart + it->first - segment.scoreStart] = it->second;

        if (!anySignature || bar.numerator != lastNumerator || bar.denominator != lastDenominator)
            signature(segment.playedStart, bar.numerator, bar.denominator);
        if (includeMarkers && bar.hasMarker && !bar.markerTitle.empty())
            sequence.metaEvents.push_back(
                {segment.playedStart, markerMeta, std::vector<std::uint8_t>(bar.markerTitle.begin(), bar.markerTitle.end())});

        // An overfull bar plays on past its signature: whole bars of it, then one short bar of what is left, so
        // that the bars after it stand on the file's bar grid again.
        const std::int64_t playedLength = i + 1 < played.size() ? played[i + 1].playedStart - segment.playedStart
                                                                 : std::max(segment.length, sequence.length - segment.playedStart);
        // The last segment has no successor to measure against, so its played length runs to the
        // end of the sequence.
        if (segment.length > 0 && playedLength > segment.length && playedLength % segment.length != 0) {
            const std::int64_t rest = playedLength % segment.length;
            // Looks for the smallest denominator that expresses the rest exactly, with 3840 ticks
            // to a whole note. A 3840-tick bar played for 5280 leaves 1440: 1, 2 and 4 do not
            // divide evenly, but 8 gives 3, so a 3/8 signature goes 3840 ticks after the bar's
            // start. If none fits, no signature is added.
            for (int denominator = 1; denominator <= 128; denominator *= 2)
                if (rest * denominator % 3840 == 0 && rest * denominator / 3840 <= 255) {
                    // This also updates the remembered signature, so the next bar states its own
                    // again if it differs.
                    signature(segment.playedStart + playedLength - rest, int(rest * denominator / 3840), denominator);
                    break;
                }
        }
    }

    // Only changes of bpm are kept; a segment start that repeats the running tempo adds nothing.
    sequence.tempos.clear();
    for (const auto& [tick, bpm] : tempoMap)
        if (sequence.tempos.empty() || sequence.tempos.back().bpm != bpm)
            sequence.tempos.push_back({tick, bpm});

    // The stable sort keeps events of one tick in the order they were added, so a bar's signature
    // stays ahead of its marker.
    std::stable_sort(sequence.metaEvents.begin(), sequence.metaEvents.end(),
                     [](const PlaybackMetaEvent& a, const PlaybackMetaEvent& b) { return a.tick < b.tick; });
}

}
