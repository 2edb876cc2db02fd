#pragma once
// How far the ink of a laid-out row reaches beyond its band, known without painting the row: its bar numbers and
// the first notes under them stand over the top of its label band, which a row heading a page or set close under
// another in a multitrack system has little room over; its bends and tremolo bars stand where the row lays them
// out, a tremolo bar's dip beside a hidden tablature far under the row. A paint draws every row whose reach meets
// the area it paints, and an edit repaints the reach of the rows it changes, before and after.
#include <QRectF>

#include <cstddef>
#include <utility>

class ScorePage;

namespace tesk::layout {

// The highest and lowest y the ink of a row may reach, its band at least.
struct RowReach {
    double top = 0;
    double bottom = 0;

    bool operator==(const RowReach&) const = default;
};

// The reach of row `index` of the page's layout, worked out once and kept on the page until a layout changes the
// row. Leaves the page's track display at the shown track.
RowReach rowReach(ScorePage& page, std::size_t index);

// Takes the ink of marks just placed over row `index` into the row's reach, where the page keeps one: lifted over
// other ink they may stand over the rows above. What they add to it is noted on the page as ink the window may not
// have drawn yet.
void reachOverMarks(ScorePage& page, std::size_t index, const QRectF& marks);

// The rows [first, end) whose reach meets `exposed`: those whose band meets it, and beside them those whose ink
// reaches into it. The reach of each of them is kept on the page.
std::pair<std::size_t, std::size_t> rowsReaching(ScorePage& page, const QRectF& exposed);

}
