// Cursor targets of the navigation commands and the scroll values that follow the cursor.
#include "window/navigation/navigation.h"

#include "view/hit_test.h"

#include <QStringView>

#include <algorithm>

namespace tesk::navigation {

namespace {

// Gives null for a negative index or one past the end, so the caller needs a single test.
const Track* trackAt(const Score& score, int track)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return nullptr;
    return &score.tracks[static_cast<std::size_t>(track)];
}

// Picks the beat that covers a tick. With starts 0, 480 and 960, tick 700 gives index 1. An empty
// voice, or a tick before the first beat, gives 0.
int lastBeatAtOrBefore(const Measure& bar, int voice, std::int64_t tick)
{
    const auto beats = engraving::voiceBeats(bar, voice);
    int index = 0;
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (beats[i]->start <= tick)
            index = static_cast<int>(i);
    return index;
}

}

// Works out where a navigation id leads without changing the cursor; navigate applies the result.
// A missing track or one without measures has no target.
std::optional<Target> navigationTarget(const Score& score, const Cursor& cursor, const QString& id)
{
    const Track* track = trackAt(score, cursor.track);
    if (track == nullptr || track->measures.empty())
        return std::nullopt;
    const int barCount = static_cast<int>(track->measures.size());
    // The id's wording decides: "File" means the whole track instead of the cursor's bar, and an
    // id not ending in "Start" goes to the end.
    const bool wholeFile = id.contains(QLatin1String("File"));
    const bool toStart = id.endsWith(QLatin1String("Start"));
    Target target;
    target.bar = wholeFile ? (toStart ? 0 : barCount - 1) : clampBar(cursor.bar, barCount);
    const Measure& bar = track->measures[static_cast<std::size_t>(target.bar)];
    // The end is the last tick inside the bar. A bar starting at 3840 with length 3840 gives 7679,
    // because 7680 would already belong to the next bar.
    target.tick = toStart ? std::int64_t(bar.start) : std::int64_t(bar.start) + bar.length - 1;
    target.beat = lastBeatAtOrBefore(bar, cursor.voice, target.tick);
    return target;
}

// Moves the cursor and grows or drops the selection. cursorTick must be the position before the
// move, as it can become the anchor. Without a target the state stays untouched.
std::optional<Target> navigate(const Score& score, CursorState& state, const QString& id, std::int64_t cursorTick)
{
    const auto target = navigationTarget(score, state.cursor, id);
    if (!target)
        return std::nullopt;
    RangeSelection& selection = state.selection;
    if (id.contains(QLatin1String("Select"))) {
        // Repeated selecting moves keep the first anchor, so the selection grows from where it started.
        if (!selection.active || !selection.keepAnchor)
            selection.anchor = SelectionPoint{state.cursor.bar, cursorTick};
        selection.end = SelectionPoint{target->bar, target->tick};
        selection.active = true;
        selection.wholeBars = false;
        selection.keepAnchor = true;
    } else {
        selection.active = false;
        selection.wholeBars = false;
        // A plain move also releases the anchor, so the next selecting move starts from the new
        // cursor position.
        selection.keepAnchor = false;
    }
    // The cursor is changed only after the selection, because a new anchor reads the old bar.
    state.cursor.bar = target->bar;
    state.cursor.beat = target->beat;
    state.rememberedTick = -1;
    return target;
}

// With 8 bars, -3 becomes 0 and 12 becomes 7. Zero bars are handled apart, since std::clamp
// requires an upper bound not below the lower one.
int clampBar(int bar, int barCount)
{
    return barCount <= 0 ? 0 : std::clamp(bar, 0, barCount - 1);
}

// Targets are not clamped here: the previous bar from bar 0 is -1. An unknown id gives no step.
std::optional<BarStep> barStep(const QString& id, int cursorBar, int barCount)
{
    if (id == QLatin1String("Bar_First"))
        return BarStep{0, true, true};
    if (id == QLatin1String("Bar_Last"))
        return BarStep{barCount - 1, true, false};
    if (id == QLatin1String("Bar_Previous"))
        return BarStep{cursorBar - 1, false, false};
    if (id == QLatin1String("Bar_Next"))
        return BarStep{cursorBar + 1, false, false};
    return std::nullopt;
}

// Reads markers from the first track only and lists them in ascending order, which markerTarget
// relies on.
std::vector<int> markerBars(const Score& score)
{
    std::vector<int> bars;
    if (score.tracks.empty())
        return bars;
    const auto& measures = score.tracks.front().measures;
    for (std::size_t i = 0; i < measures.size(); ++i)
        if (measures[i].hasMarker)
            bars.push_back(static_cast<int>(i));
    return bars;
}

// For markers 2, 5 and 9 with reference 5, next gives 9 and previous gives 2. Forward, the first
// larger bar ends the search; backward, later matches replace earlier ones. A marker on the
// reference bar itself is passed over.
std::optional<int> markerTarget(const std::vector<int>& markers, int referenceBar, bool next)
{
    std::optional<int> found;
    for (const int bar : markers) {
        if (next && bar > referenceBar)
            return bar;
        if (!next && bar < referenceBar)
            found = bar;
    }
    return found;
}

