#pragma once
// The marks a bar sets in the band over its top staff: its direction sign and jump text, its alternate ending, its
// change of triplet feel and its section marker. Each is drawn from the line it stands on, which the row's mark
// placement gives (row_marks.h).
#include "view/paint_context.h"

#include <string>
#include <utility>

class QPainter;

namespace tesk::painting {

// The Markers role's size in units where the font choice sets none.
constexpr double markerDefaultSize = 11.716535568237305;

// Whether the bar shows a section marker on this row: over a multitrack system it stands once, above the top staff.
bool showsSectionMarker(const ScorePage& page, const RowContext& row, const BoxContext& box);
// Whether the bar changes the triplet feel from the bar before it (from none for the first bar).
bool changesTripletFeel(const BoxContext& box);

// The sign of the bar's direction ("Segno", "Coda", "Fine", ...) in the band whose top is `line`.
void drawDirectionSign(QPainter& painter, const RowContext& row, const BoxContext& box, double line);
// The jump ("D.S. al Coda", ...) at the bar's end, in the band whose top is `line`.
void drawJumpText(QPainter& painter, const RowContext& row, const BoxContext& box, double line);
// The bracket of the bar's alternate ending, its numbers where it starts, under the band's top `line`.
void drawAlternateEnding(QPainter& painter, const RowContext& row, const BoxContext& box, double line);
// The triplet-feel mark of a bar that changes it, its top at `line` - 1.
void drawTripletFeel(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box,
                     double line);
// Where a section marker with the title spans: from its bar's left, or as far left as it must to end where the
// staves end, no further than where they start.
std::pair<double, double> sectionMarkerSpan(const std::string& title, double barLeft, double staffStart,
                                            double staffEnd);
// Where the bar's section marker spans; and the marker drawn there, the top of its line at `top`.
std::pair<double, double> sectionMarkerSpan(const RowContext& row, const BoxContext& box);
void drawSectionMarker(QPainter& painter, const RowContext& row, const BoxContext& box, double top);

// All of the above that the bar has, each on the line the row's placement gives it.
void paintBandMarks(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box);

}
