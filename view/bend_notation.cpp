/*
 * Strokes bends and tremolo bars by walking a polygon's points in pairs, with levelSegment
 * deciding whether a pair is dotted. Arrow heads are font outlines rather than text: placedArrow
 * works out outline and placement for both the drawing and the box, so the two agree. Each drawing
 * routine saves the painter and restores it, leaving the caller's pen as it was. The music font
 * family is looked up once and kept.
 */
#include "view/bend_notation.h"

#include "model/assets_directory.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tesk::bendNotation {

// The tolerance follows the smaller shifted height: at y = 100 it is 1100 / 1e12, about 1e-9
// units. Without the shift it would shrink to nothing near y = 0.
bool levelSegment(QPointF a, QPointF b)
{
    const double ya = a.y() + 1000;
    const double yb = b.y() + 1000;
    return std::abs(ya - yb) * 1e12 <= std::min(std::abs(ya), std::abs(yb));
}

void drawTremoloBar(QPainter& painter, const QPolygonF& polygon)
{
    painter.save();
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::FlatCap);
    QPen dotted = pen;
    dotted.setStyle(Qt::DotLine);
    for (qsizetype i = 1; i < polygon.size(); ++i) {
        const QPointF from = polygon[i - 1];
        const QPointF to = polygon[i];
        const bool level = levelSegment(from, to);
        // A polygon of just two level points therefore draws nothing.
        if (level && i == polygon.size() - 1)
            continue;
        painter.setPen(level ? dotted : pen);
        painter.drawLine(QLineF(from, to));
    }
    painter.restore();
}

void drawBend(QPainter& painter, const QPolygonF& polygon, const QString& musicFamily, double arrowHeight)
{
    painter.save();
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    QPen dotted = pen;
    dotted.setStyle(Qt::DotLine);
    for (qsizetype i = 1; i < polygon.size(); ++i) {
        const QPointF from = polygon[i - 1];
        const QPointF to = polygon[i];
        if (levelSegment(from, to)) {
            painter.setPen(dotted);
            painter.drawLine(QLineF(from, to));
            continue;
        }
        painter.setPen(pen);
        painter.drawPath(bendSegmentPath(from, to));
        // Page y grows downwards, so a smaller y at the end means a rise and the up arrow.
        drawArrowHead(painter, musicFamily, to.y() < from.y(), to.x(), to.y(), arrowHeight);
    }
    painter.restore();
}

QPainterPath bendSegmentPath(QPointF from, QPointF to)
{
    QPainterPath curve(from);
    // Both control points lie at the start's height, the second straight above or below the end.
    // From (0, 30) to (12, 6) they are (6, 30) and (12, 30).
    curve.cubicTo(QPointF((from.x() + to.x()) / 2, from.y()), QPointF(to.x(), from.y()), to);
    return curve;
}

namespace {

// The arrow glyph's outline and where it goes; an identity placement when the glyph has no size.
std::pair<QPainterPath, QTransform> placedArrow(const QString& musicFamily, bool up, double x, double y, double height)
{
    const QString glyph(QChar(up ? u'?' : u'@'));
    const QPainterPath outline = engraving::musicOutline(musicFamily, glyph, engraving::lineSignSize);
    const QRectF box = outline.boundingRect();
    // Written as negated comparisons so that a NaN size is turned away too; past this point the
    // height is a divisor.
    if (!(box.width() > 0) || !(box.height() > 0))
        return {QPainterPath(), QTransform()};
    const double scale = height / box.height();
    QTransform place;
    // The transform applies the later call first: the outline is scaled, then moved, hence the box
    // offsets times scale. The up arrow's top edge or the down arrow's bottom edge lands on y.
    place.translate(x - box.center().x() * scale, (up ? y - box.top() * scale : y - box.bottom() * scale));
    place.scale(scale, scale);
    return {outline, place};
}

}

void drawArrowHead(QPainter& painter, const QString& musicFamily, bool up, double x, double y, double height)
{
    const auto [outline, place] = placedArrow(musicFamily, up, x, y, height);
    if (!outline.isEmpty())
        painter.fillPath(place.map(outline), painter.pen().color());
}

QRectF arrowHeadBox(const QString& musicFamily, bool up, double x, double y, double height)
{
    const auto [outline, place] = placedArrow(musicFamily, up, x, y, height);
    return outline.isEmpty() ? QRectF() : place.mapRect(outline.boundingRect());
}

// Example: -6 has magnitude 6, so whole is 1 and rest 2, giving a minus sign and "1 1/2". With
// fullWord, -4 gives "full" without a sign.
QString amountText(int quarterTones, bool fullWord)
{
    if (quarterTones == 0)
        return QStringLiteral("0");
    // Widened first, because the smallest int has no positive counterpart in int.
    const long long magnitude = std::llabs(static_cast<long long>(quarterTones));
    if (fullWord && magnitude == 4)
        return QStringLiteral("full");
    const long long whole = magnitude / 4;
    const long long rest = magnitude % 4;
    QString text;
    if (quarterTones < 0)
        text += QChar(0x2212);
    if (whole > 0)
        text += QString::number(whole);
    if (whole > 0 && rest > 0)
        text += QLatin1Char(' ');
    static constexpr const char* fractions[] = {"", "1/4", "1/2", "3/4"};
    text += QLatin1String(fractions[rest]);
    return text;
}

}

namespace tesk::bendNotation {

QString loadFontFamily()
{
    const int id = QFontDatabase::addApplicationFont(applicationAssetsDirectory() + QStringLiteral("Tesk.ttf"));
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

QString family()
{
    // A failed load is kept as well: the empty name stays for the rest of the run.
    static const QString value = loadFontFamily();
    return value;
}

}
