/*
 * Swings the bars that ask for it and then has the event builder make the sequence. A score
 * without triplet feel goes to the builder untouched and uncopied. Otherwise the bars are changed
 * before the events are built, and the swung pairs are recorded in played ticks afterwards, once
 * the builder's lead-in is known.
 */
#include "playback/triplet_feel.h"

#include "model/score.h"
#include "playback/playback_events.h"
#include "playback/swung_pairs.h"

#include <algorithm>
#include <map>

namespace tesk {

namespace {

bool hasTripletFeel(const Score& score)
{
    for (const Track& track : score.tracks)
        for (const Measure& bar : track.measures)
            if (swingUnit(bar.tripletFeel) != 0)
                return true;
    return false;
}

PlaybackSequence swing(Score& copy, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks)
{
    // The earliest bar start over all tracks is the zero point of the pair offsets.
    std::int64_t firstStart = 0;
    bool any = false;
    for (const Track& track : copy.tracks)
        for (const Measure& bar : track.measures) {
            firstStart = any ? std::min<std::int64_t>(firstStart, bar.start) : bar.start;
            any = true;
        }

    // Pairs starting at the same tick in several tracks or voices fall together into one entry,
    // and the map yields them in order of time.
    std::map<std::int64_t, std::int32_t> pairs; // offset from the first start -> unit, shared by every track and voice
    for (Track& track : copy.tracks)
        for (Measure& bar : track.measures)
            for (const std::int64_t start : swingBar(bar))
                pairs[start - firstStart] = swingUnit(bar.tripletFeel);

    PlaybackSequence sequence = buildPlaybackEvents(copy, applyMuteSolo, fixedSetupTracks);
    // Offsets count from the first bar, which the builder may place later: with a lead-in of 120,
    // a pair at 960 is recorded at 1080.
    const std::int64_t leadIn = sequence.segments.empty() ? 0 : sequence.segments.front().playedStart;
    for (const auto& [offset, unit] : pairs)
        sequence.feelSegments.push_back({leadIn + offset, unit});
    return sequence;
}

}

PlaybackSequence applyTripletFeel(const Score& score, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks)
{
    if (!hasTripletFeel(score))
        return buildPlaybackEvents(score, applyMuteSolo, fixedSetupTracks);
    Score copy = Score::lightCopy(score);
    return swing(copy, applyMuteSolo, fixedSetupTracks);
}

PlaybackSequence applyTripletFeel(Score&& copy, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks)
{
    if (!hasTripletFeel(copy))
        return buildPlaybackEvents(copy, applyMuteSolo, fixedSetupTracks);
    return swing(copy, applyMuteSolo, fixedSetupTracks);
}

}
