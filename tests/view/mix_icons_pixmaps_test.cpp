/*
 * Checks that greying an image gives the three colour channels one weighted value and leaves the
 * alpha as it was.
 */
#include "view/mix_icons_pixmaps.h"

#include <gtest/gtest.h>

namespace {

TEST(MixIconPixmaps, GreyKeepsAlphaAndWeighsTheChannels)
{
    // This format does not premultiply by alpha, so the half-transparent pixel holds exactly the
    // colours set here.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(10, 200, 30, 128));
    const QImage grey = tesk::engraving::greyed(image);
    struct Case {
        int x;
        int value;
        int alpha;
    };
    // Red, green and blue weigh 11, 16 and 5 parts of 32, rounded down: pure red gives 2805 / 32 =
    // 87, the third pixel 3460 / 32 = 108.
    const Case cases[] = {{0, 87, 255}, {1, 0, 0}, {2, (110 + 3200 + 150) / 32, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const QRgb pixel = grey.pixel(c.x, 0);
        EXPECT_EQ(qRed(pixel), c.value);
        EXPECT_EQ(qGreen(pixel), c.value);
        EXPECT_EQ(qBlue(pixel), c.value);
        EXPECT_EQ(qAlpha(pixel), c.alpha);
    }
}

}
