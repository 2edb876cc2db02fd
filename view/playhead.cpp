// The playhead of a playing score, the cursor that follows it, and the geometry queries the main window scrolls
// by: the bar-to-row index, layout rectangles in widget pixels, row bottoms and the pixel span of a bar.
#include "view/score_page.h"

#include "view/hit_test.h"
#include "view/staff_position.h"
#include "view/track_transposition.h"

#include <algorithm>
#include <stdexcept>
#include <string>

using tesk::engraving::barAtTick;
using tesk::engraving::boxOfBar;
using tesk::engraving::columnAt;
using tesk::engraving::roundHalfAway;

// The strip is in layout units, not widget pixels. It is empty whenever the tick has no place on
// the page: nothing playing, no valid track, or a bar that is not laid out. It relies on barRows,
// so rebuildBarRows must have run for the current layout.
QRectF ScorePage::playheadRect() const
{
    if (playbackTick < 0 || !score || currentTrack < 0 ||
        static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return {};
    const tesk::Track& track = score->tracks[static_cast<std::size_t>(currentTrack)];
    const int barIndex = barAtTick(track, playbackTick);
    if (barIndex < 0)
        return {};
    const tesk::Measure& bar = track.measures[static_cast<std::size_t>(barIndex)];
    // A bar's end belongs to the next bar: one starting at 960 with length 960 covers ticks 960 to
    // 1919.
    if (std::int64_t(bar.start) + bar.length <= playbackTick || static_cast<std::size_t>(barIndex) >= barRows.size())
        return {};
    const int row = barRows[static_cast<std::size_t>(barIndex)];
    if (row < 0 || static_cast<std::size_t>(row) >= measureRows.size() || static_cast<std::size_t>(row) >= rows.size())
        return {};
    const MeasureBox* box = boxOfBar(measureRows[static_cast<std::size_t>(row)], barIndex);
    if (box == nullptr)
        return {};

    double x = box->contentStart;
    // Starting one tick before the bar lets a beat on the bar's first tick count. With beats at 0,
    // 480 and 960 and the tick at 700, the column of 480 is used; before the first beat, x stays
    // at the content start. A beat without a column is passed over and leaves the earlier one
    // standing.
    std::int64_t latest = std::int64_t(bar.start) - 1;
    for (const tesk::Beat& beat : bar.beats) {
        if (beat.status == 0 || beat.start < latest || beat.start > playbackTick)
            continue;
        if (const auto column = columnAt(*box, beat.start)) {
            latest = beat.start;
            x = *column;
        }
    }

    // With several tracks shown the strip runs over every row of the system, otherwise over the
    // one row.
    std::pair<int, int> span{row, row};
    if (multitrack)
        span = systemRowSpan(row, std::max(static_cast<int>(visibleTracks().size()), 1));
    const double top = rows[static_cast<std::size_t>(span.first)].top;
    const double bottom = rowBottom(span.second);
    return QRectF(systemLeft + box->x + x - 4.0, top, 8.0, bottom - top);
}

// A negative tick means that nothing is playing; the cursor then stays where it was. The old strip
// has to be taken before playbackTick changes, since playheadRect reads it.
void ScorePage::setPlaybackTick(std::int64_t tick)
{
    const QRectF before = playheadRect();
    const std::int64_t previous = playbackTick;
    playbackTick = tick;
    if (tick >= 0)
        moveCursorToTick(tick);
    const QRectF after = playheadRect();
    // Starting or stopping repaints the whole page; moving on while playing repaints only the
    // strips.
    if ((tick < 0) != (previous < 0)) {
        update();
        return;
    }
    // qFuzzyCompare is unreliable next to zero, so both sides are shifted by 1.
    const auto same = [](double a, double b) { return qFuzzyCompare(1.0 + a, 1.0 + b); };
    if (same(before.x(), after.x()) && same(before.y(), after.y()) && same(before.width(), after.width()) &&
        same(before.height(), after.height()))
        return;
    const double scale = layoutScale();
    const double margin = screenMargin();
    // The old strip is repainted to erase the playhead and the new one to show it, each with 4
    // pixels to spare on every side. Empty strips are skipped.
    for (const QRectF& strip : {before, after})
        if (strip.width() > 0.0 && strip.height() > 0.0)
            update(QRectF(strip.x() * scale + margin - 4.0, strip.y() * scale + margin - 4.0,
                          strip.width() * scale + 8.0, strip.height() * scale + 8.0)
                       .toAlignedRect());
}

void ScorePage::moveCursorToTick(std::int64_t tick)
{
    if (!score || currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        return;
    const tesk::Track& track = score->tracks[static_cast<std::size_t>(currentTrack)];
    if (track.measures.empty())
        return;
    cursorBar = std::max(barAtTick(track, tick), 0);
    const tesk::Measure& bar = track.measures[static_cast<std::size_t>(cursorBar)];
    // Keeps the tick inside the bar: for a bar at 960 with length 960, tick 5000 becomes 1919. The
    // inner max keeps the upper bound from falling below the lower one in a bar of length 0, which
    // std::clamp does not allow.
    const std::int64_t held =
        std::clamp<std::int64_t>(tick, bar.start, std::max<std::int64_t>(bar.start, std::int64_t(bar.start) + bar.length - 1));
    cursorBeat = 0;
    // The cursor now stands on a beat of this bar; a free position remembered for it no longer applies.
    rememberedTick = -1;

    const tesk::Beat* chosen = nullptr;
    int chosenIndex = 0;
    // cursorBeat counts within one voice, so each voice has its own counter. It advances before a
    // beat can be skipped, so beats with status 0 still take up a number.
    int indexInVoice[2] = {0, 0};
    for (const tesk::Beat& beat : bar.beats) {
        int& counter = indexInVoice[beat.voice == 1 ? 1 : 0];
        const int index = counter++;
        if (beat.status == 0 || beat.start > held)
            continue;
        // The latest start wins. When both voices start together, the beat in the cursor's present
        // voice is preferred, so the cursor does not jump between voices.
        if (chosen == nullptr || beat.start > chosen->start ||
            (beat.start == chosen->start && beat.voice == cursorVoice)) {
            chosen = &beat;
            chosenIndex = index;
        }
    }
    // A beat without notes still takes the cursor, but there is no staff step to stand on.
    if (chosen == nullptr || chosen->notes.empty()) {
        if (chosen != nullptr) {
            cursorBeat = chosenIndex;
            cursorVoice = chosen->voice;
        }
        cursorHasStep = false;
        return;
    }
    cursorBeat = chosenIndex;
    cursorVoice = chosen->voice;
    const tesk::Note* onString = nullptr;
    for (const tesk::Note& note : chosen->notes)
        if (note.string == cursorString)
            onString = &note;
    // The cursor keeps its string if the beat has a note there, else it moves to the string of the
    // beat's first note.
    if (onString == nullptr) {
        onString = &chosen->notes.front();
        cursorString = onString->string;
    }
    if (cursorInNotation) {
        const tesk::engraving::StaffPosition position =
            tesk::engraving::noteStaffPosition(track, *onString, bar.keyAccidentals,
                                               tesk::engraving::shownTransposition(*this, currentTrack));
        cursorStep = position.step;
        cursorAlteration = position.alteration;
        cursorHasStep = true;
    }
}

// Maps each bar to its row for the current track, with -1 for a bar that no row holds. Must be run
// again when the rows or the current track change, since playheadRect and barRect look bars up
// here.
void ScorePage::rebuildBarRows()
{
    barRows.assign(score ? static_cast<std::size_t>(std::max(score->barCount, 0)) : 0, -1);
    for (std::size_t r = 0; r < measureRows.size(); ++r) {
        if (r < rowTracks.size() && rowTracks[r] != currentTrack)
            continue;
        for (const MeasureBox& box : measureRows[r])
            if (box.bar >= 0 && static_cast<std::size_t>(box.bar) < barRows.size())
                barRows[static_cast<std::size_t>(box.bar)] = static_cast<int>(r);
    }
}

QRectF ScorePage::toWidgetRect(const QRectF& rect) const
{
    const double scale = layoutScale();
    const double margin = screenMargin();
    return QRectF(rect.x() * scale + margin, rect.y() * scale + margin, rect.width() * scale, rect.height() * scale);
}

// Unlike the queries that return something empty, this one throws for a row outside the layout.
double ScorePage::rowBottomAt(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        throw std::out_of_range("Row " + std::to_string(row) + " is not laid out");
    return rowBottom(row);
}

ScorePage::BarSpan ScorePage::barRect(int bar) const
{
    if (bar < 0 || !score || static_cast<std::size_t>(bar) >= barRows.size())
        return {};
    const int row = barRows[static_cast<std::size_t>(bar)];
    if (row < 0 || static_cast<std::size_t>(row) >= measureRows.size())
        return {};
    const auto& boxes = measureRows[static_cast<std::size_t>(row)];
    const MeasureBox* box = boxOfBar(boxes, bar);
    if (box == nullptr)
        return {};
    const double scale = layoutScale();
    const double left = (systemLeft + box->x) * scale + screenMargin();
    // The last width handed back is that of the box before this one in the row, or its own for the
    // row's first box. Stepping back by pointer works because the box lies inside `boxes`.
    const MeasureBox& before = box == &boxes.front() ? *box : *(box - 1);
    // The right edge is rounded from the exact sum: left 10.4 and width 20.3 give 10 and 31, where
    // adding rounded values would give 30.
    return BarSpan{roundHalfAway(left), roundHalfAway(left + box->width * scale), roundHalfAway(scale * before.width),
                   true};
}
