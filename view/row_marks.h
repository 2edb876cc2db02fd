#pragma once
// Where the marks over a row's top staff stand: mix-table icons, direction signs and jumps, alternate endings,
// triplet-feel marks, tempo marks with their ramps, chord labels, beat texts, section markers, and over the first
// row the song's opening tempo mark, which heads the music above all of them. The row is first painted without
// them, and what it draws is the ground they stand on; then, kind by kind in that order, the marks come down onto
// it and join it, so that a later kind stands over an earlier one wherever they meet. Each mark could come down
// as low as the ink under its own width lets it, a small gap clear (and no closer to the staff's top line than a
// fixed clearance), and further from a text beside it, so that the two do not read as one; but the marks of one
// kind close along a row read as one line, and stand level at the lowest height that clears all of them, stepping
// between marks further apart only where one side would then stand too high over its ink. The rule is the same in
// every view; the rows keep the room the layout gave their bands.
#include "view/row_labels.h"

#include <QRectF>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

class ScorePage;

namespace tesk::painting {

// The marks of row `index` placed, those of its boxes [from, to) at least (all of them without a range), each
// stretch worked out on first need after each relayout. The page's track display is left at the row's track.
const RowLabels& rowMarks(ScorePage& page, std::size_t index, std::size_t from, std::size_t to);
const RowLabels& rowMarks(ScorePage& page, std::size_t index);
// The marks of the stretch of row `index` at x placed, at least.
const RowLabels& rowMarksAt(ScorePage& page, std::size_t index, double x);
// Where the marks placed over row `index` since its last layout draw, all of them together; none before any is.
std::optional<QRectF> placedMarksInk(const ScorePage& page, std::size_t index);

// The boxes [first, second) of row `index` widened to take those that draw a mark reaching into the x span [left,
// right]: on the line without end a section marker or a text runs far past its bar, and a paint beside the bar
// draws it. Leaves the page's track display at the row's track.
std::pair<std::size_t, std::size_t> boxesDrawingInto(ScorePage& page, std::size_t index,
                                                     std::pair<std::size_t, std::size_t> boxes, double left,
                                                     double right);
// Where the stretches of row `index` meet, left to right: on the line without end, each stretch's marks are placed
// on their own, so marks of one kind far apart on either side of such an x stand level only where each side's ink
// lets them (a line of close marks cut there goes on at its height). None on other layouts.
std::vector<double> stretchEnds(ScorePage& page, std::size_t index);

// How far over its place the song's opening tempo mark stands once the first row's marks are placed, lifted over
// those under it; 0 where it stands at its place or lower, or the row's band holds no mark it could stand over.
double openingMarkLift(ScorePage& page);

// Where mix-table icon `icon` stands as last painted: where its row's marks placed it, else where the layout did.
QRectF shownIconRect(const ScorePage& page, std::size_t icon);

}
