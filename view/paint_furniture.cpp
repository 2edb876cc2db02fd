#include "view/paint_furniture.h"

#include "model/font_roles.h"
#include "view/bar_number_place.h"
#include "view/bar_signs.h"
#include "view/chord_diagram.h"
#include "view/measure_width.h"
#include "view/music_outline.h"
#include "view/music_glyphs.h"
#include "view/stems.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk::painting {

namespace {

constexpr double warningWidth = 0.8;

void drawStaffLines(QPainter& painter, const ScorePage& page, const RowContext& row, double a, double b)
{
    if (page.showNotation)
        for (int i = 0; i < 5; ++i)
            painter.drawLine(QPointF(a, row.staffTop + i * row.s), QPointF(b, row.staffTop + i * row.s));
    if (page.showTab)
        for (int i = 0; i < row.n; ++i)
            painter.drawLine(QPointF(a, row.tabTop + i * row.t), QPointF(b, row.tabTop + i * row.t));
}

// A vertical stroke over each staff shown.
void drawStaffStroke(QPainter& painter, const ScorePage& page, const RowContext& row, double x)
{
    if (page.showNotation)
        painter.drawLine(QPointF(x, row.staffTop), QPointF(x, row.staffTop + 4 * row.s));
    if (page.showTab)
        painter.drawLine(QPointF(x, row.tabTop), QPointF(x, row.tabTop + (row.n - 1) * row.t));
}

void drawRepeatDotPairs(QPainter& painter, const ScorePage& page, const RowContext& row, double x)
{
    if (page.showNotation)
        engraving::drawRepeatDots(painter, x, row.staffTop + 2 * row.s, row.s, row.ink);
    if (page.showTab)
        engraving::drawRepeatDots(painter, x, row.tabTop + (row.n - 1) * row.t / 2, row.t, row.ink);
}

void drawDurationWarning(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    painter.save();
    painter.setPen(QPen(QColor(210, 40, 40), warningWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    drawStaffLines(painter, page, row, box.x0, box.x1);
    painter.restore();
}

// The first bar of the song and the first bar of every line open with the clef, then the key signature.
bool opensSystem(const BoxContext& box)
{
    return box.previous == nullptr || box.firstInRow;
}

// The bar as the number and key placement see it.
engraving::BarNumberSurroundings surroundings(const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    engraving::BarNumberSurroundings bar;
    bar.track = row.track;
    bar.bar = box.bar;
    bar.previous = box.previous;
    bar.box = box.box;
    bar.stems = box.beams != nullptr ? &box.beams->stems : nullptr;
    bar.opensLine = box.firstInRow;
    bar.notation = page.showNotation;
    bar.musicFont = page.musicFontFamily;
    bar.staffSpace = row.s;
    bar.transposition = row.transposition;
    bar.struckTies = row.struckTies;
    return bar;
}

struct KeyDrawing {
    bool drawn = false;
    QPainterPath path;
    QPointF origin;
};

KeyDrawing keyDrawing(const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const engraving::KeySignatureDrawing key = engraving::keySignatureDrawing(surroundings(page, row, box));
    return {key.drawn, key.path, key.origin + QPointF(box.x0, row.staffTop)};
}

void drawKeySignature(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const KeyDrawing drawing = keyDrawing(page, row, box);
    if (!drawing.drawn)
        return;
    painter.save();
    painter.translate(drawing.origin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.ink);
    painter.drawPath(drawing.path);
    painter.restore();
}

// The baseline of the bar number, whose text spans [left, right] and rises height over it: above the staff,
// raised clear of what the bar draws under it there, and of the vibrato and trill lines it would meet.
double barNumberBaseline(ScorePage& page, const RowContext& row, const BoxContext& box, double left, double right,
                         double height)
{
    const auto within = [&](double a, double b) { return b > left - 1 && a < right + 1; };
    const double highest =
        row.staffTop + engraving::inkUnderNumber(surroundings(page, row, box), left - box.x0, right - box.x0);
    // Digits have no descent: the baseline is the text's bottom.
    double baseline = std::min(row.staffTop - 3, highest - 2);
    const auto clearOf = [&](const std::vector<QRectF>& marks) {
        bool moved = false;
        for (const QRectF& mark : marks)
            if (within(mark.left(), mark.right()) && mark.bottom() > baseline - height - 1 && mark.top() < baseline + 1) {
                baseline = mark.top() - 1;
                moved = true;
            }
        return moved;
    };
    // A trill's line stands over the vibrato lines: the number raised over one may meet the other.
    bool moved = true;
    while (moved) {
        const bool overVibrato = clearOf(row.linesOverStaff);
        const bool overTrill = clearOf(row.trills.ink);
        moved = overVibrato || overTrill;
    }
    return baseline;
}

}

QRectF barNumberBox(ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const QFontMetricsF metrics(engraving::barNumberFont());
    const QString text = QString::number(box.box->bar + 1);
    const double left = box.x0 + 3;
    const double right = left + metrics.horizontalAdvance(text);
    const double y = barNumberBaseline(page, row, box, left, right, metrics.capHeight());
    return QRectF(QPointF(left, y - metrics.capHeight()), QPointF(right, y));
}

std::optional<QRectF> nextBarNumberBox(ScorePage& page, const RowContext& row, const BoxContext& box)
{
    if (box.nextBox == nullptr || box.next == nullptr)
        return std::nullopt;
    BoxContext next;
    next.box = box.nextBox;
    next.bar = box.next;
    next.previous = box.bar;
    next.x0 = box.nextX0;
    next.x1 = box.nextX0 + box.nextBox->width;
    next.beams = &beamLayout(page, *row.track, *box.next, *box.nextBox, box.nextX0);
    return barNumberBox(page, row, next);
}

namespace {

void drawBarNumber(QPainter& painter, ScorePage& page, const RowContext& row, const BoxContext& box)
{
    painter.setFont(engraving::barNumberFont());
    QColor pen = fonts::active[fonts::Role::ScoreText].color;
    if (!pen.isValid()) {
        const QColor paper = page.paperColor.toHsv();
        pen = paper.hsvSaturation() < 31 && paper.value() >= 200 ? QColor(Qt::red) : row.ink;
    }
    painter.setPen(pen);
    painter.drawText(barNumberBox(page, row, box).bottomLeft(), QString::number(box.box->bar + 1));
}

void drawTimeDigits(QPainter& painter, const ScorePage& page, const RowContext& row, const Measure& bar, double x)
{
    constexpr double shift = 4.133858299255371;
    const bool wideTop = bar.numerator >= 10;
    const bool wideBottom = bar.denominator >= 10;
    const double top = x - (wideTop && !wideBottom ? shift : 0.0);
    const double bottom = x - (wideBottom && !wideTop ? shift : 0.0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr double size = 23.622047424316406;
    constexpr double numeratorY = 6.614173278808594;
    nativeText::drawAt(painter, QString::number(bar.numerator), page.musicFontFamily, flags, row.ink, size, top,
                       row.staffTop + numeratorY);
    nativeText::drawAt(painter, QString::number(bar.denominator), page.musicFontFamily, flags, row.ink, size, bottom,
                       row.staffTop + numeratorY + 11.338582763671875 + 0.3779527544975281);
}

void drawTimeSignature(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const Measure& bar = *box.bar;
    const bool first = box.previous == nullptr;
    if (!first && box.previous->numerator == bar.numerator && box.previous->denominator == bar.denominator)
        return;
    // The repeat allowance only applies when the bar opens a repeat: that is the room the bar's width keeps for
    // the repeat sign, and on a first bar without one it would put the time signature over the clef.
    const double allowance = !bar.isRepeatOpen     ? 0.0
                             : opensSystem(box) ? engraving::firstRepeatOpenRoom
                                                : engraving::repeatOpenRoom;
    double x = box.x0 + box.box->contentStart - 18.897637795275593 - allowance - 20.78740119934082 +
               4.724409484863282;
    // The key signature's last sign is as wide as a slot and more: a staff space keeps the digits off it.
    const KeyDrawing key = keyDrawing(page, row, box);
    const QRectF signs = key.path.boundingRect();
    if (key.drawn && !signs.isEmpty())
        x = std::max(x, key.origin.x() + signs.right() + row.s);
    drawTimeDigits(painter, page, row, bar, x);
}

// At the end of a line whose next bar changes the time, the new time signature after the bar line, so that the
// reader turning to the next line is not caught out.
void drawCourtesyTimeSignature(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const Measure* next = box.next;
    if (!box.lastInRow || next == nullptr ||
        (next->numerator == box.bar->numerator && next->denominator == box.bar->denominator))
        return;
    drawTimeDigits(painter, page, row, *next, box.x1 + 4.724409484863282);
}

// The bar's closing line: the main stroke and, where the bar ends a section, the thin one before it.
void drawBarLine(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const Measure& bar = *box.bar;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QTransform device = painter.deviceTransform();
    engraving::BarLineContext context;
    context.nominalX = box.x1;
    context.unit = barStrokeUnit(device, page.printing);
    context.correctedX = barLineX(device, page.printing, box.x1, row.staffTop);
    context.notation = page.showNotation;
    context.staffTop = row.staffTop;
    context.staffSpace = row.s;
    context.tablature = page.showTab;
    context.tabTop = row.tabTop;
    context.tabBottom = row.tabTop + (row.n - 1) * row.t;
    context.ink = row.ink;
    const bool last = box.next == nullptr;
    const bool closes = bar.repeatClose >= 0;
    engraving::drawBarStroke(painter, context, box.x1, last || closes ? 2.4 : 1.0);
    const Measure* next = box.next;
    const bool sectionAhead =
        next != nullptr && (next->hasMarker || !next->markerTitle.empty() ||
                            next->keyAccidentals != bar.keyAccidentals || next->keyMode != bar.keyMode);
    if (bar.hasDoubleBar || sectionAhead || closes || last)
        engraving::drawBarStroke(painter, context, box.x1 - 4, 1.0);
    painter.restore();
}

void drawLineBreakIcon(QPainter& painter, const RowContext& row, const BoxContext& box, const LineBreakIcons& icons)
{
    const QPixmap* icon = box.bar->lineBreak == 1 ? icons.forced : box.bar->lineBreak == 2 ? icons.prevented : nullptr;
    if (icon == nullptr || icon->isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QRectF(box.x1 - 16, row.staffTop - 16, 12, 12), *icon, QRectF(icon->rect()));
    painter.restore();
}

void drawOpeningRepeat(QPainter& painter, const ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const double x = opensSystem(box) ? box.x0 + box.box->contentStart - 34.01574803149607 : box.x0;
    painter.save();
    painter.setPen(QPen(row.ink, 2.4, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    drawStaffStroke(painter, page, row, x);
    painter.setPen(QPen(row.ink, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    drawStaffStroke(painter, page, row, x + 3.2);
    painter.restore();
    drawRepeatDotPairs(painter, page, row, x + 8);
}

void drawRepeatCount(QPainter& painter, ScorePage& page, const RowContext& row, const BoxContext& box)
{
    engraving::RepeatCountState state;
    state.playbackTick = page.playbackTick;
    state.playedPosition = page.playedPosition;
    state.cursorBar = page.cursorBar;
    state.segments = &page.timingPlan.segments;
    const QString text = engraving::repeatCountText(row.track->measures, box.box->bar, state);
    QFont font(fonts::defaultFamily);
    font.setPixelSize(10);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    const double left = box.x1 - width - 1;
    // Before the closing bar line it counts, above the height of the bar numbers: level with the next bar's number
    // it would read as one word with it ("4x 5"), and on the staff's top line as a mark of the last note.
    double bottom = row.staffTop - 3 - QFontMetricsF(engraving::barNumberFont()).capHeight();
    if (const auto number = nextBarNumberBox(page, row, box))
        bottom = std::min(bottom, number->top());
    bottom = std::min(bottom, row.staffTop + engraving::inkUnderNumber(surroundings(page, row, box),
                                                                       left - box.x0, box.x1 - 1 - box.x0));
    scoreText::drawPlainText(painter, text, 10, false, false, fonts::Role::None, left, bottom - 2, row.ink);
}

}

double barStrokeUnit(const QTransform& device, bool printing)
{
    if (printing)
        return 3.2;
    const double d = std::max(std::hypot(device.m11(), device.m12()), 0.001);
    return std::max(std::round(3.2 * d), 1.0) / d;
}

double barLineX(const QTransform& device, bool printing, double x, double y)
{
    if (printing || !device.isInvertible())
        return x;
    const QPointF mapped = device.map(QPointF(x, y));
    const QPointF back = device.inverted().map(QPointF(std::round(mapped.x()) + 0.5, mapped.y()));
    return back.x();
}

void paintFurniture(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                    const LineBreakIcons& icons)
{
    const Measure& bar = *box.bar;
    painter.setOpacity(1.0);
    if (!page.printLayout && bar.durationMismatch && !bar.suppressMismatchWarning)
        drawDurationWarning(painter, page, row, box);
    drawBarNumber(painter, page, row, box);
    drawKeySignature(painter, page, row, box);
    if (page.showNotation) {
        drawTimeSignature(painter, page, row, box);
        drawCourtesyTimeSignature(painter, page, row, box);
    }
    drawBarLine(painter, page, row, box);
    if (!page.printLayout)
        drawLineBreakIcon(painter, row, box, icons);
    if (bar.repeatClose >= 0)
        drawRepeatDotPairs(painter, page, row, box.x1 - 8);
    if (bar.isRepeatOpen)
        drawOpeningRepeat(painter, page, row, box);
    if (bar.repeatClose > 1)
        drawRepeatCount(painter, page, row, box);
}


}
