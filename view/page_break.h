#pragma once
// Pages of a paged layout: appending a page below the last one, the test a single-track row makes before it is
// placed, and the regrouping of multitrack rows onto pages system by system.
#include "view/layout_row.h"

#include <QRectF>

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

// Multitrack rows, laid out as one long column, regrouped onto pages by systems of `tracksPerSystem` rows: a
// system that fits on a page is never split, the first one below the title included; a taller one is split
// between its rows. `pages` restarts as its first page. Returns the y below the last row.
double breakSystemsIntoPages(std::vector<LayoutRow>& rows, int tracksPerSystem, const PageFrame& frame);

}
