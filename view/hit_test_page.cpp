// The page's hit tests: which row, bar, beat, string, staff step and note lie under a point, and the cursor and
// selection moves they lead to. Points come in widget pixels and are turned into layout units first.
#include "view/score_page.h"
#include "view/row_marks.h"

#include "view/hit_test.h"
#include "view/staff_position.h"
#include "view/track_transposition.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <tuple>

using tesk::engraving::boxOfBar;
using tesk::engraving::nearestColumnTick;
using tesk::engraving::roundHalfAway;

// The margin is in widget pixels, so it comes off before the division by the scale.
QPointF ScorePage::toLayoutPoint(const QPointF& widgetPoint) const
{
    const double margin = screenMargin();
    const double scale = layoutScale();
    return QPointF((widgetPoint.x() - margin) / scale, (widgetPoint.y() - margin) / scale);
}

bool ScorePage::pageBottomsApply() const
{
    return pagedLayout && (printLayout || (!verticalLayout && !horizontalLayout));
}

// The row must exist, since at() throws otherwise. Where page bottoms apply, a row running past
// its page ends at the page's lower edge.
double ScorePage::rowBottom(int row) const
{
    const LayoutRow& layoutRow = rows.at(static_cast<std::size_t>(row));
    if (pageBottomsApply() && layoutRow.page < pages.size())
        return std::min(layoutRow.bottom, pages[layoutRow.page].y() + pages[layoutRow.page].height());
    return layoutRow.bottom;
}

