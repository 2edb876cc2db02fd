#pragma once
// Pages of a paged layout: appending a page below the last one, the test a single-track row makes before it is
// placed, and the regrouping of multitrack rows onto pages system by system.
#include "view/layout_row.h"
#include "view/row_layout.h"

#include <QRectF>

#include <cstddef>
#include <functional>
#include <vector>

namespace tesk::layout {

struct PageFrame {
    std::vector<QRectF>* pages = nullptr; // at least one page
    double pageScale = 1.0;
    double topMargin = 0.0;
    double bottomMargin = 0.0;
};

// Appends a page of the last one's size 10 / pageScale below it; returns its top.
double addPage(const PageFrame& frame);

// The y below which a row must not reach on the last page.
double pageLimit(const PageFrame& frame);

// Single-track rows: whether a row from `top` of `height` starts a new page. The first row of the first page may
// move when it does not sit at the top margin (it follows the title block); any other page's first row never moves.
bool breaksBefore(const PageFrame& frame, bool rowsOnPage, double top, double height);

// How far over the first staff line of a row its bar numbers reach (0 for none).
using NumberReach = std::function<double(std::size_t row)>;

// What the rows of a system can give up when set closer: each gap between two rows, down to the clearance
// between the lowest mark of one and the highest of the next (their bar numbers included), each row's unused room
// over its tablature, and the white under the last row's marks; with marks known as `painted`, also the white
// over the first row's marks.
struct ClosableRoom {
    double lead = 0.0;        // over the first row
    std::vector<double> gaps; // one per gap, under the row of the same index from the system's first
    std::vector<double> tabs; // one per row
    double last = 0.0;
    double total = 0.0;
};
ClosableRoom closableRoom(std::vector<LayoutRow>& rows, std::size_t first, std::size_t end,
                          const NumberReach& numberReach, bool painted = false);

// Sets the rows of a system from `first` closer, each room giving up the same share (0 to 1) of what it can;
// each row's room ends in the middle of the white between its marks and the next row's, and the first row keeps
// its top.
void closeUp(std::vector<LayoutRow>& rows, std::size_t first, const ClosableRoom& room, double share);

// Sets the marks of the rows from `first` to `end` as painted, in place of the layout's estimate; false when it
// cannot.
using MeasureInk = std::function<bool(std::size_t first, std::size_t end)>;

// Multitrack rows, laid out as one long column, regrouped onto pages by systems of `tracksPerSystem` rows: a
// system that fits on a page is never split, the first one below the title included. A system taller than a page
// is set closer, just enough to fit it, and so is one that would leave a page without a whole system on it (the
// first page under the title, a page that holds the last staves of a split system). A system that does not fit
// at its closest by the estimate of its marks has them measured as painted; only one that does not fit even then
// is split between its rows, and what follows goes on below its last staves. `pages` restarts as its first page.
// Returns the y below the last row.
double breakSystemsIntoPages(std::vector<LayoutRow>& rows, int tracksPerSystem, const PageFrame& frame,
                             const NumberReach& numberReach = {}, const MeasureInk& measureInk = {});

}
