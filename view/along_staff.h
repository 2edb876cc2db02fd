#pragma once
// Marks of one kind along a row, set side by side between the start and the end of the row's staff, or where they are
// too many for that, on lines over one another, in the first way a reader can read them.
#include <vector>

namespace tesk::layout {

// The marks of a row, in the order they are played: each from its own place (`own`, its left) and `widths` wide, at
// least `gap` apart side by side, between the staff's `start` and `end`. Two marks of different lines whose left edges
// stand less than `apart` (a word space) from each other stand in a column.
struct AlongStaffRow {
    std::vector<double> own;
    std::vector<double> widths;
    double gap = 0;
    double apart = 0;
    double start = 0;
    double end = 0;
};

// Where each mark stands: its left, and its line, 0 for the lowest.
struct AlongStaffLayout {
    std::vector<double> x;
    std::vector<int> levels;
};

// Whether a reader can read the marks of `row` set as `layout` sets them: each line's marks, in the order they are
// played, left to right and `gap` apart, none meeting another; every mark inside the staff, but one wider than the
// staff, which stands alone on its line from the staff's start; and the row read in one of the two ways marks on
// lines are read: across the lines, each mark starting at least `gap` right of the start of the one played before
// it, or line after line, each mark played after every mark of the lines under it.
bool readableAlongStaff(const AlongStaffRow& row, const AlongStaffLayout& layout);

// Sets the marks of one kind of a row, given in the order they are played, each from its own place (`x`, its left)
// and `widths` wide: side by side, at least `gap` apart, each at its own place or right of the one before; one that
// would run past the staff's `end` is set to the left so that it ends there, the marks before it making way, none
// further left than the staff's `start`. Where they cannot all stand so on one line, they take turns on lines over one
// another, read across the lines in the order they are played, on as few lines as hold them so; where that takes more
// lines than running on line after line, or no number of lines holds them so, they run on line after line, on the
// fewest lines that takes, as near their own places as their lines let them and, where the lines leave room, no two
// of different lines starting within `apart` of each other. So a wider staff never takes more lines. Each mark's line
// is returned, 0 for those that stand on the line. A mark wider than the whole staff stands from the staff's start on
// a line of its own. A row that would take far more work than any song's, past a fixed bound, has the marks still to
// set then take the line free first, or stand on their lines as they would alone, so that it still reads.
std::vector<int> setAlongStaff(std::vector<double>& x, const std::vector<double>& widths, double gap, double apart,
                               double start, double end);

}
