/*
 * Collects the x spans where a row's tremolo bars dip and those where the marks of a label band
 * may stand, and tests whether two such lists overlap. Both kinds of span are measured from
 * systemLeft plus the box's x, which lets spansMeet compare one row's dips with another row's
 * marks. The lists are neither sorted nor merged.
 */
#include "view/dip_room.h"

#include "view/paint_band_marks.h"

#include <algorithm>

namespace tesk::layout {

namespace {

// How far left of its beat a dip's amount may be written, and how far right of its origin a mark may reach that
// the layout does not measure (a tempo mark with its name, a chord name, a direction sign or jump).
constexpr double amountBefore = 0;
constexpr double markReach = 140;

// Null for a box whose bar is not in the track; both span builders then skip that box.
const Measure* barOf(const Track& track, const MeasureBox& box)
{
    if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= track.measures.size())
        return nullptr;
    return &track.measures[static_cast<std::size_t>(box.bar)];
}

// A beat without a column of its own is taken to stand at the start of the bar's content.
double beatX(const MeasureBox& box, const Beat& beat, double systemLeft)
{
    const auto at = box.positions.find(beat.start);
    return systemLeft + box.x + (at != box.positions.end() ? at->second : box.contentStart);
}

}

std::vector<Span> dipSpans(const Track& track, const std::vector<MeasureBox>& boxes, double systemLeft)
{
    std::vector<Span> spans;
    if (boxes.empty())
        return spans;
    const double rowEnd = staffEndOf(boxes, systemLeft);
    for (const MeasureBox& box : boxes)
        if (const Measure* bar = barOf(track, box))
            for (const Beat& beat : bar->beats) {
                // Only a point below 0 makes a dip: values 0, -4, 0 take a span, while 0, 2, 0 or
                // an empty list take none.
                if (beat.status == 0 || std::none_of(beat.tremoloBar.begin(), beat.tremoloBar.end(),
                                                     [](const BendPoint& point) { return point.value < 0; }))
                    continue;
                // The "let ring" or "P.M." standing under the dip runs on with its notes.
                const bool labelled = std::any_of(beat.notes.begin(), beat.notes.end(),
                                                  [](const Note& note) { return note.letRing || note.palmMute; });
                // With systemLeft 50 and a box at 100 that is 200 wide, the span ends at 350,
                // unless a labelled note carries it to the row's end.
                spans.emplace_back(beatX(box, beat, systemLeft) - amountBefore,
                                   labelled ? rowEnd : systemLeft + box.x + box.width);
            }
    return spans;
}

std::vector<Span> bandSpans(const Track& track, const std::vector<MeasureBox>& boxes, double systemLeft,
                            const std::vector<PlacedText>& texts, bool opensSystem)
{
    std::vector<Span> spans;
    // Added before the check for boxes, so a row without boxes still reports its texts.
    for (const PlacedText& text : texts)
        spans.emplace_back(text.left, text.right);
    if (boxes.empty())
        return spans;
    const double staffStart = staffStartOf(boxes, systemLeft);
    const double staffEnd = staffEndOf(boxes, systemLeft);
    for (const MeasureBox& box : boxes) {
        const Measure* bar = barOf(track, box);
        if (bar == nullptr)
            continue;
        const double left = systemLeft + box.x;
        if (opensSystem && !bar->markerTitle.empty())
            spans.push_back(painting::sectionMarkerSpan(bar->markerTitle, left, staffStart, staffEnd));
        // A direction may run past its bar, so the reach is added to the bar's right edge rather
        // than to its left.
        if (!bar->direction.empty() || !bar->fromDirection.empty())
            spans.emplace_back(left, left + box.width + markReach);
        for (const Beat& beat : bar->beats)
            if (beat.status != 0 && (!beat.chordName.empty() || beat.mixTableChange.is_object())) {
                const double x = beatX(box, beat, systemLeft);
                spans.emplace_back(x - amountBefore, x + markReach);
            }
    }
    return spans;
}

// The comparisons are strict, so spans that only touch, such as 10 to 20 and 20 to 30, do not
// meet. An empty list meets nothing.
bool spansMeet(const std::vector<Span>& some, const std::vector<Span>& others)
{
    return std::any_of(some.begin(), some.end(), [&](const Span& span) {
        return std::any_of(others.begin(), others.end(),
                           [&](const Span& other) { return span.first < other.second && other.first < span.second; });
    });
}

}
