/*
 * Checks where a scroll bar style puts a thumb of a given pixel length, and how the bar looks when
 * painted. The first test feeds plain rectangles to timelineThumb and needs no application; the
 * second renders real bars, which the style tells apart by object name.
 */
#include "view/score_scroll_style.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "tests/view/gui_test_main.h"

TEST(ScoreScrollStyle, TheTimelineThumbHasItsOwnLengthAndPlace)
{
    struct Case {
        const char* name;
        int pixels;
        int minimum;
        int maximum;
        int position;
        bool upsideDown;
        int left;
        int width;
    };
    // A groove from x 16 to 215 (200 pixels).
    const Case cases[] = {
        {"five pixels give twelve", 5, 0, 100, 0, false, 16, 12},
        {"at the end", 48, 0, 100, 100, false, 16 + 152, 48},
        {"half way, rounded", 48, 0, 3, 1, false, 16 + 51, 48},
        {"upside down", 48, 0, 100, 0, true, 16 + 152, 48},
        {"wider than the groove fills it", 500, 0, 100, 70, false, 16, 200},
        {"an empty range", 48, 5, 5, 5, false, 16, 48},
    };
    const QRect groove(16, 0, 200, 14);
    // Only the vertical extent survives: rows 1 to 12 are kept, while x 40 and width 30 are
    // replaced.
    const QRect base(40, 1, 30, 12);
    for (const Case& c : cases) {
        const QRect thumb =
            ScoreScrollStyle::timelineThumb(groove, base, c.pixels, c.minimum, c.maximum, c.position, c.upsideDown);
        EXPECT_EQ(thumb.left(), c.left) << c.name;
        EXPECT_EQ(thumb.width(), c.width) << c.name;
        EXPECT_EQ(thumb.top(), 1) << c.name;
        EXPECT_EQ(thumb.bottom(), 12) << c.name;
    }
}

TEST(ScoreScrollStyle, DrawsItsScrollBarsFlatAndLeavesOthersToTheBaseStyle)
{
    tesk::testing::guiApplication();
    const auto draw = [](const char* name, int maximum) {
        QScrollBar bar(Qt::Horizontal);
        bar.setObjectName(QLatin1String(name));
        auto* style = new ScoreScrollStyle;
        // setStyle doesn't take ownership, so the bar as parent is what deletes the style.
        style->setParent(&bar);
        bar.setStyle(style);
        bar.setRange(0, maximum);
        bar.setProperty("ThumbPixels", 40);
        bar.resize(300, 16);
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Window, QColor(250, 250, 250));
        palette.setColor(QPalette::Button, QColor(40, 90, 200));
        palette.setColor(QPalette::Dark, QColor(10, 10, 10));
        bar.setPalette(palette);
        QImage image(bar.size(), QImage::Format_ARGB32);
        // Magenta would expose any pixel left unpainted.
        image.fill(Qt::magenta);
        bar.render(&image);
        return image;
    };
    const QColor window(250, 250, 250);
    const QColor button(40, 90, 200);
    const QImage empty = draw("TimelineScrollBar", 0);
    EXPECT_EQ(empty.pixelColor(150, 8), window) << "no thumb without a range";
    const QImage timeline = draw("TimelineScrollBar", 100);
    int thumbPixels = 0;
    // Counts along row 8, the middle of the 16-pixel bar. The requested 40 pixels may lose up to
    // four to the outline.
    for (int x = 0; x < timeline.width(); ++x)
        thumbPixels += timeline.pixelColor(x, 8) == button ? 1 : 0;
    EXPECT_GE(thumbPixels, 36);
    EXPECT_LE(thumbPixels, 40) << "the fixed-length thumb less its outline";
    const QImage other = draw("SomeOtherScrollBar", 100);
    EXPECT_NE(other, timeline);
}