// Bisects for the first row whose bottom is not above y, which needs bottoms in ascending order.
// With bottoms 100, 200 and 300, y = 150 gives row 1. A y in the gap above a row also gives that
// row, and a y below everything gives rows.size(), so callers check both.
int ScorePage::rowIndexAt(double y) const
{
    int low = 0;
    int high = static_cast<int>(rows.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rowBottom(middle) < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int ScorePage::mixMarkerAt(const QPointF& widgetPoint) const
{
    const QPointF point = toLayoutPoint(widgetPoint);
    const bool onPages = pageBottomsApply();
    for (std::size_t i = 0; i < mixMarkers.size(); ++i) {
        const auto& icon = mixMarkers[i];
        // The icon's target is widened by 2 layout units on each side; where targets overlap, the
        // first marker wins.
        if (!tesk::painting::shownIconRect(*this, i).adjusted(-2.0, -2.0, 2.0, 2.0).contains(point))
            continue;
        if (onPages && (icon.page < 0 || static_cast<std::size_t>(icon.page) >= pages.size() ||
                        !pages[static_cast<std::size_t>(icon.page)].contains(point)))
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

// Turns a press into a full cursor position: row, bar, track, staff, string or step, then the beat
// and voice. Every return of false comes before the first change of state, so a miss leaves the
// cursor and the current track as they were.
bool ScorePage::selectAt(const QPointF& widgetPoint)
{
    if (!score)
        return false;
    const QPointF point = toLayoutPoint(widgetPoint);
    const double x = point.x();
    const double y = point.y();
    const int r = rowIndexAt(y);
    if (r >= static_cast<int>(measureRows.size()) || r >= static_cast<int>(rows.size()))
        return false;
    // The row and, further down, the box are copies, so they stay usable whatever the track switch
    // below does to the page's lists.
    const LayoutRow row = rows[static_cast<std::size_t>(r)];
    if (y < row.top || y > rowBottom(r))
        return false;

    const auto& boxes = measureRows[static_cast<std::size_t>(r)];
    // Bisects on right edges. An x exactly on the border of two touching boxes belongs to the left
    // one; the test that follows rejects an x in a gap before the box found.
    const auto found = std::lower_bound(boxes.begin(), boxes.end(), x, [&](const MeasureBox& box, double wanted) {
        return systemLeft + box.x + box.width < wanted;
    });
    if (found == boxes.end() || x < systemLeft + found->x)
        return false;
    const MeasureBox box = *found;

    const int t = static_cast<std::size_t>(r) < rowTracks.size() ? rowTracks[static_cast<std::size_t>(r)] : currentTrack;
    if (t < 0 || static_cast<std::size_t>(t) >= score->tracks.size())
        return false;
    const tesk::Track& track = score->tracks[static_cast<std::size_t>(t)];
    if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= track.measures.size())
        return false;
    applyTrackDisplay(t);
    if (t != currentTrack) {
        currentTrack = t;
        rebuildBarRows();
    }

    // With both staves shown, the border lies halfway between the lowest notation line and the top
    // tab line: staffTop 0, staffSpace 10 and tabTop 100 put it at 70.
    const bool inNotation = showNotation && (!showTab || y < (row.staffTop + 4.0 * staffSpace + row.tabTop) / 2.0);
    cursorBar = box.bar;
    const tesk::Measure& bar = track.measures[static_cast<std::size_t>(box.bar)];
    const int strings = std::max(track.stringCount, 1);
    if (inNotation) {
        cursorString = std::clamp(cursorString, 1, strings);
    } else {
        // The nearest line wins, and points above or below the tab go to its outer strings. With a
        // spacing of 12, a point 30 below tabTop gives 2.5, rounded to 3, so string 4.
        const int rounded = roundHalfAway((y - row.tabTop) / tabLineSpacing);
        cursorString = rounded < 0 ? 1 : std::min(rounded + 1, strings);
    }

    // A box without columns leaves the cursor at the bar's start.
    std::int64_t tick = bar.start;
    if (const auto nearest = nearestColumnTick(box, x - systemLeft - box.x))
        tick = *nearest;

    cursorInNotation = inNotation;
    cursorHasStep = false;
    const double tolerance = 0.65 * staffSpace;
    if (inNotation) {
        // The top line is step 38 and each half space down is one step less, so the bottom line, 4
        // spaces down, gives 30 before the clef's shift is taken off.
        cursorStep = roundHalfAway(38.0 - 2.0 * (y - row.staffTop) / staffSpace) - track.clefTranspose;
        // The double modulo keeps the index within 0 to 6 for negative steps too: -1 becomes 6.
        cursorAlteration = tesk::engraving::keyAccidental(((cursorStep % 7) + 7) % 7,
                                                          tesk::engraving::writtenKey(track, bar.keyAccidentals));
    }

    const int oldVoice = cursorVoice;
    const tesk::Note* best = nullptr;
    int bestVoice = oldVoice;
    // Starting at the tolerance means that a note counts only when it is nearer than 0.65 staff
    // spaces.
    double bestDistance = tolerance;
    tesk::engraving::StaffPosition bestPosition;
    bool oldVoiceHere = false;
    bool otherVoiceHere = false;
    for (const tesk::Beat& beat : bar.beats) {
        if (beat.status == 0 || beat.start != tick)
            continue;
        (beat.voice == oldVoice ? oldVoiceHere : otherVoiceHere) = true;
        for (const tesk::Note& note : beat.notes) {
            if (inNotation) {
                const auto position = tesk::engraving::noteStaffPosition(
                    track, note, bar.keyAccidentals, tesk::engraving::shownTransposition(*this, t));
                // This inverts the step formula above: a sum of 38 lies at the top line, distance
                // 0 from staffTop.
                const double distance =
                    std::abs((y - row.staffTop) - staffSpace * (19.0 - (track.clefTranspose + position.step) / 2.0));
                const bool closer = distance < bestDistance;
                // When both voices have a note at the same height, the one in the voice the cursor
                // already has is preferred, so a click does not switch voices needlessly.
                const bool tieWins = best != nullptr && distance == bestDistance && beat.voice == oldVoice &&
                                     bestVoice != oldVoice;
                if (closer || tieWins) {
                    best = &note;
                    bestVoice = beat.voice;
                    bestDistance = distance;
                    bestPosition = position;
                }
            } else if (note.string == cursorString) {
                // On the tab, the first note on the string is taken, unless a later one belongs to
                // the cursor's present voice and the first does not.
                if (best == nullptr || (beat.voice == oldVoice && bestVoice != oldVoice)) {
                    best = &note;
                    bestVoice = beat.voice;
                }
            }
        }
    }

    // A note that was hit decides the voice. Without one, the cursor changes voice only if its own
    // has no beat at this tick and the other does.
    int voice = oldVoice;
    if (best != nullptr)
        voice = bestVoice;
    else if (!oldVoiceHere && otherVoiceHere)
        voice = 1 - oldVoice;
    cursorVoice = voice == 1 ? 1 : 0;
    rememberedTick = -1;
    // This call sets cursorBeat from currentTrack and cursorBar, so both must be up to date by
    // now.
    setCursorVoice(cursorVoice, tick);

    // A hit note replaces the step worked out from the point, so its own alteration is kept
    // instead of the key's.
    if (best != nullptr) {
        cursorString = best->string;
        if (inNotation) {
            cursorStep = bestPosition.step;
            cursorAlteration = bestPosition.alteration;
            cursorHasStep = true;
        }
    }
    setFocus(Qt::OtherFocusReason);
    update();
    return true;
}

// Places the cursor on the beat of the voice that covers the tick. If the track or bar is out of
// range, the voice is still set, but cursorBeat keeps its old value.
void ScorePage::setCursorVoice(int voice, std::int64_t tick)
{
    cursorVoice = voice;
    rememberedTick = -1;
    if (!score || currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return;
    const auto& measures = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
    if (cursorBar < 0 || static_cast<std::size_t>(cursorBar) >= measures.size())
        return;
    const tesk::Measure& bar = measures[static_cast<std::size_t>(cursorBar)];
    const auto beats = tesk::engraving::voiceBeats(bar, voice);
    // The index counts all beats of the voice, including those with status 0, which are never
    // chosen. A beat covers its start but not its end; the sum is widened so that it cannot
    // overflow.
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (beats[i]->status != 0 && beats[i]->start <= tick && tick < std::int64_t(beats[i]->start) + beats[i]->ticks) {
            cursorBeat = static_cast<int>(i);
            return;
        }
    // With no covering beat, the cursor stands one past the last beat, and the tick is kept along
    // with its bar and voice, because the index alone no longer tells the place.
    cursorBeat = static_cast<int>(beats.size());
    rememberedTick = std::max<std::int64_t>(tick, bar.start);
    rememberedBar = cursorBar;
    rememberedVoice = voice;
}

// Unlike a press, a drag always finds the nearest place on the current track, even when the point
// lies outside all rows.
std::optional<SelectionPoint> ScorePage::dragTarget(const QPointF& widgetPoint) const
{
    if (!score || currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size() ||
        measureRows.empty())
        return std::nullopt;
    const QPointF point = toLayoutPoint(widgetPoint);
    int chosen = -1;
    double chosenDistance = 0.0;
    for (std::size_t r = 0; r < measureRows.size() && r < rows.size(); ++r) {
        const int rowTrack = r < rowTracks.size() ? rowTracks[r] : currentTrack;
        if (rowTrack != currentTrack || measureRows[r].empty())
            continue;
        // The distance is 0 inside the row; of two equally near rows the earlier one stays chosen.
        const double distance =
            std::max({rows[r].top - point.y(), point.y() - rowBottom(static_cast<int>(r)), 0.0});
        if (chosen < 0 || distance < chosenDistance) {
            chosen = static_cast<int>(r);
            chosenDistance = distance;
        }
    }
    if (chosen < 0)
        return std::nullopt;
    const auto& boxes = measureRows[static_cast<std::size_t>(chosen)];
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    const double x = std::clamp(point.x(), systemLeft + boxes.front().x,
                                std::max(systemLeft + boxes.front().x, systemLeft + boxes.back().x + boxes.back().width));
    auto box = std::find_if(boxes.begin(), boxes.end(),
                            [&](const MeasureBox& b) { return systemLeft + b.x + b.width >= x; });
    // Stepping back is possible because only rows with boxes were chosen.
    if (box == boxes.end())
        --box;
    if (const auto tick = nearestColumnTick(*box, x - systemLeft - box->x))
        return SelectionPoint{box->bar, *tick};
    const auto& measures = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
    if (box->bar < 0 || static_cast<std::size_t>(box->bar) >= measures.size())
        return std::nullopt;
    return SelectionPoint{box->bar, measures[static_cast<std::size_t>(box->bar)].start};
}

void ScorePage::dragSelectTo(const QPointF& widgetPoint)
{
    if (!dragSelecting || playbackTick >= 0)
        return;
    // The drag threshold applies only until a selection exists; after that, small moves count too,
    // so the selection can shrink back to the press point.
    if (!selectionActive && (widgetPoint - pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    auto target = dragTarget(widgetPoint);
    if (!target)
        return;
    // A whole-bar selection ends on the bar's last tick: start 960 and length 3840 give 4799. The
    // track index was checked by dragTarget, which returns nothing for a bad one.
    if (wholeBarSelection && score) {
        const auto& measures = score->tracks[static_cast<std::size_t>(currentTrack)].measures;
        if (target->bar >= 0 && static_cast<std::size_t>(target->bar) < measures.size()) {
            const tesk::Measure& bar = measures[static_cast<std::size_t>(target->bar)];
            target->tick = std::int64_t(bar.start) + bar.length - 1;
        }
    }
    // Moves within the same beat cause no repaint and no callback.
    if (selectionActive && selectionEnd == *target)
        return;
    selectionEnd = *target;
    selectionActive = true;
    update();
    if (onSelectionChanged)
        onSelectionChanged();
}

// Only the flags are cleared. The anchor and the end stay, so passing the result to
// restoreSelection brings the same selection back if neither was changed in between.
ScorePage::SelectionFlags ScorePage::clearSelection()
{
    const SelectionFlags was{selectionActive, dragSelecting, wholeBarSelection, keyboardSelection};
    selectionActive = dragSelecting = wholeBarSelection = keyboardSelection = false;
    return was;
}

void ScorePage::restoreSelection(const SelectionFlags& flags)
{
    selectionActive = flags.active;
    dragSelecting = flags.dragging;
    wholeBarSelection = flags.wholeBars;
    keyboardSelection = flags.keyboard;
}

bool ScorePage::selectionContains(int bar, std::int64_t tick) const
{
    if (!selectionActive)
        return false;
    // A drag to the left leaves the end before the anchor, so copies are put in order by bar, then
    // tick; the stored points keep their roles.
    SelectionPoint start = selectionAnchor;
    SelectionPoint end = selectionEnd;
    if (std::tie(end.bar, end.tick) < std::tie(start.bar, start.tick))
        std::swap(start, end);
    const auto here = std::tie(bar, tick);
    if (std::tie(start.bar, start.tick) <= here && here <= std::tie(end.bar, end.tick))
        return true;
    // In whole-bar mode any tick of the first and last bar counts, even one outside the two end
    // ticks.
    return wholeBarSelection && start.bar <= bar && bar <= end.bar;
}
