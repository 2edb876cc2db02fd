#pragma once
// The drawing of bend curves and tremolo-bar polylines through points in page units, their arrow heads and the
// texts of their amounts; shared by the score and by the preset buttons of the bend and tremolo-bar dialog. Also
// the music font family those arrow heads are drawn with.
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;

namespace tesk::bendNotation {

// Whether two points lie level: their heights agree within a relative 1e-12 once 1000 is added to each, so that
// heights computed from the same amount by different routes still count as equal.
bool levelSegment(QPointF a, QPointF b);

// Straight segments in the painter's pen with a flat cap; level segments dotted, a trailing level one left out.
void drawTremoloBar(QPainter& painter, const QPolygonF& polygon);

// Level segments as dotted lines; every rise or fall a curve that leaves its start level and arrives upright,
// ending in an arrow head of the given height. Curves take the painter's brush, which callers leave empty.
void drawBend(QPainter& painter, const QPolygonF& polygon, const QString& musicFamily, double arrowHeight);

// The curve of one rise or fall of a bend: it leaves `from` level and arrives at `to` upright.
QPainterPath bendSegmentPath(QPointF from, QPointF to);

// The up or down arrow glyph scaled to a height, centred on x, its tip at y, filled in the pen's colour.
void drawArrowHead(QPainter& painter, const QString& musicFamily, bool up, double x, double y, double height);
// The box that arrow head covers (empty when the glyph has no size).
QRectF arrowHeadBox(const QString& musicFamily, bool up, double x, double y, double height);

// The text of an amount in quarter tones: "1/4", "1/2", "3/4", whole tones in decimal ("1 1/2"), a minus sign
// below the played pitch; with fullWord a whole tone up or down reads "full".
QString amountText(int quarterTones, bool fullWord);

// Registers the assets folder's music font and returns its first family; empty when it cannot be loaded.
QString loadFontFamily();

// The family, loaded once on first use.
QString family();

}
