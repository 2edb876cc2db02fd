// How high and how low the marks of a laid-out row reach, as the page breaking measures them: as far as what is
// painted on the row, glyph outlines, lines, beams and texts alike.
#include "view/row_ink.h"

#include "painted_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tesk::testing {
namespace {

// The highest and lowest point of what painting row `index` draws, read off a recording device: the exact box of
// every outline, line, rectangle and text, each stroke widened by half its pen.
std::pair<double, double> recordedReach(ScorePage& page, std::size_t index)
{
    RecordingPaintDevice device(2000, 1000000);
    {
        QPainter painter(&device);
        const LayoutRow& row = page.rows[index];
        painting::paintRow(page, painter, index, QRectF(-1e6, row.top - 1e4, 2e6, row.bottom - row.top + 2e4), false);
    }
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    for (const PaintRecord& record : device.records()) {
        if (record.kind == PaintRecord::Text && record.text.trimmed().isEmpty())
            continue;
        QRectF box = record.kind == PaintRecord::Text ? textBox(record) : record.bounds;
        if (record.kind != PaintRecord::Text && record.kind != PaintRecord::Pixmap && record.pen.style() != Qt::NoPen) {
            const double half = record.pen.widthF() / 2 * std::abs(record.transform.m22());
            box.adjust(-half, -half, half, half);
        }
        top = std::min(top, box.top());
        bottom = std::max(bottom, box.bottom());
    }
    return {top, bottom};
}

TEST(RowInk, AMeasuredRowReachesAsHighAndAsLowAsTheMarksPaintedOnIt)
{
    struct Case {
        const char* file;
        bool multitrack;
    };
    // Bends and their amounts over the tablature; strumming patterns and chord diagrams over the staff; eleven
    // staves of a band score with vibrato, let ring and lyrics.
    const Case cases[] = {{"gpx/bends.gpx", false}, {"gp/rasgueado.gp", false}, {"gpx/full-song.gpx", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PaintedScore printed = printCorpusScore(c.file, 0, c.multitrack);
        ScorePage& page = *printed.page;
        ASSERT_FALSE(page.rows.empty());
        for (std::size_t r = 0; r < std::min<std::size_t>(page.rows.size(), 40); ++r) {
            const std::optional<layout::RowInk> ink = layout::paintedRowInk(page, r);
            ASSERT_TRUE(ink.has_value()) << "row " << r;
            const auto [top, bottom] = recordedReach(page, r);
            EXPECT_NEAR(ink->top, top, 1e-6) << "row " << r;
            EXPECT_NEAR(ink->bottom, bottom, 1e-6) << "row " << r;
        }
    }
}

}
}
