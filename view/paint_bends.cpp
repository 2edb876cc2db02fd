#include "view/paint_bends.h"

#include "model/font_roles.h"
#include "view/bend_figure.h"
#include "view/bend_notation.h"
#include "view/score_text.h"
#include "view/stems.h"

#include <QFontMetricsF>
#include <QPainter>

#include <utility>
#include <vector>
#include <QPen>

#include <algorithm>

namespace tesk::painting {

namespace {

constexpr double amountTextSize = 9;
constexpr double arrowHeight = 4;

}

double drawBendPoints(const ScorePage& page, QPainter& painter, const std::vector<BendPoint>& points, bool tremolo,
                      double baseY, double x, double width)
{
    const bendNotation::BendFigure figure = bendNotation::bendFigure(points, tremolo, baseY, x, width);
    if (figure.polygon.isEmpty())
        return figure.top;
    painter.save();
    painter.setPen(QPen(page.textColor, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    if (tremolo)
        bendNotation::drawTremoloBar(painter, figure.polygon);
    else
        bendNotation::drawBend(painter, figure.polygon, page.musicFontFamily, arrowHeight);
    if (!figure.labels.empty()) {
        const QFontMetricsF metrics(fonts::roleFont(fonts::Role::None, false, false, amountTextSize));
        // Peaks close together would write their amounts over each other: the same amount is read once from the
        // first, another amount moves right past the one before it.
        std::vector<std::pair<QString, QRectF>> written;
        for (const bendNotation::AmountLabel& label : figure.labels) {
            const double width = metrics.horizontalAdvance(label.text);
            QRectF box(label.x - width / 2, label.baseline - metrics.ascent(), width, metrics.ascent());
            bool repeated = false;
            for (const auto& [text, other] : written)
                if (other.intersects(box)) {
                    repeated = repeated || text == label.text;
                    box.moveLeft(other.right() + 2);
                }
            if (repeated)
                continue;
            scoreText::drawPlainText(painter, label.text, amountTextSize, false, false, fonts::Role::None,
                                     box.left(), label.baseline, page.textColor);
            written.emplace_back(label.text, box);
        }
    }
    painter.restore();
    return figure.top;
}

double paintBends(const ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                  const Beat& beat, double y, double endX)
{
    // Above the tablature a figure starts at the right of the fret label, which it would otherwise cross.
    const double x = beatX(box, beat) + (page.showTab ? 7 : 0);
    const double width = std::max(endX - x, 14.0);
    for (const Note& note : beat.notes) {
        if (note.bend.empty())
            continue;
        if (page.showTab) {
            drawBendPoints(page, painter, note.bend, false, row.tabTop + (note.string - 1) * row.t - 2, x, width);
        } else {
            y = drawBendPoints(page, painter, note.bend, false, y, x, width) - 18;
        }
    }
    if (beat.tremoloBar.empty())
        return y;
    double base = 0;
    if (page.showTab) {
        int lowestString = beat.notes.empty() ? row.n : 1;
        for (const Note& note : beat.notes)
            lowestString = std::max(lowestString, note.string);
        base = row.tabTop + (lowestString - 1) * row.t + 7;
    } else {
        base = row.staffTop + 4 * row.s + 8;
        for (const Note& note : beat.notes)
            base = std::max(base, row.staffTop + engraving::noteStaffY(*row.track, note, box.bar->keyAccidentals,
                                                                        row.s, row.transposition) + 8);
    }
    drawBendPoints(page, painter, beat.tremoloBar, true, base, x, width);
    return y;
}

}
