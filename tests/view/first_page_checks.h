#pragma once
// What the picture tests check on page 1 of a laid-out score: the drawing calls of the page, and the bars laid
// out on it whose numbers the page does not draw.
#include "tests/view/recording_paint_device.h"
#include "view/score_page.h"

#include <QPainter>

#include <set>
#include <vector>

namespace tesk::testing {

// The drawing calls of page 1, as a recording device sees them.
inline std::vector<PaintRecord> recordFirstPage(ScorePage& page)
{
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        page.paintScore(painter, page.pages.front());
    }
    return device.records();
}

// The bars (0-based) of the rows laid out on page 1.
inline std::vector<int> firstPageBars(const ScorePage& page)
{
    std::vector<int> bars;
    for (std::size_t r = 0; r < page.rows.size() && r < page.measureRows.size(); ++r)
        if (page.rows[r].page == 0)
            for (const MeasureBox& box : page.measureRows[r])
                bars.push_back(box.bar);
    return bars;
}

// The bars of page 1 whose number (1-based) page 1 does not draw: every bar draws its number, so a bar
// listed here was left out of the painting.
inline std::vector<int> barsWithoutTheirNumber(const ScorePage& page, const std::vector<PaintRecord>& records)
{
    std::set<QString> texts;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Text)
            texts.insert(record.text);
    std::vector<int> missing;
    for (const int bar : firstPageBars(page))
        if (!texts.count(QString::number(bar + 1)))
            missing.push_back(bar);
    return missing;
}

}
