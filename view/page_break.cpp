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

ClosableRoom closableRoom(std::vector<LayoutRow>& rows, std::size_t first, std::size_t end,
                          const NumberReach& numberReach, bool painted)
{
    ClosableRoom room;
    if (painted)
        room.lead = std::max(rows[first].inkTop - rows[first].top - staffClearance, 0.0);
    for (std::size_t r = first; r < end; ++r) {
        room.tabs.push_back(rows[r].tabRoom);
        if (r == first)
            continue;
        if (numberReach)
            rows[r].inkTop = std::min(rows[r].inkTop, rows[r].staffTop - numberReach(r));
        room.gaps.push_back(std::max(rows[r].inkTop - rows[r - 1].inkBottom - staffClearance, 0.0));
    }
    room.last = std::max(rows[end - 1].bottom - rows[end - 1].inkBottom - staffClearance, 0.0);
    room.total = room.last + room.lead;
    for (double gap : room.gaps)
        room.total += gap;
    for (double tab : room.tabs)
        room.total += tab;
    return room;
}

void closeUp(std::vector<LayoutRow>& rows, std::size_t first, const ClosableRoom& room, double share)
{
    double shift = -room.lead * share;
    for (std::size_t k = 0; k < room.tabs.size(); ++k) {
        LayoutRow& row = rows[first + k];
        shiftRow(row, shift);
        if (k == 0)
            row.top -= shift;
        raiseTablature(row, room.tabs[k] * share);
        shift -= room.tabs[k] * share;
        if (k == 0)
            continue;
        shift -= room.gaps[k - 1] * share;
        shiftRow(row, -room.gaps[k - 1] * share);
        LayoutRow& above = rows[first + k - 1];
        const double middle = (above.inkBottom + row.inkTop) / 2.0;
        above.bottom = std::min(above.bottom, middle);
        row.top = std::max(row.top, middle);
    }
    LayoutRow& last = rows[first + room.tabs.size() - 1];
    last.bottom -= room.last * share;
    last.heldByNext = std::max(last.heldByNext - room.last * share, 0.0);
}

namespace {

// How many times the rows from `first` to `end` go over to a new page when set from where `room` is left on the
// page, each row whole, as the page breaking below places them.
int pageTurns(const std::vector<LayoutRow>& rows, std::size_t first, std::size_t end, double room, double space)
{
    int turns = 0;
    for (std::size_t r = first; r < end; ++r) {
        const double gap = r == first ? 0.0 : std::max(rows[r].top - rows[r - 1].bottom, 0.0);
        const double height = rows[r].bottom - rows[r].top;
        if (gap + height > room && (r > first || room < space)) {
            ++turns;
            room = space;
        } else {
            room -= gap;
        }
        room -= height;
    }
    return turns;
}

}

double breakSystemsIntoPages(std::vector<LayoutRow>& rows, int tracksPerSystem, const PageFrame& frame,
                             const NumberReach& numberReach, const MeasureInk& measureInk)
{
    std::vector<QRectF>& pages = *frame.pages;
    pages.resize(1);
    if (rows.empty())
        return pages.front().y() + frame.topMargin;
    const std::size_t n = static_cast<std::size_t>(std::max(tracksPerSystem, 1));
    const double space = std::max(pages.front().height() - frame.topMargin - frame.bottomMargin, 1.0);
    double y = rows.front().top;
    bool placed = false;
    bool wholeSystemOnPage = false; // the title or the last staves of a split system are all the page holds
    const auto lastPage = [&] { return static_cast<std::uint64_t>(pages.size() - 1); };
    const auto newPage = [&] {
        y = addPage(frame) + frame.topMargin;
        wholeSystemOnPage = false;
    };

    for (std::size_t first = 0; first < rows.size(); first += n) {
        // Where the system follows the one above on its page, its label band holds what it can of the room kept
        // under that one's dips; on a new page that room stays under the last system of the page.
        if (first > 0)
            y -= rows[first - 1].heldByNext;
        const std::size_t end = std::min(rows.size(), first + n);
        const double systemHeight = rows[end - 1].bottom - rows[first].top;
        const bool movable = placed || (pages.size() == 1 && y > frame.topMargin + 1.0);
        bool tooTall = false;
        if (systemHeight > pageLimit(frame) - y && wholeSystemOnPage && systemHeight <= space) {
            // The usual case, measured without asking what the staves could give up.
            if (movable)
                newPage();
        } else if (systemHeight > pageLimit(frame) - y) {
            ClosableRoom closable = closableRoom(rows, first, end, numberReach);
            double closest = systemHeight - closable.total;
            // Splitting a system costs the reader a page turn in the middle of it, so it is worth painting its
            // staves to know how close they can really stand; the bar numbers are among what is painted.
            if (closest > space && measureInk && measureInk(first, end)) {
                closable = closableRoom(rows, first, end, {}, true);
                closest = systemHeight - closable.total;
            }
            // A reader takes in all the staves of a system together: one that fits on a page is never split, not
            // even the first one below the title. Staves are set closer only where a page would otherwise hold
            // no whole system, or where the system is taller than a page.
            double height = systemHeight;
            // A hair under the room, so that rounding never pushes the last staff over the margin.
            const double room = pageLimit(frame) - y - 0.01;
            if (!wholeSystemOnPage && closest <= room) {
                height = room;
            } else if (systemHeight <= space) {
                if (movable)
                    newPage();
            } else if (closest <= space) {
                if (movable)
                    newPage();
                height = std::min(space, pageLimit(frame) - y) - 0.01;
            } else {
                height = closest;
                tooTall = true;
            }
            if (height < systemHeight && closable.total > 0)
                closeUp(rows, first, closable, std::min((systemHeight - height) / closable.total, 1.0));
            // Taller than a page: it starts under what stands on this page unless that would spread it over one
            // page more than it needs.
            if (tooTall && movable && pageTurns(rows, first, end, pageLimit(frame) - y, space) >
                                          pageTurns(rows, first, end, space, space))
                newPage();
        }

        double previousBottom = rows[first].bottom; // before the row moved
        LayoutRow& opening = rows[first];
        const double openingHeight = opening.bottom - opening.top;
        if (y + openingHeight > pageLimit(frame) && (placed || (pages.size() == 1 && y > frame.topMargin + 1.0)))
            newPage();
        shiftRow(opening, y - opening.top);
        opening.page = lastPage();
        if (first > 0 && rows[first - 1].page == opening.page)
            rows[first - 1].bottom = opening.top;
        y = opening.bottom;
        placed = true;

        for (std::size_t i = first + 1; i < end; ++i) {
            LayoutRow& row = rows[i];
            double gap = std::max(row.top - previousBottom, 0.0);
            const double height = row.bottom - row.top;
            previousBottom = row.bottom;
            if (y + gap + height > pageLimit(frame)) {
                newPage();
                gap = 0.0;
            }
            shiftRow(row, y + gap - row.top);
            row.page = lastPage();
            y = row.bottom;
        }
        wholeSystemOnPage = wholeSystemOnPage || rows[first].page == rows[end - 1].page;
    }
    return y;
}

}
