#pragma once
// What belongs to a bar rather than to its beats: the duration warning, bar number, key and time signatures,
// bar lines, repeat signs, line-break icons and repeat counts. The marks it sets in the band over the staff are
// drawn apart (paint_band_marks.h), once the row knows where they stand.
#include "view/paint_context.h"

#include <QRectF>

#include <optional>

class QPainter;
class QPixmap;

namespace tesk::painting {

struct LineBreakIcons {
    const QPixmap* forced = nullptr;
    const QPixmap* prevented = nullptr;
};

// The furniture of one measure box, before its beats.
void paintFurniture(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                    const LineBreakIcons& icons);

// The box of a bar's number: its left at x0 + 3, its bottom on its baseline over the staff.
QRectF barNumberBox(ScorePage& page, const RowContext& row, const BoxContext& box);

// The box of the number of the bar after this one when it follows on the same line.
std::optional<QRectF> nextBarNumberBox(ScorePage& page, const RowContext& row, const BoxContext& box);

// The stroke unit of a bar line: 3.2, or on screen 3.2 brought to whole device pixels.
double barStrokeUnit(const QTransform& device, bool printing);
// The bar-line x: on screen, moved so that the line's centre lies on a device pixel centre.
double barLineX(const QTransform& device, bool printing, double x, double y);

}
