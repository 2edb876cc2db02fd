#include "view/paint_bends.h"

#include "model/font_roles.h"
#include "view/bend_figure.h"
#include "view/bend_notation.h"
#include "view/score_text.h"
#include "view/stems.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <utility>
#include <vector>

namespace tesk::painting {

namespace {

constexpr double amountTextSize = 9;
constexpr double arrowHeight = 4;

// One figure of a beat, a bend or a tremolo bar.
struct Figure {
    bendNotation::BendFigure figure;
    bool tremolo = false;
};

// The amounts written so far for one beat, so that the figures of its notes never write over each other.
using WrittenAmounts = std::vector<std::pair<QString, QRectF>>;

// What an amount must not cover: the curves and lines of the beat's figures and their arrow heads.
struct FigureInk {
    QPainterPath strokes;
    std::vector<QRectF> arrows;

    bool covers(const QRectF& box) const
    {
        return strokes.intersects(box) ||
               std::any_of(arrows.begin(), arrows.end(), [&](const QRectF& arrow) { return arrow.intersects(box); });
    }
};

FigureInk inkOf(const ScorePage& page, const std::vector<Figure>& figures)
{
    FigureInk ink;
    QPainterPath lines;
    for (const Figure& figure : figures) {
        const QPolygonF& polygon = figure.figure.polygon;
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QPointF from = polygon[i - 1];
            const QPointF to = polygon[i];
            if (figure.tremolo || bendNotation::levelSegment(from, to)) {
                lines.moveTo(from);
                lines.lineTo(to);
                continue;
            }
            lines.addPath(bendNotation::bendSegmentPath(from, to));
            ink.arrows.push_back(
                bendNotation::arrowHeadBox(page.musicFontFamily, to.y() < from.y(), to.x(), to.y(), arrowHeight));
        }
    }
    QPainterPathStroker stroker;
    stroker.setWidth(1.6);
    ink.strokes = stroker.createStroke(lines);
    return ink;
}

// Draws the figures of a beat in ink and writes their amounts where a reader finds them: centred over a rising
// point (under a falling one), else beside the point at its height, left then right, wherever the text covers no
// curve, arrow or amount of the beat; as a last resort moved right past the amounts it would cover. The same
// amount where one is already written is read once from the first.
void drawFigures(const ScorePage& page, QPainter& painter, const std::vector<Figure>& figures, WrittenAmounts& written)
{
    painter.save();
    painter.setPen(QPen(page.textColor, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    bool labels = false;
    for (const Figure& figure : figures) {
        if (figure.figure.polygon.isEmpty())
            continue;
        if (figure.tremolo)
            bendNotation::drawTremoloBar(painter, figure.figure.polygon);
        else
            bendNotation::drawBend(painter, figure.figure.polygon, page.musicFontFamily, arrowHeight);
        labels = labels || !figure.figure.labels.empty();
    }
    if (labels) {
        const FigureInk ink = inkOf(page, figures);
        const QFontMetricsF metrics(fonts::roleFont(fonts::Role::None, false, false, amountTextSize));
        const double ascent = metrics.ascent();
        const auto free = [&](const QRectF& box) {
            return !ink.covers(box) && std::none_of(written.begin(), written.end(), [&](const auto& other) {
                return other.second.intersects(box);
            });
        };
        for (const Figure& figure : figures)
            for (const bendNotation::AmountLabel& label : figure.figure.labels) {
                const double width = metrics.horizontalAdvance(label.text);
                const QRectF centred(label.x - width / 2, label.baseline - ascent, width, ascent);
                const bool repeated = std::any_of(written.begin(), written.end(), [&](const auto& other) {
                    return other.first == label.text && other.second.intersects(centred);
                });
                if (repeated)
                    continue;
                const double level = (label.above ? label.baseline + 5 : label.baseline - 12) + ascent / 2;
                QRectF box = centred;
                if (!free(box)) {
                    const QRectF left(label.x - 4 - width, level - ascent, width, ascent);
                    const QRectF right(label.x + 4, level - ascent, width, ascent);
                    if (free(left)) {
                        box = left;
                    } else if (free(right)) {
                        box = right;
                    } else {
                        for (const auto& [text, other] : written)
                            if (other.intersects(box))
                                box.moveLeft(other.right() + 2);
                    }
                }
                scoreText::drawPlainText(painter, label.text, amountTextSize, false, false, fonts::Role::None,
                                         box.left(), box.bottom(), page.textColor);
                written.emplace_back(label.text, box);
            }
    }
    painter.restore();
}

}

double drawBendPoints(const ScorePage& page, QPainter& painter, const std::vector<BendPoint>& points, bool tremolo,
                      double baseY, double x, double width)
{
    const bendNotation::BendFigure figure = bendNotation::bendFigure(points, tremolo, baseY, x, width);
    WrittenAmounts written;
    drawFigures(page, painter, {{figure, tremolo}}, written);
    return figure.top;
}

double paintBends(const ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                  const Beat& beat, double y, double endX)
{
    // Above the tablature a figure starts at the right of the fret label, which it would otherwise cross.
    const double x = beatX(box, beat) + (page.showTab ? 7 : 0);
    const double width = std::max(endX - x, 14.0);
    WrittenAmounts written;
    // Over the tablature every bend rises from its fret to one level above the top line, where the amounts of
    // the beat's notes are read together instead of inside the tablature beside other frets.
    const double floor = bendNotation::tabBendFloor(row.tabTop);
    std::vector<Figure> bends;
    for (const Note& note : beat.notes) {
        if (note.bend.empty())
            continue;
        if (page.showTab) {
            bends.push_back({bendNotation::tabBendFigure(note.bend, row.tabTop + (note.string - 1) * row.t - 2, floor,
                                                         x, width),
                             false});
        } else {
            const bendNotation::BendFigure figure = bendNotation::bendFigure(note.bend, false, y, x, width);
            drawFigures(page, painter, {{figure, false}}, written);
            y = figure.top - 18;
        }
    }
    drawFigures(page, painter, bends, written);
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
    drawFigures(page, painter, {{bendNotation::bendFigure(beat.tremoloBar, true, base, x, width), true}}, written);
    return y;
}

}
