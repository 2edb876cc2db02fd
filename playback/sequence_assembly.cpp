/*
 * Turns a score into the sequence to be played, choosing between two paths. A score without
 * repeats or jumps, whose bars all fit their written lengths, goes directly to triplet feel and
 * the event builder. Otherwise a copy is laid out first: the played order is found, segments are
 * made that map played ticks to written bars, and each track's bars are moved or duplicated to
 * match. The first track alone decides the order and the written lengths, and the others follow it
 * by bar index.
 */
#include "playback/sequence_assembly.h"

#include "model/element_counter.h"
#include "model/repeat_expansion.h"
#include "model/score.h"
#include "playback/mix_automation.h"
#include "playback/played_bar_lengths.h"
#include "playback/triplet_feel.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tesk {

namespace {

// Bar starts and beat starts are stored as int, so the unrolled timeline has to end below this.
constexpr std::int64_t timelineLimit = std::int64_t(1) << 31;

bool unrolls(const Track& track)
{
    return std::any_of(track.measures.begin(), track.measures.end(), [](const Measure& bar) {
        return bar.isRepeatOpen || bar.repeatClose >= 0 || bar.repeatAlternative != 0 || !bar.fromDirection.empty();
    });
}

// A repeated dense bar could unroll into more beats and notes than memory holds; the unrolled score may hold no
// more than a score itself.
void checkUnrolledSize(const Score& score, const std::vector<int>& order)
{
    // Runs on the played order before any bar is duplicated, and tests after each bar, so an
    // excessive expansion stops before memory is spent on it.
    std::size_t beats = 0;
    std::size_t notes = 0;
    for (const Track& track : score.tracks)
        for (int bar : order) {
            const Measure& measure = track.measures.at(std::size_t(bar));
            beats += measure.beats.size();
            for (const Beat& beat : measure.beats)
                notes += beat.notes.size();
            if (beats > maxScoreBeats || notes > maxScoreNotes)
                throw std::runtime_error("Repeat expansion exceeds the supported playback length.");
        }
}

int shiftedTick(int tick, std::int64_t delta)
{
    // Beats past their bar's end are never played; they only must not wrap.
    return int(std::clamp<std::int64_t>(std::int64_t(tick) + delta, 0, std::numeric_limits<int>::max()));
}

Json restoreChange(const mixing::TrackLanes& lanes, const mixing::Lane& tempo, std::int64_t scoreTick)
{
    const auto item = [](double value) { return Json{{"value", value}, {"duration", 0}, {"allTracks", false}}; };
    using mixing::LaneKey;
    // The item values for volume and balance are an eighth of the lane values: a lane value of 104
    // is written as 13. Zero durations make the values apply at once.
    return Json{{"_restore", true},
                {"instrument", item(lanes[LaneKey::Instrument].valueAt(scoreTick))},
                {"volume", item(lanes[LaneKey::Volume].valueAt(scoreTick) / 8.0)},
                {"balance", item(lanes[LaneKey::Balance].valueAt(scoreTick) / 8.0)},
                {"tempo", Json{{"value", tempo.valueAt(scoreTick)}, {"duration", 0}}}};
}

Beat restoreBeat(int start, Json change)
{
    // A beat without notes or length that only carries the change. Status 0 keeps it out of the
    // swing pairing, so it cannot come between two beats that belong together.
    Beat beat;
    beat.voice = 0;
    beat.start = start;
    beat.ticks = 0;
    beat.durationValue = 0;
    beat.status = 0;
    beat.tupletEnters = 0;
    beat.tupletTimes = 0;
    beat.tempo = 0;
    beat.wahValue = -1;
    beat.strokeValue = 16;
    beat.chord = nullptr;
    beat.mixTableChange = std::move(change);
    return beat;
}

}

