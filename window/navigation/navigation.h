#pragma once
// Where the navigation commands put the cursor: the bar and file ends (optionally extending the range
// selection), bar and track steps, section markers, and the scroll values that keep the cursor in view.
// Plain data in and out; the window applies the results to its views.
#include "model/score.h"
#include "view/measure_box.h"
#include "view/selection_point.h"

#include <QPoint>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::navigation {

struct Cursor {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int string = 1;
};

struct RangeSelection {
    bool active = false;
    bool wholeBars = false;
    bool keepAnchor = false;
    SelectionPoint anchor;  // A: where selecting started
    SelectionPoint end;     // B: where it reaches now
};

// What a navigation command changes on the page.
struct CursorState {
    Cursor cursor;
    RangeSelection selection;
    std::int64_t rememberedTick = -1;  // the free tick the cursor remembers between bars
};

struct Target {
    int bar = 0;
    std::int64_t tick = 0;
    int beat = 0;
};

// The target of a "Navigate_" id in the cursor track; nothing without such a track or bars.
std::optional<Target> navigationTarget(const Score& score, const Cursor& cursor, const QString& id);

// Moves the cursor for a "Navigate_" id: a plain move clears the range selection; a selecting move anchors A at
// the cursor (cursorTick) unless a kept selection is active, and moves B to the target. Gives the target, or
// nothing (and changes nothing) when the cursor track does not exist.
std::optional<Target> navigate(const Score& score, CursorState& state, const QString& id, std::int64_t cursorTick);

// The bar clamped into 0 .. barCount - 1 (0 without bars).
int clampBar(int bar, int barCount);

// "Bar_First", "Bar_Last", "Bar_Previous", "Bar_Next": the bar asked for, before clamping; nothing for other ids.
struct BarStep {
    int bar = 0;
    bool goTo = false;      // through goToBar (seeks while playing), else setCursorBar
    bool fromStart = false; // goToBar seeks to the start of the playback
};
std::optional<BarStep> barStep(const QString& id, int cursorBar, int barCount);

// The bars carrying a section marker, in bar order, read from the first track.
std::vector<int> markerBars(const Score& score);

// "Marker_Previous": the last marker bar below the reference; "Marker_Next": the first above it.
std::optional<int> markerTarget(const std::vector<int>& markers, int referenceBar, bool next);

// The bar of the first track holding a score tick (the last bar starting at or before it; 0 when none).
int barOfTick(const Score& score, std::int64_t tick);

// The track a "Track_" navigation id asks for; nothing for an id that names no track ("Track_GoTo0", an
// unreadable number). The caller ignores tracks outside the score.
struct TrackStep {
    std::optional<int> track;
    bool understood = false;  // false: the id is not a navigation id or its number cannot be read
};
TrackStep trackStep(const QString& id, int cursorTrack, int trackCount);

// The row to scroll to for a bar: the first row of the current track (rows without a track entry count as the
// current track) whose boxes hold the bar; -1 when none.
int rowOfBar(const std::vector<std::vector<MeasureBox>>& measureRows, const std::vector<int>& rowTracks,
             int currentTrack, int bar);

struct ScrollRange {
    int minimum = 0;
    int maximum = 0;
};

// A scroll value that centres a span of layout units [position, position + size] in a viewport of `viewport`
// pixels, clamped to the range; scale and margin map layout units to pixels.
int centredScroll(double position, double size, double scale, double margin, int viewport, ScrollRange range);

// The horizontal scroll that brings the cursor's bar into view, or nothing when it stays. barLeft and barRight
// are the bar's pixel edges; cursorCentre the cursor's pixel centre (nothing when the cursor box is empty); value
// the current scroll value and width the viewport width.
std::optional<int> keepInView(int barLeft, int barRight, std::optional<int> cursorCentre, int value, int width);

// The vertical scroll value that shows the cursor's system, whose top and bottom are given in widget pixels, in
// a viewport `height` pixels high, starting from `value`. headTop is the top of what belongs above the first
// system of a page (the page's top, with the title block on the first page), or nothing for any other system.
// When the head and the system fit together, the view shows both unless it already does; otherwise it moves the
// least that shows the whole system (its top when the system is taller than the viewport), and not at all when
// the system is in view.
int systemInView(int value, int height, int top, int bottom, std::optional<int> headTop);

// How far the track overview scrolls right so that the cursor cell (right edge `right`) stays at least half a
// margin of max(5 cells, a fifth of the width) from the viewport's right edge; 0 when it stays.
int overviewShift(bool cellValid, int right, int width, int cellSize);

// The pixel centre of the cursor box (page units) for the scroll area to keep visible: zoom x page scale, plus
// the 12 x zoom margin except in the flat (vertical and horizontal) layouts.
QPoint cursorCentre(const QRectF& cursor, double zoom, double pageScale, bool flatLayout);

}
