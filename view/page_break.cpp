#include "view/page_break.h"

#include "view/row_layout.h"

#include <algorithm>

namespace tesk::layout {

double addPage(const PageFrame& frame)
{
    const QRectF last = frame.pages->back();
    const double top = last.y() + last.height() + 10.0 / frame.pageScale;
    frame.pages->emplace_back(0.0, top, last.width(), last.height());
    return top;
}

double pageLimit(const PageFrame& frame)
{
    const QRectF& last = frame.pages->back();
    return last.y() + last.height() - frame.bottomMargin;
}

bool breaksBefore(const PageFrame& frame, bool rowsOnPage, double top, double height)
{
    const bool movable = rowsOnPage || (frame.pages->size() == 1 && top > frame.topMargin + 1.0);
    return movable && top + height > pageLimit(frame);
}

double breakSystemsIntoPages(std::vector<LayoutRow>& rows, int tracksPerSystem, const PageFrame& frame)
{
    std::vector<QRectF>& pages = *frame.pages;
    pages.resize(1);
    if (rows.empty())
        return pages.front().y() + frame.topMargin;
    const std::size_t n = static_cast<std::size_t>(std::max(tracksPerSystem, 1));
    const double space = std::max(pages.front().height() - frame.topMargin - frame.bottomMargin, 1.0);
    double y = rows.front().top;
    bool placed = false;
    const auto lastPage = [&] { return static_cast<std::uint64_t>(pages.size() - 1); };

    for (std::size_t first = 0; first < rows.size(); first += n) {
        const std::size_t end = std::min(rows.size(), first + n);
        const double systemHeight = rows[end - 1].bottom - rows[first].top;
        // A reader takes in all the staves of a system together: one that fits on a page is never split, not
        // even the first one below the title.
        const bool movable = placed || (pages.size() == 1 && y > frame.topMargin + 1.0);
        if (movable && systemHeight <= space && y + systemHeight > pageLimit(frame))
            y = addPage(frame) + frame.topMargin;

        double previousBottom = rows[first].bottom; // before the row moved
        LayoutRow& opening = rows[first];
        const double openingHeight = opening.bottom - opening.top;
        if (y + openingHeight > pageLimit(frame) &&
            (placed || (pages.size() == 1 && y > frame.topMargin + 1.0)))
            y = addPage(frame) + frame.topMargin;
        shiftRow(opening, y - opening.top);
        opening.page = lastPage();
        y = opening.bottom;
        placed = true;

        for (std::size_t i = first + 1; i < end; ++i) {
            LayoutRow& row = rows[i];
            double gap = std::max(row.top - previousBottom, 0.0);
            const double height = row.bottom - row.top;
            previousBottom = row.bottom;
            if (y + gap + height > pageLimit(frame)) {
                y = addPage(frame) + frame.topMargin;
                gap = 0.0;
            }
            shiftRow(row, y + gap - row.top);
            row.page = lastPage();
            y = row.bottom;
        }
    }
    return y;
}

}
