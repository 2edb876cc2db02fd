#pragma once
// On screens of low resolution, glyph boxes and stems start on whole device pixels so they render crisply.
#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace tesk::engraving {

// Whether a device transform is a pure positive scale of at most 1.5, the only case that snaps.
bool snapsToPixels(const QTransform& device);

// The origin moved so that the glyph box (relative to the origin) starts on a whole device pixel;
// unchanged in print layout, for other transforms, or for a box without width or height.
QPointF snapGlyphOrigin(const QTransform& device, bool printLayout, const QRectF& box, const QPointF& origin);

// A stem x moved so that a stem of 0.85 units covers whole device pixels.
double snapStemX(const QTransform& device, bool printLayout, double x);

}
