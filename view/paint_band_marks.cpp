/*
 * Paints the marks that belong to a whole bar, such as directions, ending brackets and section
 * titles. paintBandMarks is the way in: it decides from the bar's data which marks are due, finds
 * the height of each and hands it to the matching drawing function. Heights come from the row's
 * labels by bar index, with the row's own line as the fallback. Horizontal places come from the
 * bar's edges, except that a section title is also fitted to the extent of the staves.
 */
#include "view/paint_band_marks.h"

#include "model/font_roles.h"
#include "view/bar_signs.h"
#include "view/music_outline.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace tesk::painting {

namespace {

double placed(const std::map<int, double>& lines, int bar, double fallback)
{
    const auto found = lines.find(bar);
    return found != lines.end() ? found->second : fallback;
}

}

// With several tracks only the first row of a system carries the title, so it is not repeated on
// every staff below.
bool showsSectionMarker(const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const bool topStaff = !page.multitrack || row.systemFirst == static_cast<std::size_t>(row.rowIndex);
    return !box.bar->markerTitle.empty() && topStaff;
}

// A bar with nothing before it is compared with feel 0, so an opening bar counts as a change only
// when its own feel is not 0.
bool changesTripletFeel(const BoxContext& box)
{
    return box.bar->tripletFeel != (box.previous == nullptr ? 0 : box.previous->tripletFeel);
}

