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
// The least room between the amounts of two beats side by side, so that each reads as its own (1.5 mm).
constexpr double amountGap = 5.669291338582677;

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

// Whether a box meets the figures of the row's earlier beats, or comes within the gap of their amounts.
bool meetsEarlierBeats(const RowBends& row, const QRectF& box)
{
    const QRectF apart = box.adjusted(-amountGap, 0, amountGap, 0);
    const auto meets = [](const QRectF& area) {
        return [&area](const QRectF& other) { return other.intersects(area); };
    };
    return std::any_of(row.amounts.begin(), row.amounts.end(), meets(apart)) ||
           std::any_of(row.arrows.begin(), row.arrows.end(), meets(box)) ||
           std::any_of(row.strokes.begin(), row.strokes.end(), [&](const QPainterPath& strokes) {
               return strokes.controlPointRect().intersects(box) && strokes.intersects(box);
           });
}

// Draws the figures of a beat in ink and writes their amounts where a reader finds them: centred over a rising
// point (under a falling one), else beside the point at its height, left then right, wherever the text covers no
// curve, arrow or amount of the beat nor of the row's earlier beats; as a last resort moved right past the amounts
// it would cover. The same amount where one is already written for the beat is read once from the first. The
// curves and arrows join `drawn`.
void drawFigures(const ScorePage& page, QPainter& painter, const std::vector<Figure>& figures, WrittenAmounts& written,
                 const RowBends& row, RowBends& drawn)
{
    const auto empty = [](const Figure& figure) { return figure.figure.polygon.isEmpty(); };
    if (std::all_of(figures.begin(), figures.end(), empty))
        return;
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
    FigureInk ink = inkOf(page, figures);
    if (labels) {
        const QFontMetricsF metrics(fonts::roleFont(fonts::Role::None, false, false, amountTextSize));
        const double ascent = metrics.ascent();
        const auto free = [&](const QRectF& box) {
            return !ink.covers(box) && !meetsEarlierBeats(row, box) &&
                   std::none_of(written.begin(), written.end(), [&](const auto& other) {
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
                        // Each step moves the text right, so the walk ends past the last amount it meets.
                        const auto past = [&](const QRectF& other, double reach, double gap) {
                            const double left = other.right() + gap;
                            if (left <= box.left() || !other.intersects(box.adjusted(-reach, 0, reach, 0)))
                                return false;
                            box.moveLeft(left);
                            return true;
                        };
                        for (bool moved = true; moved;) {
                            moved = false;
                            for (const auto& [text, other] : written)
                                moved = past(other, 0, 2) || moved;
                            for (const QRectF& other : row.amounts)
                                moved = past(other, amountGap, amountGap) || moved;
                        }
                    }
                }
                scoreText::drawPlainText(painter, label.text, amountTextSize, false, false, fonts::Role::None,
                                         box.left(), box.bottom(), page.textColor);
                written.emplace_back(label.text, box);
            }
    }
    painter.restore();
    drawn.strokes.push_back(std::move(ink.strokes));
    drawn.arrows.insert(drawn.arrows.end(), ink.arrows.begin(), ink.arrows.end());
}

// The beat's figures and amounts join the row's once all of them are drawn.
void keepBeat(RowBends& drawn, const WrittenAmounts& written, RowBends& row)
{
    row.strokes.insert(row.strokes.end(), std::make_move_iterator(drawn.strokes.begin()),
                       std::make_move_iterator(drawn.strokes.end()));
    row.arrows.insert(row.arrows.end(), drawn.arrows.begin(), drawn.arrows.end());
    for (const auto& [text, box] : written)
        row.amounts.push_back(box);
}

}

double drawBendPoints(const ScorePage& page, QPainter& painter, const std::vector<BendPoint>& points, bool tremolo,
                      double baseY, double x, double width)
{
    const bendNotation::BendFigure figure = bendNotation::bendFigure(points, tremolo, baseY, x, width);
    WrittenAmounts written;
    RowBends drawn;
    drawFigures(page, painter, {{figure, tremolo}}, written, RowBends{}, drawn);
    return figure.top;
}

double paintBends(const ScorePage& page, QPainter& painter, RowContext& row, const BoxContext& box, const Beat& beat,
                  double y, double endX)
{
    // Above the tablature a figure starts at the right of the fret label, which it would otherwise cross.
    const double x = beatX(box, beat) + (page.showTab ? 7 : 0);
    const double width = std::max(endX - x, 14.0);
    WrittenAmounts written;
    RowBends drawn;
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
            drawFigures(page, painter, {{figure, false}}, written, row.bends, drawn);
            y = figure.top - 18;
        }
    }
    drawFigures(page, painter, bends, written, row.bends, drawn);
    if (beat.tremoloBar.empty()) {
        keepBeat(drawn, written, row.bends);
        return y;
    }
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
    drawFigures(page, painter, {{bendNotation::bendFigure(beat.tremoloBar, true, base, x, width), true}}, written,
                row.bends, drawn);
    keepBeat(drawn, written, row.bends);
    return y;
}

}
