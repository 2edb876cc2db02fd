#pragma once
// How the marks over a staff come down onto the ground a row draws under them, kind by kind: each as low as the
// ink under its own width lets it, a small gap clear and no closer to the staff's top line than a fixed clearance,
// further from a text beside it so that the two do not read as one, and then level with the marks of its kind
// along the row, stepping only where one of them would stand too high over its ink.
#include "view/row_skyline.h"

#include <cstddef>
#include <vector>

namespace tesk::painting {

// The room between a mark and the ink under it, and beside it.
constexpr double markGap = 3.0;
constexpr double markSideGap = 1.0;
// The least height of a mark's bottom over its staff's top line.
constexpr double staffClearance = 12.0;
// How close two marks of one kind on one line stand before they read as one line.
constexpr double rowReach = 12.0;
// How far beside a mark's text another text reads as one with it: closer than that, the mark stands over it.
constexpr double textSideGap = 8.0;
// How far over the ink under it a mark may stand to keep the height of its neighbours of one kind: a line of
// marks steps only where one of them would stand higher. A little under what a reader takes for floating (16),
// as the ground is known in slices and not by its outlines.
constexpr double levelReach = 15.5;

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

// A group of marks of one kind along a row, given left to right: where its line would stand if it stood alone
// (larger is lower), and how far its glyphs would then stand over the ink under them (minus infinity over none).
struct LevelMark {
    double lowest = 0;
    double standing = 0;
};

// The line each mark stands on (larger is lower): marks in runs, each run level at the highest of its marks' own
// lines, where none of them stands more than levelReach over its ink unless it did so alone. Of such partitions
// the one with the fewest steps between neighbours that one of them could have taken at the other's height, then
// the fewest runs, then the least raised; for a great many marks, the longest runs from the left.
std::vector<double> levelLines(const std::vector<LevelMark>& marks);

// How far each mark moves down from its line (up where negative), dropping the marks onto the ground kind by
// kind; the ground takes up each mark where it comes to stand. A mark could come down as far as the ink under it
// lets it, its bottom no lower than `lowest` (the clearance over the staff); it goes up only where its glyphs
// stood on ink, until they stand the gap clear, and stays where they stood clear but closer than the gap: neither
// the clearance nor the gap ever lifts a mark that touched nothing. Where its texts (a tempo mark's note among
// them) come to stand on one line with another text closer than textSideGap, it stands the gap clear over that
// text as over one under it. A group moves as one, and so do the groups of one kind (but texts and markers, which
// stand alone) whose marks share a line within rowReach of each other. Then the groups of each kind stand level
// along the row (levelLines): tempo marks by the baselines of their texts, other kinds by the lines the layout
// drew them from. The song's opening tempo mark stands level with the tempo marks beside it where nothing set
// after them stands under it, and over what does.
std::vector<double> dropMarks(layout::Ground& ground, const std::vector<BandMark>& marks, double lowest);

}