void drawDirectionSign(QPainter& painter, const RowContext& row, const BoxContext& box, double line)
{
    const QString name = QString::fromStdString(box.bar->direction);
    const double y = line + 11;
    if (name == "Fine") {
        scoreText::drawPlainText(painter, "Fine", 13, true, true, fonts::Role::None, box.x1 - 30, y + 5, row.ink);
        return;
    }
    // The doubled names draw the same sign twice, 17 apart: at x0 + 9 and x0 + 26.
    const int copies = name == "Double Coda" || name == "Segno Segno" ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        const double xi = box.x0 + 9 + 17 * i;
        painter.save();
        painter.setPen(QPen(row.ink, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        // Matches the single and the double coda alike; every other name, "Fine" having returned
        // above, is drawn as the S-shaped sign.
        if (name.contains("Coda")) {
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(xi - 5.5, y - 5.5, 11, 11));
            painter.drawLine(QPointF(xi - 8, y), QPointF(xi + 8, y));
            painter.drawLine(QPointF(xi, y - 8), QPointF(xi, y + 8));
        } else {
            scoreText::drawPlainText(painter, "S", 22, true, true, fonts::Role::None, xi - 6, y + 7, row.ink);
            // Square caps lengthen the stroke by half the pen width, 0.6, at both ends.
            painter.setPen(QPen(row.ink, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(QPointF(xi - 7, y + 8), QPointF(xi + 7, y - 8));
            painter.setPen(Qt::NoPen);
            painter.setBrush(row.ink);
            // The rectangles put the two dots at (-6, -4) and (6, 4) from the sign's centre, on
            // opposite sides of the stroke.
            painter.drawEllipse(QRectF(xi - 7.2, y - 5.2, 2.4, 2.4));
            painter.drawEllipse(QRectF(xi + 4.8, y + 2.8, 2.4, 2.4));
        }
        painter.restore();
    }
}

void drawJumpText(QPainter& painter, const RowContext& row, const BoxContext& box, double line)
{
    const QString text = engraving::abbreviateDirection(QString::fromStdString(box.bar->fromDirection));
    QFont font = fonts::roleFont(fonts::Role::None, false, false, 12);
    font.setItalic(true);
    font.setWeight(QFont::Bold);
    // The width is measured with the font the text is drawn in, so that its right end lands 3
    // before the bar's right edge.
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // "Fine" stands at the same end of the bar, so beside it the text goes 18 lower.
    const double y = line + (box.bar->direction == "Fine" ? 35 : 17);
    painter.save();
    painter.setFont(font);
    painter.setPen(row.ink);
    painter.drawText(QPointF(box.x1 - advance - 3, y), text);
    painter.restore();
}

void drawAlternateEnding(QPainter& painter, const RowContext& row, const BoxContext& box, double line)
{
    const int mask = box.endingMask;
    // The bracket opens anew where the set of endings changes and also at the start of a row, so a
    // bracket carried over from the row above shows its numbers again.
    const bool starts = box.previous == nullptr || box.previousEndingMask != mask || box.firstInRow;
    const double y = line + 2;
    painter.save();
    painter.setPen(QPen(row.ink, 0.7, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.drawLine(QPointF(box.x0 + 1, y), QPointF(box.x1, y));
    if (starts) {
        painter.drawLine(QPointF(box.x0 + 1, y), QPointF(box.x0 + 1, y + 8));
        QStringList parts;
        // Bit k stands for ending k + 1: a mask of 5 has bits 0 and 2 set and reads "1., 3.".
        for (int k = 0; k < 8; ++k)
            if (mask & (1 << k))
                parts << QString::number(k + 1) + ".";
        scoreText::drawPlainText(painter, parts.join(", "), 10, false, false, fonts::Role::None, box.x0 + 5, y + 12,
                                 row.ink);
    }
    // The right hook is drawn only where the bar closes a repeat; otherwise the line runs open to
    // the bar's edge.
    if (box.bar->repeatClose >= 0)
        painter.drawLine(QPointF(box.x1, y), QPointF(box.x1, y + 8));
    painter.restore();
}

void drawTripletFeel(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box,
                     double line)
{
    const int feel = box.bar->tripletFeel;
    const int before = box.previous == nullptr ? 0 : box.previous->tripletFeel;
    if (feel == before)
        return;
    // The first two cases enter a feel. The others return to plain time, with a sign that depends
    // on the feel being left: from 1 to 0 gives 'f'. The test above has already ruled out an
    // unchanged feel.
    const char16_t code = feel == 1 ? u'd' : feel == 2 ? u'e' : before == 1 ? u'f' : u'g';
    const QPainterPath outline = engraving::musicOutline(page.musicFontFamily, QString(QChar(code)), 24.0);
    const QRectF bounds = outline.boundingRect();
    // Subtracting the bounds places the ink itself, not the glyph's origin: its left edge at x0 +
    // 12 and its top 1 above the line.
    painter.fillPath(outline.translated(box.x0 + 12 - bounds.left(), line - 1 - bounds.top()),
                     row.ink);
}

std::pair<double, double> sectionMarkerSpan(const std::string& title, double barLeft, double staffStart,
                                            double staffEnd)
{
    // Role, weight and size must match those in drawSectionMarker, or the span would not be the
    // one the title really fills.
    const double width =
        scoreText::roleTextSize(QString::fromStdString(title), true, fonts::Role::Markers, markerDefaultSize).width();
    const double left = leftInsideStaves(barLeft, width, staffStart, staffEnd);
    return {left, left + width};
}

std::pair<double, double> sectionMarkerSpan(const RowContext& row, const BoxContext& box)
{
    return sectionMarkerSpan(box.bar->markerTitle, box.x0, row.staffStart, row.staffEnd);
}

void drawSectionMarker(QPainter& painter, const RowContext& row, const BoxContext& box, double top)
{
    // Takes its left edge from the span, so a title is drawn just where the span says it stands.
    scoreText::drawRoleText(painter, QString::fromStdString(box.bar->markerTitle), true, row.ink,
                            fonts::Role::Markers, sectionMarkerSpan(row, box).first, top, markerDefaultSize);
}

void paintBandMarks(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box)
{
    const Measure& bar = *box.bar;
    const int index = box.box->bar;
    const RowLabels& labels = row.labels;
    // Set without a save, so full opacity stays on the painter after the call.
    painter.setOpacity(1.0);
    if (!bar.direction.empty())
        drawDirectionSign(painter, row, box, placed(labels.directionLines, index, row.row->directionLine));
    // Shares the direction sign's line, since a bar can have both; drawJumpText makes room for
    // "Fine" itself.
    if (!bar.fromDirection.empty())
        drawJumpText(painter, row, box, placed(labels.directionLines, index, row.row->directionLine));
    if (box.endingMask != 0)
        drawAlternateEnding(painter, row, box, placed(labels.endingLines, index, row.row->endingLine));
    if (changesTripletFeel(box))
        drawTripletFeel(painter, page, row, box, placed(labels.feelLines, index, row.row->tripletFeelLine));
    if (showsSectionMarker(page, row, box))
        drawSectionMarker(painter, row, box, placed(labels.markerTops, index, row.row->stackTop));
}

}
