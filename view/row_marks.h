#pragma once
// Where the marks over a row's top staff stand: mix-table icons, direction signs and jumps, alternate endings,
// triplet-feel marks, tempo marks with their ramps, chord labels, beat texts, section markers, and over the first
// row the song's opening tempo mark, which heads the music above all of them. The row is first painted without
// them, and what it draws is the skyline they stand on; then, kind by kind in that order, each mark comes down
// onto it as low as the ink under its own width lets it, a small gap clear (and no closer to the staff's top line
// than a fixed clearance), and joins it, so that a later kind stands over an earlier one wherever they meet.
// Marks of one kind that read as one line share one height, the lowest that clears all of them: the chord labels
// of a row, texts set one under the other, and marks of one kind on one line that stand close together. The
// rule is the same in every view; the rows keep the room the layout gave their bands.
#include "view/row_labels.h"
#include "view/row_skyline.h"
#include "view/skyline.h"

#include <QRectF>

#include <cstddef>
#include <vector>

class ScorePage;

namespace tesk::painting {

// The room between a mark and the ink under it, and beside it.
constexpr double markGap = 3.0;
constexpr double markSideGap = 1.0;
// The least height of a mark's bottom over its staff's top line.
constexpr double staffClearance = 12.0;
// How close two marks of one kind on one line stand before they read as one line.
constexpr double rowReach = 12.0;

// The kinds of marks over a staff, in the order they are set.
enum class MarkKind { Icon, Direction, Ending, TripletFeel, Tempo, Chord, Text, Marker, OpeningTempo };

// One mark as the layout set it: the line it is drawn from, the ink it draws from there, and the group of marks
// that move with it.
struct BandMark {
    MarkKind kind = MarkKind::Text;
    double line = 0;
    std::vector<layout::InkBox> ink;
    std::size_t group = 0;
};

// How far each mark moves down from its line (up where negative), dropping the marks onto the skyline kind by
// kind; the skyline takes up each mark where it comes to stand. A mark comes down as far as the ink under it lets
// it, its bottom no lower than `lowest` (the clearance over the staff); it goes up only where its glyphs stood on
// ink, until they stand the gap clear, and stays where they stood clear but closer than the gap: neither the
// clearance nor the gap ever lifts a mark that touched nothing. A group moves as one, and so do the groups of one
// kind (but texts and markers, which stand alone) whose marks share a line within rowReach of each other.
std::vector<double> dropMarks(layout::Skyline& skyline, const std::vector<BandMark>& marks, double lowest);

// The marks of row `index` placed, those of its boxes [from, to) at least (all of them without a range), each
// stretch worked out on first need after each relayout. The page's track display is left at the row's track.
const RowLabels& rowMarks(ScorePage& page, std::size_t index, std::size_t from, std::size_t to);
const RowLabels& rowMarks(ScorePage& page, std::size_t index);
// The marks of the stretch of row `index` at x placed, at least.
const RowLabels& rowMarksAt(ScorePage& page, std::size_t index, double x);

// Where mix-table icon `icon` stands as last painted: where its row's marks placed it, else where the layout did.
QRectF shownIconRect(const ScorePage& page, std::size_t icon);

}
