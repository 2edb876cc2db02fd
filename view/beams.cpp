// Beam grouping on the bar's beat grid, straight beam lines, and the per-bar cache painting reads.
#include "view/beams.h"

#include "view/stems.h"

#include <algorithm>
#include <cstdint>

namespace tesk::engraving {
namespace {

// Rise or fall of a beam per unit of width, at the steepest.
constexpr double maxSlope = 0.15;

// Rests, quarters and longer values fail here and so end a group in beamGroups. The status test is
// stricter than the one in measureBeams, which gives stems to beats of any non-zero status.
bool beamable(const Beat& beat)
{
    return beat.status == 1 && !beat.notes.empty() && beat.durationValue >= 8;
}

}

// Each list entry covers entry * 480 ticks. With entries 3 and 2 the groups start at 0 and 1440,
// so offset 1500 gives 1440. Negative offsets count as 0.
int beamGroupStart(const Measure& bar, int offset)
{
    const std::int64_t t = std::max(offset, 0);
    std::int64_t start = 0;
    for (int entry : bar.beams) {
        if (entry == 0)
            continue;
        const std::int64_t limit = start + static_cast<std::int64_t>(entry) * 480;
        if (t < limit)
            return static_cast<int>(start);
        start = limit;
    }
    // Past the list, or without one, groups are multiples of the beat span from the bar start, not
    // from the end of the last listed group: span 960 and offset 2000 give 1920. The span must not
    // be zero.
    const std::int64_t span = beatSpan(bar);
    return static_cast<int>(span * (t / span));
}

BeatGroups beamGroups(const Measure& bar)
{
    BeatGroups result;
    // A tuplet is read as one unit: its beats share one beam even where it crosses a beat of the bar (five
    // eighths in the time of four fill two beats).
    std::map<const Beat*, std::size_t> tupletOf;
    const BeatGroups tuplets = tupletGroups(bar);
    for (std::size_t i = 0; i < tuplets.size(); ++i)
        for (const Beat* beat : tuplets[i])
            tupletOf[beat] = i;
    const auto sameTuplet = [&](const Beat& a, const Beat& b) {
        const auto first = tupletOf.find(&a);
        const auto second = tupletOf.find(&b);
        return first != tupletOf.end() && second != tupletOf.end() && first->second == second->second;
    };
    // Voices are grouped apart, so beats of the other voice in between do not break a beam. The
    // result holds the first voice's groups, then the second's.
    for (int voice : {0, 1}) {
        std::vector<const Beat*> group;
        for (const Beat& beat : bar.beats) {
            if (beat.voice != voice)
                continue;
            if (!beamable(beat)) {
                if (!group.empty())
                    result.push_back(std::move(group));
                // After the move the vector's content is unspecified; clearing it makes it a
                // usable empty group again.
                group.clear();
                continue;
            }
            if (!group.empty()) {
                const Beat& previous = *group.back();
                // A break mark or a gap in time ends the group whatever else holds. A forced beam
                // or a shared tuplet only overrides a change of grid group.
                const bool breaks =
                    beat.breakBeam || static_cast<std::int64_t>(previous.start) + previous.ticks != beat.start ||
                    (beamGroupStart(bar, previous.start - bar.start) != beamGroupStart(bar, beat.start - bar.start) &&
                     !beat.forceBeam && !sameTuplet(previous, beat));
                if (breaks) {
                    result.push_back(std::move(group));
                    group.clear();
                }
            }
            group.push_back(&beat);
        }
        if (!group.empty())
            result.push_back(std::move(group));
    }
    return result;
}

std::map<const Beat*, Stem> beamLine(const Track& track, const Measure& bar, const std::vector<const Beat*>& group,
                                     bool flat, double xOrigin, const MeasureBox& box, double staffSpace,
                                     int transposition)
{
    std::map<const Beat*, Stem> result;
    if (group.empty())
        return result;
    // One direction is chosen for the whole group and then forced on every stem, since all tips
    // must lie on the same side of the heads.
    const bool up = stemUp(track, bar, group, staffSpace, transposition);
    const std::size_t n = group.size();
    std::vector<Stem> stems;
    std::vector<double> xs;
    std::vector<double> highest;
    for (const Beat* beat : group) {
        stems.push_back(stemGeometry(track, bar, *beat, up ? 1 : 2, staffSpace, transposition));
        xs.push_back(xOrigin + box.positions.at(beat->start));
        // The smallest y is the highest head; unwritten notes do not shape the contour.
        double top = 1000000000.0;
        for (const Note& note : beat->notes)
            if (!isUnwrittenNote(*beat, note))
                top = std::min(top, noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition));
        highest.push_back(top);
    }

