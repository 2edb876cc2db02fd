// Device-pixel snapping of glyph boxes and stems.
#include "view/glyph_snapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesk::engraving {
namespace {

// The tolerance absorbs the rounding left by mapping through a transform; an exact comparison with
// the rounded value could fail on a correct result.
bool whole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

TEST(GlyphSnapping, OnlyPurePositiveScalesUpToOneAndAHalfSnap)
{
    struct Case {
        const char* name;
        QTransform device;
        bool snaps;
    };
    // The limit itself still snaps, an offset does not matter, and one axis beyond 1.5 is enough
    // to refuse.
    const Case cases[] = {
        {"identity", QTransform(), true},
        {"scale 1.5 with offset", QTransform(1.5, 0, 0, 1.5, 12, 7), true},
        {"retina", QTransform::fromScale(2, 2), false},
        {"x too large", QTransform::fromScale(1, 1.6), false},
        {"mirrored", QTransform::fromScale(-1, 1), false},
        {"rotated", QTransform().rotate(90), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapsToPixels(c.device), c.snaps) << c.name;
}

TEST(GlyphSnapping, GlyphBoxStartsOnAWholeDevicePixel)
{
    const QTransform device(1.25, 0, 0, 1.25, 12.3, 4.1);
    const QRectF box(-3.7, -2.9, 7.4, 5.8);
    const QPointF origin(40.37, 21.11);
    const QPointF snapped = snapGlyphOrigin(device, false, box, origin);
    const QPointF corner = device.map(snapped + box.topLeft());
    // The width of 7.4 becomes 9.25 device pixels and rounds to 9, the height of 5.8 becomes 7.25
    // and rounds to 7. Both are odd, so the snapped centre must lie on a half pixel.
    const double ax = std::round(box.width() * 1.25);
    const double ay = std::round(box.height() * 1.25);
    // The box centre moved so that centre - rounded size / 2 is whole.
    const QPointF centre = device.map(snapped + box.center());
    EXPECT_TRUE(whole(centre.x() - ax / 2));
    EXPECT_TRUE(whole(centre.y() - ay / 2));
    // Snapping may shift the glyph by one device pixel at most, so it can't pass by jumping
    // elsewhere.
    EXPECT_LE(std::abs(corner.x() - device.map(origin + box.topLeft()).x()), 1.0);
}

TEST(GlyphSnapping, PrintRetinaAndEmptyBoxesLeaveTheOriginAlone)
{
    const QPointF origin(10.3, 20.7);
    const QRectF box(-3, -3, 6, 6);
    EXPECT_EQ(snapGlyphOrigin(QTransform(), true, box, origin), origin);
    EXPECT_EQ(snapGlyphOrigin(QTransform::fromScale(2, 2), false, box, origin), origin);
    // One zero side is enough to count as empty, even with a height of 5.
    EXPECT_EQ(snapGlyphOrigin(QTransform(), false, QRectF(0, 0, 0, 5), origin), origin);
}

TEST(GlyphSnapping, StemAtScaleOneIsOnePixelStartingOnAPixelBoundary)
{
    // The offset is whole, so a one pixel stem starts on a boundary only if its centre ends in .5:
    // 10.2 has to become 10.5.
    const QTransform device = QTransform::fromTranslate(12, 12);
    for (double x : {10.0, 10.2, 10.5, 10.93}) {
        const double snapped = snapStemX(device, false, x);
        const double left = device.map(QPointF(snapped, 0)).x() - 0.5;  // stem is one device pixel wide
        EXPECT_TRUE(whole(left)) << x;
        EXPECT_LE(std::abs(snapped - x), 0.5) << x;
    }
}

TEST(GlyphSnapping, StemOnRetinaOrPrintIsUnchanged)
{
    EXPECT_DOUBLE_EQ(snapStemX(QTransform::fromScale(2, 2), false, 10.3), 10.3);
    EXPECT_DOUBLE_EQ(snapStemX(QTransform(), true, 10.3), 10.3);
}

}
}
