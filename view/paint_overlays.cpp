/*
 * Strokes marks over a finished score from state and rectangles that the page supplies, deciding
 * here only which marks show and how they look. paintOverlays fixes the stacking, so each later
 * mark lies over the earlier ones, with the playhead on top. Box-shaped marks share drawBox, which
 * skips an empty rectangle, so callers pass page results on unchecked.
 */
#include "view/paint_overlays.h"

#include "view/score_page.h"

#include <QPainter>

namespace tesk::painting {

namespace {

QPen outline(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Light means nearly grey and bright: white has saturation 0 and value 255 and passes, while a
// strong yellow fails on saturation.
bool lightPaper(const QColor& paper)
{
    const QColor hsv = paper.toHsv();
    return hsv.hsvSaturation() < 31 && hsv.value() >= 200;
}

void drawBox(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& line)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.setPen(outline(line, 1.0));
    painter.setBrush(fill);
    painter.drawRect(rect);
    painter.setBrush(Qt::NoBrush);
}

void drawLoopBracket(ScorePage& page, QPainter& painter)
{
    if (page.loopStartTick < 0 || page.loopStartTick >= page.loopEndTick)
        return;
    // The end tick is exclusive, so without a usable last tick the range closes one tick earlier:
    // start 0, end 3840 and last -1 give 3839.
    const std::int64_t last = page.loopLastTick < page.loopStartTick ? page.loopEndTick - 1 : page.loopLastTick;
    const std::vector<QRectF> rects = page.tickRangeRects(page.loopStartTick, last, page.loopWholeBars);
    if (rects.empty())
        return;
    painter.save();
    painter.setPen(outline(lightPaper(page.paperColor) ? QColor(Qt::red) : page.textColor, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The opening side comes from the first rectangle and the closing side from the last, so
    // rectangles between them stay unmarked.
    const QRectF first = rects.front();
    painter.drawLine(QPointF(first.left(), first.top()), QPointF(first.left(), first.bottom()));
    painter.drawLine(QPointF(first.left(), first.top()), QPointF(first.left() + 9, first.top()));
    painter.drawLine(QPointF(first.left(), first.bottom()), QPointF(first.left() + 9, first.bottom()));
    const QRectF end = rects.back();
    const double r = end.left() + end.width();
    painter.drawLine(QPointF(r, end.top()), QPointF(r, end.bottom()));
    painter.drawLine(QPointF(r, end.top()), QPointF(r - 9, end.top()));
    painter.drawLine(QPointF(r, end.bottom()), QPointF(r - 9, end.bottom()));
    painter.restore();
}

}

void paintOverlays(ScorePage& page, QPainter& painter)
{
    if (page.printLayout)
        return;
    painter.setOpacity(1.0);
    const bool playing = page.playbackTick >= 0;
    // Playback hides both the selection and the edit cursor, and an active selection also replaces
    // the edit cursor. The companion cursor depends on neither.
    if (!playing && page.selectionActive && page.score != nullptr)
        for (const QRectF& rect : page.selectionRects(page.selectionAnchor.bar, page.selectionAnchor.tick,
                                                      page.selectionEnd.bar, page.selectionEnd.tick,
                                                      page.wholeBarSelection))
            drawBox(painter, rect, QColor(130, 200, 255, 45), QColor(115, 185, 240));
    drawBox(painter, page.companionCursorRect(), QColor(105, 105, 105, 105), QColor(85, 85, 85));
    if (!playing && !page.selectionActive)
        drawBox(painter, page.cursorInNotation ? page.notationCursorRect() : page.cursorRect(),
                QColor(255, 235, 0, 45), QColor(230, 195, 0));
    drawLoopBracket(page, painter);
    const QRectF playhead = page.playheadRect();
    if (playhead.width() > 0 && playhead.height() > 0) {
        QPen pen(page.playheadColor, page.playheadThickness, Qt::SolidLine, Qt::SquareCap);
        // A cosmetic pen keeps its thickness in device pixels, so zooming does not widen the
        // playhead.
        pen.setCosmetic(true);
        painter.setPen(pen);
        const double x = playhead.left() + playhead.width() / 2;
        painter.drawLine(QPointF(x, playhead.top()), QPointF(x, playhead.bottom()));
    }
}

}