    // The beam slopes only if the highest notes move one way throughout. Repeated pitches are
    // ignored, so up, same, up still slopes, while up then down makes the beam level.
    int direction = 0;
    bool monotonic = true;
    for (std::size_t i = 1; i < n; ++i) {
        const double change = highest[i] - highest[i - 1];
        if (std::abs(change) <= 0.001)
            continue;
        const int sign = change > 0 ? 1 : -1;
        if (direction != 0 && sign != direction)
            monotonic = false;
        direction = sign;
    }

    const double x0 = xs.front();
    double slope = 0.0;
    if (!flat && monotonic && n >= 2) {
        // The tip difference is divided by the number of steps as well as by the width, so longer
        // groups slope less: 6 units over four beats 60 wide give 6 / 3 / 60 = 0.033. The floor of
        // 1 avoids dividing by zero.
        slope = ((stems.back().tip - stems.front().tip) / static_cast<double>(n - 1)) / std::max(xs.back() - x0, 1.0);
        slope = std::clamp(slope, -maxSlope, maxSlope);
    }
    // The beam sits where no stem gets shorter than its own length.
    double anchor = stems.front().tip - slope * (xs.front() - x0);
    for (std::size_t i = 0; i < n; ++i) {
        const double candidate = stems[i].tip - slope * (xs[i] - x0);
        // y grows downward, so for up stems the smallest anchor is the one that shortens none.
        // Level up stems with tips at 10 and 6 all end at 6.
        anchor = up ? std::min(anchor, candidate) : std::max(anchor, candidate);
    }
    for (std::size_t i = 0; i < n; ++i) {
        Stem stem = stems[i];
        stem.tip = anchor + slope * (xs[i] - x0);
        result[group[i]] = stem;
    }
    return result;
}

MeasureBeams measureBeams(const Track& track, const Measure& bar, const MeasureBox& box, double xOrigin, bool flat,
                          double staffSpace, int transposition)
{
    MeasureBeams result;
    for (const Beat& beat : bar.beats) {
        if (beat.status == 0)
            continue;
        result.beats.push_back(&beat);
        // Every beat with notes first gets a stem of its own, with no direction forced; the loop
        // over the groups below replaces those that share a beam.
        if (!beat.notes.empty())
            result.stems[&beat] = stemGeometry(track, bar, beat, 0, staffSpace, transposition);
    }
    // A stable sort keeps beats of both voices at one tick in their stored order.
    std::stable_sort(result.beats.begin(), result.beats.end(),
                     [](const Beat* a, const Beat* b) { return a->start < b->start; });
    result.beamGroups = beamGroups(bar);
    result.tupletGroups = tupletGroups(bar);
    for (const auto& group : result.beamGroups) {
        if (group.size() < 2)
            continue;
        for (const auto& [beat, stem] : beamLine(track, bar, group, flat, xOrigin, box, staffSpace, transposition)) {
            result.stems[beat] = stem;
            result.beamed.insert(beat);
        }
    }
    return result;
}

const MeasureBeams& BeamLayoutCache::get(const Track& track, const Measure& bar, const MeasureBox& box,
                                         double xOrigin, bool flat, double staffSpace, int transposition)
{
    // Only the bar's address is compared. When the box, origin, flatness, staff space or
    // transposition changes, the caller must clear the cache or drop the bar, or it gets the old
    // layout. The returned reference lasts until its entry is dropped or the cache is emptied,
    // which a later miss may do.
    const auto found = entries.find(&bar);
    if (found != entries.end())
        return found->second;
    MeasureBeams built = measureBeams(track, bar, box, xOrigin, flat, staffSpace, transposition);
    if (entries.size() >= capacity)
        entries.clear();
    return entries.emplace(&bar, std::move(built)).first->second;
}

int beamLevel(int durationValue)
{
    int level = 0;
    for (int value = durationValue; value >= 8; value /= 2)
        ++level;
    return level;
}

QPolygonF beamBarPolygon(bool up, int level, double x0, double y0, double x1, double y1)
{
    // Further bars are stacked from the tip toward the heads: for up stems level 2 covers 5 to 8
    // below the tip, for down stems 5 to 8 above it.
    const double g = (up ? 1.0 : -1.0) * (level - 1) * 5;
    const double m = up ? 3.0 : -3.0;
    return QPolygonF{QPointF(x0 - 0.425, y0 + g), QPointF(x1 + 0.425, y1 + g), QPointF(x1 + 0.425, y1 + g + m),
                     QPointF(x0 - 0.425, y0 + g + m)};
}

}