// A negative lookup result becomes bar 0, so the caller always gets a non-negative index.
int barOfTick(const Score& score, std::int64_t tick)
{
    if (score.tracks.empty())
        return 0;
    return std::max(engraving::barAtTick(score.tracks.front(), tick), 0);
}

// The named ids come first because "Track_GoToP" and "Track_GoToN" share the prefix of the
// numbered form and would fail as numbers.
TrackStep trackStep(const QString& id, int cursorTrack, int trackCount)
{
    const auto is = [&](const char* name) { return id == QLatin1String(name); };
    if (is("Track_GoToP") || is("Track_Previous"))
        return {std::max(cursorTrack - 1, 0), true};
    if (is("Track_GoToN") || is("Track_Next"))
        return {std::min(cursorTrack + 1, trackCount - 1), true};
    if (is("Track_First"))
        return {0, true};
    if (is("Track_Last"))
        return {trackCount - 1, true};
    const QLatin1String prefix("Track_GoTo");
    if (!id.startsWith(prefix))
        return {};
    bool ok = false;
    const int number = QStringView(id).mid(prefix.size()).toInt(&ok, 10);
    if (!ok)
        return {};
    // Track numbers in ids count from 1, so "Track_GoTo3" gives index 2.
    return {number - 1, true};
}

// Returns the first row of the current track that holds the bar, or -1. A row without an entry in
// rowTracks counts as belonging to the current track.
int rowOfBar(const std::vector<std::vector<MeasureBox>>& measureRows, const std::vector<int>& rowTracks,
             int currentTrack, int bar)
{
    for (std::size_t r = 0; r < measureRows.size(); ++r) {
        const int rowTrack = r < rowTracks.size() ? rowTracks[r] : currentTrack;
        if (rowTrack != currentTrack)
            continue;
        if (engraving::boxOfBar(measureRows[r], bar) != nullptr)
            return static_cast<int>(r);
    }
    return -1;
}

// Puts the middle of an item in the middle of the viewport. Position 100, size 20, scale 2, margin
// 10 and viewport 100 give 200 + 10 + 20 - 50 = 180. The inner maximum keeps the clamp bounds in
// order if the range is reversed.
int centredScroll(double position, double size, double scale, double margin, int viewport, ScrollRange range)
{
    const double centre = position * scale + margin + size * scale / 2.0 - viewport / 2.0;
    const int value = engraving::roundHalfAway(centre);
    return std::clamp(value, range.minimum, std::max(range.minimum, range.maximum));
}

int systemInView(int value, int height, int top, int bottom, std::optional<int> headTop)
{
    const auto inView = [value, height](int from, int to) { return from >= value && to <= value + height; };
    // The heading above the system is included only if both fit together; otherwise the system is
    // placed alone.
    if (headTop && bottom - *headTop <= height)
        return inView(*headTop, bottom) ? value : *headTop;
    if (inView(top, bottom))
        return value;
    // A system that is too tall or starts above the view is aligned at its top. One below is moved
    // just far enough: top 400, bottom 700 and height 500 give 200.
    if (bottom - top > height || top < value)
        return top;
    return bottom - height;
}

// Returns a new scroll value, or nothing when the view can stay where it is.
std::optional<int> keepInView(int barLeft, int barRight, std::optional<int> cursorCentre, int value, int width)
{
    if (barRight - barLeft > width) {
        // A bar wider than the viewport: follow the cursor itself, keeping it off the edges.
        if (!cursorCentre)
            return std::nullopt;
        // Taking at most a third of the width keeps the two edge zones apart in a narrow view. At
        // width 900 the margin is 40, so a cursor at 1000 with scroll 0 passes 860 and gives 140.
        const int margin = std::min(width / 3, 40);
        if (*cursorCentre < value + margin)
            return *cursorCentre - margin;
        if (*cursorCentre > value + width - margin)
            return *cursorCentre + margin - width;
        return std::nullopt;
    }
    if (barLeft >= value && barRight <= value + width)
        return std::nullopt;
    // Here the right end must be outside, so the bar is aligned right: 850 to 1000 in width 900
    // gives 100.
    if (barLeft >= value)
        return barRight - width;
    return barLeft;
}

// With width 1000 and cell size 20 the margin is 200 and the limit 900, so a right edge at 950
// shifts by 50. An invalid cell gives no shift.
int overviewShift(bool cellValid, int right, int width, int cellSize)
{
    const int margin = std::max(5 * cellSize, width / 5);
    const int limit = width - margin / 2;
    return cellValid && right > limit ? right - limit : 0;
}

// The margin grows with zoom but not with pageScale. At zoom 2 and pageScale 1, x 10 and width 4
// give 20 + 4 + 24 = 48; a flat layout gives 24.
QPoint cursorCentre(const QRectF& cursor, double zoom, double pageScale, bool flatLayout)
{
    const double factor = zoom * pageScale;
    const double margin = flatLayout ? 0.0 : zoom * 12.0;
    return QPoint(engraving::roundHalfAway(cursor.x() * factor + cursor.width() * factor / 2.0 + margin),
                  engraving::roundHalfAway(cursor.y() * factor + cursor.height() * factor / 2.0 + margin));
}

}
