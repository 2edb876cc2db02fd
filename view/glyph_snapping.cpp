// Device-pixel snapping of glyph origins and stems.
#include "view/glyph_snapping.h"

#include <algorithm>
#include <cmath>

namespace tesk::engraving {

namespace {

// Nearest integer, halves away from zero.
double nearest(double v) { return std::round(v); }

}

// Translation is not tested, so a shifted page still snaps, while mirroring, rotation, shear or
// perspective turns snapping off.
bool snapsToPixels(const QTransform& device)
{
    const bool pureScale = device.m11() > 0 && device.m22() > 0 && std::abs(device.m12()) < 1e-6
                           && std::abs(device.m21()) < 1e-6 && device.m13() == 0 && device.m23() == 0;
    return pureScale && device.m11() <= 1.5 && device.m22() <= 1.5;
}

QPointF snapGlyphOrigin(const QTransform& device, bool printLayout, const QRectF& box, const QPointF& origin)
{
    if (printLayout || !snapsToPixels(device) || box.width() <= 0 || box.height() <= 0)
        return origin;
    const double sx = device.m11();
    const double sy = device.m22();
    const QPointF c = device.map(origin + box.center());
    // The size becomes a whole number of pixels, at least 1, and the edge is rounded rather than
    // the centre. At scale 1 a width of 7.4 becomes 7; a centre at 20.3 puts the edge at 16.8,
    // which goes to 17, so the origin moves by 0.2.
    const double ax = std::max(nearest(box.width() * sx), 1.0);
    const double ay = std::max(nearest(box.height() * sy), 1.0);
    const double cx = nearest(c.x() - ax / 2) + ax / 2;
    const double cy = nearest(c.y() - ay / 2) + ay / 2;
    return origin + QPointF((cx - c.x()) / sx, (cy - c.y()) / sy);
}

double snapStemX(const QTransform& device, bool printLayout, double x)
{
    if (printLayout || !snapsToPixels(device))
        return x;
    const double sx = device.m11();
    const double d = device.map(QPointF(x, 0)).x();
    // Up to the scale limit this gives 1 pixel (1.5 * 0.85 = 1.275), so the stem's centre lands on
    // a half pixel.
    const double g = std::max(nearest(sx * 0.85), 1.0);
    return x + (nearest(d - g / 2) + g / 2 - d) / sx;
}

}
