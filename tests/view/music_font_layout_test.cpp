// Music-font characters that are drawn through text layout land where the painters expect them, so the
// font's ascent, descent and advances fit the glyphs.
#include "gui_test_main.h"

#include "view/music_glyphs.h"
#include "view/score_text.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tesk::engraving {
namespace {

// Neighbouring staff lines stand this far apart, so a five-line staff is 4 * 5.858 = 23.43 units
// tall.
constexpr double space = 5.858267784118652; // one staff space in layout units
// One pixel is 0.125 units, finer than the tolerances used below. The 1200 by 1000 image covers
// 150 by 125 units, and ink beyond that is cut off and not measured.
constexpr double scale = 8;  // image pixels per layout unit

// The edges start inside out, so the first dark pixel sets all four. With nothing drawn, bottom -
// top stays at -2e9 and centreY() gives 0, which the centre checks below reject.
struct Ink {
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    double centreY() const { return (top + bottom) / 2; }
};

// Draws in layout units and reads back the bounds of the pixels darker than mid grey, so the faint
// fringe of antialiasing does not widen them.
template <typename Draw>
Ink render(Draw draw)
{
    QImage image(1200, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
    }
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.left = std::min(ink.left, x / scale);
                // A pixel has width, so its far edge is x + 1: a single dark pixel at x = 80 spans
                // 10 to 10.125.
                ink.right = std::max(ink.right, (x + 1) / scale);
                ink.top = std::min(ink.top, y / scale);
                ink.bottom = std::max(ink.bottom, (y + 1) / scale);
            }
    return ink;
}

TEST(MusicFontLayout, TimeSignatureDigitsFillTheUpperAndLowerHalfOfTheStaff)
{
    const QString family = testing::musicFamily();
    constexpr double staffTop = 20;
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter;
    for (const char* digits : {"4", "12", "3", "8", "0", "7"}) {
        const Ink numerator = render([&](QPainter& p) {
            // The y passed lies 0.756 below the centre expected of the ink: 26.614 against 25.858
            // here, and 38.331 against 37.575 for the denominator, two staff spaces further down.
            nativeText::drawAt(p, digits, family, flags, Qt::black, timeSignatureSize, 10, staffTop + 6.614173278808594);
        });
        EXPECT_NEAR(numerator.centreY(), staffTop + space, 0.4) << digits;
        EXPECT_NEAR(numerator.bottom - numerator.top, 2 * space, 0.6) << digits;
        const Ink denominator = render([&](QPainter& p) {
            nativeText::drawAt(p, digits, family, flags, Qt::black, timeSignatureSize, 10,
                               staffTop + 6.614173278808594 + 11.338582763671875 + 0.3779527544975281);
        });
        EXPECT_NEAR(denominator.centreY(), staffTop + 3 * space, 0.4) << digits;
    }
}

TEST(MusicFontLayout, StringNumbersEndAtTheColumnAndSitOnTheLine)
{
    const QString family = testing::musicFamily();
    for (char16_t code = 0x6E; code <= 0x74; ++code) {
        const Ink ink = render([&](QPainter& p) {
            nativeText::drawAt(p, QString(QChar(code)), family, Qt::AlignRight | Qt::AlignVCenter, Qt::black,
                               stringNumberSize, 60, 40);
        });
        // Right-aligned at x = 60, the ink may pass the column by 0.2 and fall short of it by 1.5.
        EXPECT_LE(ink.right, 60.2) << int(code);
        EXPECT_GE(ink.right, 58.5) << int(code);
        EXPECT_NEAR(ink.centreY(), 40, 0.4) << int(code);
        // Lines of the tuning legend are 12.93 units apart: the circles must not touch.
        EXPECT_LT(ink.bottom - ink.top, 12) << int(code);
        EXPECT_GT(ink.bottom - ink.top, 8) << int(code);
    }
}

TEST(MusicFontLayout, TempoNoteRestsOnTheTextBaselineAndLeavesRoomBeforeTheEqualsSign)
{
    const QString family = testing::musicFamily();
    const QString note(QChar(u'h'));
    constexpr double x = 20;
    constexpr double y = 40;
    // The measured width places the equals sign below, so the gap checked at the end depends on
    // the note's advance and not only on its ink.
    const QSizeF size = nativeText::measure(note, family, false, false, tempoNoteSize, 10000);
    const Ink noteInk = render([&](QPainter& p) {
        nativeText::draw(p, note, family, false, false, Qt::AlignLeft | Qt::AlignTop, tempoNoteSize, x, y - 7,
                         size.width() + 1, size.height() + 1, false, Qt::black);
    });
    const Ink equals = render([&](QPainter& p) {
        nativeText::draw(p, "=", "Times New Roman", true, false, Qt::AlignLeft | Qt::AlignTop, 12.75, x + size.width(),
                         y, 100, 30, false, Qt::black);
    });
    // These digits have no descender, so their lowest ink marks the baseline. Each piece is
    // rendered into its own image, so sharing the note's x does not mix their ink.
    const Ink digits = render([&](QPainter& p) {
        nativeText::draw(p, "120", "Times New Roman", true, false, Qt::AlignLeft | Qt::AlignTop, 12.75, x, y, 100, 30,
                         false, Qt::black);
    });
    EXPECT_NEAR(noteInk.bottom, digits.bottom, 1.2);       // the head sits on the baseline of the tempo
    EXPECT_GT(noteInk.bottom - noteInk.top, digits.bottom - digits.top);  // the stem rises above the digits
    EXPECT_GT(equals.left - noteInk.right, 1.5);
    EXPECT_LT(equals.left - noteInk.right, 5);
}

}
}
