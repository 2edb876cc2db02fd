// Greedy system breaking of one track's naturally spaced bars, and justification of a system's boxes.
#include "view/system_break.h"

#include "view/measure_width.h"

#include <algorithm>
#include <cmath>

namespace tesk::engraving {
namespace {

// Beats of both voices count, so a bar can pass the density limit of 12 with two voices of six
// beats each.
int notedBeats(const Measure& measure)
{
    return static_cast<int>(std::count_if(measure.beats.begin(), measure.beats.end(), [](const Beat& beat) {
        return beat.status == 1 && !beat.notes.empty();
    }));
}

// Solves fixedSum + factor * contentSum = available: 500 available with 100 fixed and 320 of
// content gives 1.25. Content of 0 yields 1 instead of a division by zero, and the lower limit
// keeps the factor positive when the fixed parts alone overfill the line.
double fillFactor(double available, double fixedSum, double contentSum)
{
    return contentSum == 0 ? 1.0 : std::max((available - fixedSum) / contentSum, 0.01);
}

// The weight of a content gap when progressive scaling shares out added room.
double gapWeight(double gap, double progressive)
{
    // At full progressive scaling a gap of 5 weighs 10 and a gap of 80 weighs 40, so a gap sixteen
    // times as long gets four times the room. A negative gap counts as 0, which also keeps the
    // root defined.
    const double u = std::max(gap, 0.0);
    return (1 - progressive) * u + progressive * std::sqrt(20 * u);
}

}

// The spacing counts its positions from the start of the content, the box from its own left edge,
// hence the added contentStart.
MeasureBox measureBox(const Measure& measure, int bar, const BarSpacing& spacing)
{
    MeasureBox box;
    box.bar = bar;
    box.width = spacing.fixedWidth + spacing.contentWidth;
    box.contentStart = spacing.contentStart;
    for (const auto& [tick, x] : spacing.positions)
        box.positions.emplace_hint(box.positions.end(), tick, spacing.contentStart + x);
    box.contentEnd = spacing.contentStart + spacing.contentWidth;
    box.endTick = measure.start + measure.length;
    box.dottedTuplets = spacing.dottedTuplets;
    return box;
}

SystemLayout layoutTrackBars(const Track& track, const TrackBarsRequest& request, SpacingCache* cache)
{
    SpacingCache temporary;
    SpacingCache& spaced = cache != nullptr ? *cache : temporary;
    // Must come before the loop below, which reads the fixed and content width of each bar from
    // this cache.
    spaceTrackBars(track, request.spacing, spaced);

    SystemLayout layout;
    const double available = std::max(request.availableWidth, 80);
    layout.width = available;
    // With no cache handed in there is nothing to fill for the caller, so the request is then laid
    // out as usual.
    if (request.cacheOnly && cache != nullptr)
        return layout;

    const auto& bars = track.measures;
    const int n = static_cast<int>(bars.size());
    // The setting is a percentage up to 300, but justifySystem limits the share to 1, so values
    // over 100 justify just as 100 does.
    const double progressive = std::clamp(request.spacing.progressive, 0, 300) / 100.0;
    auto fixedOf = [&](int bar) { return spaced.bars[static_cast<std::size_t>(bar)].fixedWidth; };
    auto contentOf = [&](int bar) { return spaced.bars[static_cast<std::size_t>(bar)].contentWidth; };

    int first = 0;
    while (first < n) {
        // A system after the first starts with its clef and key signature, which its first bar makes room for.
        const double opening = request.wrap ? systemStartRoom(track, first, request.spacing.notation) : 0.0;
        // The opening counts as fixed room: it takes part in the fit test and is not scaled.
        double fixedSum = opening;
        double contentSum = 0.0;
        int end = first;  // one past the system's last bar
        for (int c = first; c < n; ++c) {
            // The first bar is taken without a test, so each pass advances even when one bar is
            // wider than the line. A lineBreak of 2 on the bar before forbids breaking between the
            // two, however overfull the line gets.
            if (c > first && request.wrap && bars[static_cast<std::size_t>(c - 1)].lineBreak != 2) {
                double q = 0.88;
                const Measure& previous = bars[static_cast<std::size_t>(c - 1)];
                if (request.squeeze && !previous.beats.empty())
                    q = notedBeats(previous) >= 12 && notedBeats(bars[static_cast<std::size_t>(c)]) >= 12 ? 0.78
                                                                                                          : 0.88;
                const double wanted =
                    (contentSum + contentOf(c)) * (request.squeeze ? q : 1.0) + fixedSum + fixedOf(c);
                if (available < wanted)
                    break;
            }
            fixedSum += fixedOf(c);
            contentSum += contentOf(c);
            end = c + 1;
            if (c == n - 1 || (request.wrap && bars[static_cast<std::size_t>(c)].lineBreak == 1))
                break;
        }
        // A time signature that changes on the next line is announced after this line's last bar line.
        const double courtesy = request.wrap ? courtesyRoom(track, end - 1) : 0.0;
        // The courtesy room depends on which bar ends the line, so it is taken off here, once the
        // break is settled.
        double factor = fillFactor(available - courtesy, fixedSum, contentSum);
        // The last system is not stretched to the margin, but it may still be compressed.
        if (end == n)
            factor = std::min(factor, 1.0);

        std::vector<MeasureBox> boxes;
        for (int bar = first; bar < end; ++bar)
            boxes.push_back(measureBox(bars[static_cast<std::size_t>(bar)], bar,
                                       spaced.bars[static_cast<std::size_t>(bar)]));
        // Has to come before justifySystem, which scales positions about contentStart and sets
        // each box's x from the widths.
        openSystem(boxes.front(), opening);
        // Without squeezing, a system is stretched but not compressed.
        const bool justify = request.wrap && !request.horizontal && (request.squeeze || factor > 1);
        justifySystem(boxes, justify ? factor : 1.0, progressive);
        layout.systems.push_back(std::move(boxes));
        first = end;
    }

    if (!request.wrap) {
        // Unwrapped bars have no line to fill, so the width becomes the right edge of the last
        // box.
        double widest = 0.0;
        for (const auto& system : layout.systems)
            if (!system.empty())
                widest = std::max(widest, system.back().x + system.back().width);
        layout.width = widest;
    }
    return layout;
}

// Start, end and beats shift by the same room, so the content width, and with it a factor already
// worked out, still holds.
void openSystem(MeasureBox& box, double room)
{
    box.width += room;
    box.contentStart += room;
    box.contentEnd += room;
    for (auto& entry : box.positions)
        entry.second += room;
}

void justifySystem(std::vector<MeasureBox>& boxes, double factor, double progressive)
{
    const double a = factor;
    const double b = std::clamp(progressive, 0.0, 1.0);
    // At full progressive scaling the gap before the bar line takes 0.45 of its weight, provided
    // the bar has at least two positions.
    const double lastGapShare = 1 - 0.55 * b;

    double weightSum = 0.0;
    double extra = 0.0;
    // Progressive sharing applies to added room alone; compression and an unchanged width use the
    // linear loop at the end.
    if (a > 1 && b > 0) {
        for (const MeasureBox& box : boxes) {
            double previous = box.contentStart;
            for (const auto& entry : box.positions) {
                weightSum += gapWeight(entry.second - previous, b);
                previous = entry.second;
            }
            const double last = gapWeight(box.contentEnd - previous, b);
            weightSum += box.positions.size() >= 2 ? last * lastGapShare : last;
            // The room to share equals what linear scaling would add: 100 of content at factor 1.2
            // gives 20. Progressive scaling changes who gets it, not how much there is.
            extra += std::max(box.contentEnd - box.contentStart, 0.0) * (a - 1);
        }
    }

    double total = 0.0;
    if (a > 1 && b > 0 && weightSum > 0) {
        // One rate serves the whole system: 20 of room over weights summing to 40 gives 0.5, so a
        // gap of weight 10 grows by 5 in whichever bar it stands.
        const double f = extra / weightSum;
        for (MeasureBox& box : boxes) {
            double offset = 0.0;
            double previous = box.contentStart;
            for (auto& entry : box.positions) {
                // Gaps are weighed on the unmoved positions, as in the first pass; weighing moved
                // ones would no longer add up to the shared room.
                const double original = entry.second;
                offset += f * gapWeight(original - previous, b);
                entry.second = original + offset;
                previous = original;
            }
            const double oldEnd = box.contentEnd;
            const double share = box.positions.size() >= 2 ? lastGapShare : 1.0;
            box.contentEnd = oldEnd + offset + f * gapWeight(oldEnd - previous, b) * share;
            box.x = total;
            // The box grows by exactly what its content grew, so the room after contentEnd keeps
            // its size.
            box.width += box.contentEnd - oldEnd;
            total += box.width;
        }
        return;
    }
    // Linear scaling about contentStart. A factor of 1 leaves the content as it is but still sets
    // each x, so the call is needed for unjustified systems too.
    for (MeasureBox& box : boxes) {
        for (auto& entry : box.positions)
            entry.second = box.contentStart + (entry.second - box.contentStart) * a;
        const double oldEnd = box.contentEnd;
        box.contentEnd = box.contentStart + (oldEnd - box.contentStart) * a;
        box.x = total;
        box.width += box.contentEnd - oldEnd;
        total += box.width;
    }
}

}