namespace {

bool playsStraight(const Score& score, const std::vector<std::int64_t>& lengths)
{
    if (score.tracks.empty() || score.tracks.front().measures.empty() || unrolls(score.tracks.front()))
        return false;
    const std::vector<Measure>& written = score.tracks.front().measures;
    // Only a bar that plays longer than written forces a new layout, since the bars after it have
    // to move.
    for (std::size_t b = 0; b < written.size(); ++b)
        if (lengths[b] > written[b].length)
            return false;
    return true;
}

// Lays the copy's bars out in played order, each as long as it plays, then swings and builds it.
PlaybackSequence assemble(Score copy, const std::vector<std::int64_t>& lengths, int applyMuteSolo,
                          const std::vector<bool>& fixedSetupTracks)
{
    // Read once here, because every later step must agree on whether bars are duplicated or moved
    // in place.
    const bool unrolled = unrolls(copy.tracks.front());

    std::vector<int> order;
    if (unrolled) {
        order = expandRepeats(copy.tracks.front().measures);
        checkUnrolledSize(copy, order);
    } else {
        for (int bar = 0; bar < int(copy.tracks.front().measures.size()); ++bar)
            order.push_back(bar);
    }

    // A segment maps the written bar; an overfull bar plays on past it before the next segment starts.
    const std::vector<Measure>& written = copy.tracks.front().measures;
    // Played bars begin where the first written bar does, while the segments count from zero;
    // firstStart is added wherever a bar is placed.
    const std::int64_t firstStart = written.front().start;
    std::vector<PlaybackSegment> segments;
    segments.reserve(order.size());
    std::int64_t offset = 0;
    for (int bar : order) {
        const Measure& measure = written[std::size_t(bar)];
        const std::int64_t length = lengths[std::size_t(bar)];
        // Tested for each bar before anything is moved, so the later narrowing of starts to int
        // cannot overflow.
        if (firstStart + offset + length >= timelineLimit)
            throw std::runtime_error("Repeated score exceeds the supported timeline.");
        segments.push_back({offset, measure.start, measure.length, bar});
        offset += length;
    }

    // Has to be built while the bars still stand at their written ticks: the restore beats look up
    // the lanes by written position.
    const mixing::Automation automation = buildMixAutomation(copy);
    for (std::size_t t = 0; t < copy.tracks.size(); ++t) {
        std::vector<Measure>& source = copy.tracks[t].measures;
        std::vector<Measure> played;
        if (unrolled)
            played.reserve(order.size());
        for (std::size_t j = 0; j < order.size(); ++j) {
            const int bar = order[j];
            // Without repeats the bars are moved in place, in order.
            Measure& measure = unrolled ? played.emplace_back(source.at(std::size_t(bar))) : source.at(std::size_t(bar));
            const std::int64_t start = firstStart + segments[j].playedStart;
            // Taken before the bar's start is overwritten, then applied to its beats. With two
            // bars of 3840 ticks at 960 and 4800 played twice, the third played bar starts at 960
            // + 7680 = 8640, so its beats move by 7680.
            const std::int64_t delta = start - measure.start;
            measure.start = int(start);
            measure.length = int(lengths[std::size_t(bar)]);
            if (delta != 0)
                for (Beat& beat : measure.beats)
                    beat.start = shiftedTick(beat.start, delta);
            if (j > 0) {
                const int previous = order[j - 1];
                // Going back, or playing the same bar again, is a jump. Going forward past a bar
                // counts only when the bar just left holds a direction, so skipping an alternate
                // ending does not: in the order 0, 1, 0, 2 the second 0 is a jump, and the 2 is
                // not unless bar 0 has a direction.
                measure.enteredByJump =
                    bar <= previous || (bar > previous + 1 && !source[std::size_t(previous)].fromDirection.empty());
            }
            // After a jump the mix left by the previous bar would linger, so the values in force
            // at the bar's written start are set again. The beat goes in front of the bar's own
            // beats so that their changes still follow it.
            if (unrolled && (j == 0 || measure.enteredByJump))
                measure.beats.insert(measure.beats.begin(),
                                     restoreBeat(measure.start, restoreChange(automation.tracks[t], automation.tempo,
                                                                              segments[j].scoreStart)));
        }
        // The written bars are replaced only now, because a repeated bar is copied from them more
        // than once.
        if (unrolled)
            source = std::move(played);
    }

    PlaybackSequence sequence = applyTripletFeel(std::move(copy), applyMuteSolo, fixedSetupTracks);
    const std::int64_t leadIn = sequence.segments.empty() ? 0 : sequence.segments.front().playedStart;
    // The builder may put a lead-in before the first bar, so the segments move by the same amount.
    // They then replace the builder's own, which describe the laid-out bars and not the written
    // ones.
    for (PlaybackSegment& segment : segments)
        segment.playedStart += leadIn;
    sequence.segments = std::move(segments);
    sequence.scoreOffset = firstStart;
    return sequence;
}

}

PlaybackSequence buildPlaybackSequence(const Score& score, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks)
{
    if (score.tracks.empty() || score.tracks.front().measures.empty())
        return applyTripletFeel(score, applyMuteSolo, fixedSetupTracks);
    const std::vector<std::int64_t> lengths = playedBarLengths(score);
    if (playsStraight(score, lengths))
        return applyTripletFeel(score, applyMuteSolo, fixedSetupTracks);
    // The copy is made only on this path; a score that plays straight is passed on as it is.
    return assemble(Score::lightCopy(score), lengths, applyMuteSolo, fixedSetupTracks);
}

PlaybackSequence buildPlaybackSequence(Score&& copy, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks)
{
    if (copy.tracks.empty() || copy.tracks.front().measures.empty())
        return applyTripletFeel(std::move(copy), applyMuteSolo, fixedSetupTracks);
    // Worked out before the score is moved from, as the layout needs the lengths of the written
    // bars.
    const std::vector<std::int64_t> lengths = playedBarLengths(copy);
    if (playsStraight(copy, lengths))
        return applyTripletFeel(std::move(copy), applyMuteSolo, fixedSetupTracks);
    return assemble(std::move(copy), lengths, applyMuteSolo, fixedSetupTracks);
}

}
