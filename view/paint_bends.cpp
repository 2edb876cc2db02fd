#include "view/paint_bends.h"

#include "model/font_roles.h"
#include "view/bend_figure.h"
#include "view/bend_notation.h"
#include "view/paint_beat_effects.h"
#include "view/paint_effect_lines.h"
#include "view/score_text.h"
#include "view/stems.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace tesk::painting {

namespace {

constexpr double amountTextSize = 9;
constexpr double arrowHeight = 4;
// The least room between the amounts of two beats side by side, so that each reads as its own (1.5 mm).
constexpr double amountGap = 5.669291338582677;
// The room an amount lifted over what it would cover keeps over it.
constexpr double liftGap = 2;

// What an amount must not cover: the curves and lines of a group of figures and their arrow heads.
struct FigureInk {
    QPainterPath strokes;
    std::vector<QRectF> arrows;

    bool covers(const QRectF& box) const
    {
        return strokes.intersects(box) ||
               std::any_of(arrows.begin(), arrows.end(), [&](const QRectF& arrow) { return arrow.intersects(box); });
    }
};

FigureInk inkOf(const ScorePage& page, const BendFigureGroup& group)
{
    FigureInk ink;
    QPainterPath lines;
    for (const bendNotation::BendFigure& figure : group.figures) {
        const QPolygonF& polygon = figure.polygon;
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QPointF from = polygon[i - 1];
            const QPointF to = polygon[i];
            if (group.tremolo || bendNotation::levelSegment(from, to)) {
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

// Whether a box meets a figure of the row, or comes within the gap of an amount written for another beat.
bool meetsRow(const RowBends& row, const QRectF& box)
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

// Writes the amounts of a group of figures where a reader finds them: centred over a rising point (under a falling
// one), else beside the point at its height, left then right, wherever the text covers no curve, arrow or amount
// of the beat nor any figure of the row or amount written before; as a last resort moved right past the amounts
// it would cover. The same amount where one is already written for the beat is read once from the first. None
// runs past the end of the staves, `staffEnd`: one that would is set to the left so that it ends there, and where
// it then covers what is under it, lifted over that.
void writeAmounts(const ScorePage& page, const BendFigureGroup& group, const RowBends& row, double staffEnd,
                  std::vector<WrittenAmount>& written)
{
    const bool labels = std::any_of(group.figures.begin(), group.figures.end(),
                                    [](const bendNotation::BendFigure& figure) { return !figure.labels.empty(); });
    if (!labels)
        return;
    const FigureInk ink = inkOf(page, group);
    const QFontMetricsF metrics(fonts::roleFont(fonts::Role::None, false, false, amountTextSize));
    const double ascent = metrics.ascent();
    const auto free = [&](const QRectF& box) {
        return !ink.covers(box) && !meetsRow(row, box) &&
               std::none_of(written.begin(), written.end(),
                            [&](const WrittenAmount& other) { return other.box.intersects(box); });
    };
    const auto inside = [&](QRectF box) {
        if (box.right() > staffEnd)
            box.moveRight(staffEnd);
        return box;
    };
    for (const bendNotation::BendFigure& figure : group.figures)
        for (const bendNotation::AmountLabel& label : figure.labels) {
            const double width = metrics.horizontalAdvance(label.text);
            const QRectF centred(label.x - width / 2, label.baseline - ascent, width, ascent);
            const bool repeated = std::any_of(written.begin(), written.end(), [&](const WrittenAmount& other) {
                return other.text == label.text && other.read.intersects(centred);
            });
            if (repeated)
                continue;
            const double level = (label.above ? label.baseline + 5 : label.baseline - 12) + ascent / 2;
            QRectF box = inside(centred);
            std::optional<QRectF> read;
            if (!free(box)) {
                const QRectF left(label.x - 4 - width, level - ascent, width, ascent);
                const QRectF right = inside(QRectF(label.x + 4, level - ascent, width, ascent));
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
                        for (const WrittenAmount& other : written)
                            moved = past(other.box, 0, 2) || moved;
                        for (const QRectF& other : row.amounts)
                            moved = past(other, amountGap, amountGap) || moved;
                    }
                    if (box.right() > staffEnd) {
                        read = box;
                        box = inside(box);
                        // Up a unit at a time until it stands a gap clear over what it covered and clear of the
                        // marks over the figures, two staves' height at most.
                        const auto clear = [&](const QRectF& box) {
                            const QRectF room = box.adjusted(0, 0, 0, liftGap);
                            const auto meets = [&](const QRectF& mark) { return mark.intersects(room); };
                            return free(room) && std::none_of(row.over.begin(), row.over.end(), meets);
                        };
                        for (int lift = 0; lift < 96 && !clear(box); ++lift)
                            box.translate(0, -1);
                    }
                }
            }
            written.push_back({label.text, box, read.value_or(box)});
        }
}

void drawGroup(const ScorePage& page, QPainter& painter, const BendFigureGroup& group)
{
    painter.save();
    painter.setPen(QPen(page.textColor, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    for (const bendNotation::BendFigure& figure : group.figures) {
        if (figure.polygon.isEmpty())
            continue;
        if (group.tremolo)
            bendNotation::drawTremoloBar(painter, figure.polygon);
        else
            bendNotation::drawBend(painter, figure.polygon, page.musicFontFamily, arrowHeight);
    }
    painter.restore();
}

void drawAmounts(const ScorePage& page, QPainter& painter, const std::vector<WrittenAmount>& amounts)
{
    for (const WrittenAmount& amount : amounts)
        scoreText::drawPlainText(painter, amount.text, amountTextSize, false, false, fonts::Role::None,
                                 amount.box.left(), amount.box.bottom(), page.textColor);
}

bool hasFigures(const Beat& beat)
{
    return !beat.tremoloBar.empty() ||
           std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return !note.bend.empty(); });
}

// The figures of a beat's bends and tremolo bar, from the stack's height y and the end of its labels, without
// their amounts.
BeatBends beatFigures(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat, double y,
                      double endX)
{
    // Above the tablature a figure starts at the right of the fret label, which it would otherwise cross.
    const double x = beatX(box, beat) + (page.showTab ? 7 : 0);
    const double width = std::max(endX - x, 14.0);
    BeatBends bends;
    // Over the tablature every bend rises from its fret to one level above the top line, where the amounts of
    // the beat's notes are read together instead of inside the tablature beside other frets.
    BendFigureGroup tabBends;
    const double floor = bendNotation::tabBendFloor(row.tabTop);
    for (const Note& note : beat.notes) {
        if (note.bend.empty())
            continue;
        if (page.showTab) {
            tabBends.figures.push_back(bendNotation::tabBendFigure(
                note.bend, row.tabTop + (note.string - 1) * row.t - 2, floor, x, width));
        } else {
            bendNotation::BendFigure figure = bendNotation::bendFigure(note.bend, false, y, x, width);
            y = figure.top - 18;
            bends.groups.push_back({{std::move(figure)}, false});
        }
    }
    if (!tabBends.figures.empty())
        bends.groups.push_back(std::move(tabBends));
    bends.stackTop = y;
    if (beat.tremoloBar.empty())
        return bends;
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
    bends.groups.push_back({{bendNotation::bendFigure(beat.tremoloBar, true, base, x, width)}, true});
    return bends;
}

// The figures' curves and arrows join the row's.
void keepFigures(const ScorePage& page, const BeatBends& bends, RowBends& row)
{
    for (const BendFigureGroup& group : bends.groups) {
        FigureInk ink = inkOf(page, group);
        row.strokes.push_back(std::move(ink.strokes));
        row.arrows.insert(row.arrows.end(), ink.arrows.begin(), ink.arrows.end());
    }
}

// Writes the amounts of the beat's groups, then they join the row's.
void writeBeatAmounts(const ScorePage& page, BeatBends& bends, RowBends& row, double staffEnd)
{
    for (const BendFigureGroup& group : bends.groups)
        writeAmounts(page, group, row, staffEnd, bends.amounts);
    for (const WrittenAmount& amount : bends.amounts)
        row.amounts.push_back(amount.box);
}

void drawBeatBends(const ScorePage& page, QPainter& painter, const BeatBends& bends)
{
    for (const BendFigureGroup& group : bends.groups)
        drawGroup(page, painter, group);
    drawAmounts(page, painter, bends.amounts);
}

}

double drawBendPoints(const ScorePage& page, QPainter& painter, const std::vector<BendPoint>& points, bool tremolo,
                      double baseY, double x, double width)
{
    const bendNotation::BendFigure figure = bendNotation::bendFigure(points, tremolo, baseY, x, width);
    const BendFigureGroup group{{figure}, tremolo};
    std::vector<WrittenAmount> written;
    if (!figure.polygon.isEmpty())
        writeAmounts(page, group, RowBends{}, std::numeric_limits<double>::infinity(), written);
    drawGroup(page, painter, group);
    drawAmounts(page, painter, written);
    return figure.top;
}

RowBends rowBends(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
{
    RowBends bends;
    std::vector<const Beat*> order;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].bar < 0 || static_cast<std::size_t>(boxes[i].bar) >= row.track->measures.size())
            continue;
        const Measure& bar = row.track->measures[static_cast<std::size_t>(boxes[i].bar)];
        if (std::none_of(bar.beats.begin(), bar.beats.end(), hasFigures))
            continue;
        const BoxContext box = boxContext(page, row, boxes, i);
        for (const Beat* beat : box.beams->beats) {
            if (beat->status == 0 || !hasFigures(*beat))
                continue;
            const LabelStackEnd end = labelStackEnd(page, row, box, *beat);
            BeatBends figures = beatFigures(page, row, box, *beat, end.y, end.xe);
            keepFigures(page, figures, bends);
            bends.beats[beat] = std::move(figures);
            order.push_back(beat);
        }
    }
    if (!order.empty()) {
        bends.over = tabVibratoBoxes(page, row, boxes);
        const std::vector<QRectF> labels = linesUnderTrills(page, row, boxes);
        bends.over.insert(bends.over.end(), labels.begin(), labels.end());
    }
    for (const Beat* beat : order)
        writeBeatAmounts(page, bends.beats[beat], bends, row.staffEnd);
    return bends;
}

double paintBends(const ScorePage& page, QPainter& painter, RowContext& row, const BoxContext& box, const Beat& beat,
                  double y, double endX)
{
    const auto planned = row.bends.beats.find(&beat);
    if (planned != row.bends.beats.end()) {
        drawBeatBends(page, painter, planned->second);
        return planned->second.stackTop;
    }
    BeatBends bends = beatFigures(page, row, box, beat, y, endX);
    keepFigures(page, bends, row.bends);
    writeBeatAmounts(page, bends, row.bends, row.staffEnd);
    drawBeatBends(page, painter, bends);
    return bends.stackTop;
}

}
