// Score text drawing: the 64-pixel reference layout, role fonts and the page's text drawers.
#include "gui_test_main.h"

#include "view/credits_text.h"
#include "view/score_text.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tesk {
namespace {

// The active font set is global: every test that changes it puts the factory set back.
class ScoreText : public ::testing::Test {
protected:
    // The application has to exist before fonts are used, and the substitutions have to be
    // installed before a test resolves a family. Resetting the active set here as well gives the
    // first test a known start.
    void SetUp() override
    {
        testing::guiApplication();
        fonts::installSubstitutions();
        fonts::active = fonts::factoryFontSet();
    }
    void TearDown() override { fonts::active = fonts::factoryFontSet(); }
};

// The bounds of the dark pixels, in image pixels and inclusive at both ends, so an extent is right
// - left + 1. All four stay -1 on a blank image.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
    bool any() const { return left >= 0; }
};

// Counts a pixel as ink when its grey value is below 128, which leaves out the faint edge pixels
// of smoothed text. Pure blue has a grey value of 39 and pure red 87, so coloured text counts too.
Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (!ink.any() || x < ink.left)
                    ink.left = x;
                ink.right = std::max(ink.right, x);
                // Rows are scanned from the top, so the first inked row is the top and the latest
                // one the bottom. Left and right need a comparison, because each row starts again
                // at x 0.
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

// Draws in layout units scaled by 4 onto a white image.
template <typename Draw>
Ink render(Draw draw)
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read. With the scale of 4 the image
        // holds 200 x 100 layout units, and the tests divide ink positions by 4 to get back to
        // them.
        QPainter p(&image);
        p.scale(4, 4);
        draw(p);
    }
    return inkOf(image);
}

TEST_F(ScoreText, TimesNewRomanResolvesToLiberationSerif)
{
    // Text widths feed the layout; the metric-compatible face keeps them as on the reference platform.
    EXPECT_EQ(QFontInfo(QFont("Times New Roman")).family(), QString("Liberation Serif"));
}

TEST_F(ScoreText, WindowsInterfaceFacesFallBackToLiberationSans)
{
    // QFontInfo reports the face really used, while QFont::family would just repeat the requested
    // name.
    for (const char* family : {"Tahoma", "Segoe UI"})
        EXPECT_EQ(QFontInfo(QFont(family)).family(), QString("Liberation Sans")) << family;
}

TEST_F(ScoreText, RoleFontTakesTheRoleChoiceOrTheDefaults)
{
    // In both entries -1 leaves bold or italic to the caller's default and 0 or 1 decides it. An
    // empty family and a size of 0 likewise fall back to the defaults.
    fonts::active[fonts::Role::Lyrics] = {"Liberation Sans", 9, 1, -1, QColor()};
    fonts::active[fonts::Role::Title] = {"", 0, -1, 1, QColor()};
    struct Case {
        const char* name;
        fonts::Role role;
        bool boldDefault;
        bool italicDefault;
        double defaultSize;
        const char* family;
        int pixels;
        bool bold;
        bool italic;
    };
    // A role's size is in points and becomes pixels at 96 per inch: 9 x 96 / 72 = 12, and the
    // default of 20 is ignored. A default size is already in pixels and is only rounded, so 12.4
    // gives 12 and 2.5 gives 3.
    const Case cases[] = {
        {"no role", fonts::Role::None, true, false, 12.4, "Times New Roman", 12, true, false},
        {"no role, tiny size", fonts::Role::None, false, false, 1.4, "Times New Roman", 1, false, false},
        {"no role, half rounds up", fonts::Role::None, false, true, 2.5, "Times New Roman", 3, false, true},
        {"role size 9 pt", fonts::Role::Lyrics, false, true, 20, "Liberation Sans", 12, true, true},
        {"empty family, own italic", fonts::Role::Title, true, false, 16, "Times New Roman", 16, true, true},
        {"factory Markers are bold", fonts::Role::Markers, false, false, 11.716535568237305, "Times New Roman", 12,
         true, false},
    };
    for (const Case& c : cases) {
        const QFont font = fonts::roleFont(c.role, c.boldDefault, c.italicDefault, c.defaultSize);
        EXPECT_EQ(font.family(), QString(c.family)) << c.name;
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.name;
        EXPECT_EQ(font.weight() == QFont::Bold, c.bold) << c.name;
        EXPECT_EQ(font.italic(), c.italic) << c.name;
    }
}

TEST_F(ScoreText, EveryKindOfLineBreakStartsANewLine)
{
    // The pair \r\n has to count as one break: taken as two it would give three lines. The wrap
    // width of 1000 is far wider than the words, so no line comes from wrapping.
    for (const char* text : {"Verse\r\nChorus", "Verse\nChorus", "Verse\rChorus"}) {
        const auto layout = nativeText::layout(text, "Times New Roman", false, false, 12, 1000);
        EXPECT_EQ(layout->lineCount(), 2) << text;
        // The layout is made at 64 pixels though 12 was asked for; measure scales its result to
        // the requested size.
        EXPECT_EQ(layout->font().pixelSize(), 64);
    }
    const QSizeF crlf = nativeText::measure("Verse\r\nChorus", "Times New Roman", false, false, 12, 1000);
    const QSizeF lf = nativeText::measure("Verse\nChorus", "Times New Roman", false, false, 12, 1000);
    const QSizeF single = nativeText::measure("Verse", "Times New Roman", false, false, 12, 1000);
    EXPECT_DOUBLE_EQ(crlf.width(), lf.width());
    EXPECT_DOUBLE_EQ(crlf.height(), lf.height());
    EXPECT_NEAR(lf.height(), 2 * single.height(), 1e-9);
}

TEST_F(ScoreText, MeasureScalesTheReferenceLayoutAndRefusesUnusableInput)
{
    const QSizeF at12 = nativeText::measure("Intro", "Times New Roman", false, false, 12, 1000);
    const QSizeF at24 = nativeText::measure("Intro", "Times New Roman", false, false, 24, 1000);
    EXPECT_GT(at12.width(), 0);
    // Exact doubling works because both sizes scale one layout. Fonts laid out at 12 and 24 pixels
    // could differ by hinting and rounding.
    EXPECT_NEAR(at24.width(), 2 * at12.width(), 1e-9);
    EXPECT_NEAR(at24.height(), 2 * at12.height(), 1e-9);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double size;
        double wrap;
    };
    // Unusable input gives (-1, -1), which a caller can tell from a real size. NaN is listed apart
    // from zero and negative sizes because every ordered comparison with it is false, so a test
    // such as size <= 0 lets it through.
    for (const Case c : {Case{"", 12, 100}, Case{"a", 0, 100}, Case{"a", -3, 100}, Case{"a", nan, 100},
                         Case{"a", inf, 100}, Case{"a", 12, 0}, Case{"a", 12, nan}})
        EXPECT_EQ(nativeText::measure(c.text, "Times New Roman", false, false, c.size, c.wrap), QSizeF(-1, -1))
            << c.text << " " << c.size << " " << c.wrap;
}

TEST_F(ScoreText, NarrowBoxWrapsAtWords)
{
    const QSizeF wide = nativeText::measure("one two three", "Times New Roman", false, false, 12, 1000);
    const QSizeF narrow = nativeText::measure("one two three", "Times New Roman", false, false, 12, 30);
    // Two lines would already be twice as high, so 1.5 tells wrapped text from a single line
    // without depending on how many lines the font gives.
    EXPECT_GT(narrow.height(), 1.5 * wide.height());
    EXPECT_LE(narrow.width(), 30);
}

TEST_F(ScoreText, RightAlignedTextEndsAtTheAnchorOrTheBoxEdge)
{
    const Ink anchored = render([](QPainter& p) {
        // With right alignment x is where the text ends, so the ink stops near 150 and runs to the
        // left of it.
        EXPECT_TRUE(nativeText::drawAt(p, "Coda", "Liberation Sans", Qt::AlignRight | Qt::AlignTop, Qt::black, 20, 150, 20));
    });
    EXPECT_NEAR(anchored.right / 4.0, 150, 1.5);
    const Ink boxed = render([](QPainter& p) {
        // Here x is the left edge of a box 100 wide, so right-aligned text ends at 20 + 100 = 120.
        EXPECT_TRUE(nativeText::draw(p, "Coda", "Liberation Sans", false, false, Qt::AlignRight | Qt::AlignTop, 20,
                                     20, 20, 100, 40, false, Qt::black));
    });
    EXPECT_NEAR(boxed.right / 4.0, 120, 1.5);
    const Ink centred = render([](QPainter& p) {
        nativeText::draw(p, "Coda", "Liberation Sans", false, false, Qt::AlignHCenter | Qt::AlignTop, 20, 20, 20, 100,
                         40, false, Qt::black);
    });
    // The mean of left and right in pixels, divided by the scale of 4, is (left + right) / 8. The
    // middle of the box is 20 + 100 / 2 = 70.
    EXPECT_NEAR((centred.left + centred.right) / 8.0, 70, 1.5);
}

TEST_F(ScoreText, VerticalAlignmentUsesTheFreeSpaceOfTheBox)
{
    const Ink top = render([](QPainter& p) {
        nativeText::draw(p, "H", "Liberation Sans", false, false, Qt::AlignLeft | Qt::AlignTop, 20, 10, 10, 100, 60,
                         false, Qt::black);
    });
    const Ink bottom = render([](QPainter& p) {
        nativeText::draw(p, "H", "Liberation Sans", false, false, Qt::AlignLeft | Qt::AlignBottom, 20, 10, 10, 100,
                         60, false, Qt::black);
    });
    const Ink centre = render([](QPainter& p) {
        nativeText::draw(p, "H", "Liberation Sans", false, false, Qt::AlignLeft | Qt::AlignVCenter, 20, 10, 10, 100,
                         60, false, Qt::black);
    });
    // The height of the whole line, not of the letter. Comparing ink tops between drawings cancels
    // the gap above the letter, so the shift is just the free space: 60 - r at the bottom and half
    // of that at the centre.
    const double r = nativeText::measure("H", "Liberation Sans", false, false, 20, 100).height();
    EXPECT_NEAR((bottom.top - top.top) / 4.0, 60 - r, 0.5);
    EXPECT_NEAR((centre.top - top.top) / 4.0, (60 - r) / 2, 0.5);
}

TEST_F(ScoreText, DrawHandlesEmptyTextAndRefusesUnusableBoxes)
{
    testing::guiApplication();
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    // Empty text counts as drawn even in a box without size, so callers needn't filter it out.
    // measure, in contrast, reports (-1, -1) for it.
    EXPECT_TRUE(nativeText::draw(p, "", "Times New Roman", false, false, 0, 12, 0, 0, 0, 0, false, Qt::black));
    EXPECT_FALSE(nativeText::draw(p, "a", "Times New Roman", false, false, 0, 12, 0, 0, 0, 10, false, Qt::black));
    EXPECT_FALSE(nativeText::draw(p, "a", "Times New Roman", false, false, 0, 12, 0, 0, 10, -1, false, Qt::black));
    EXPECT_FALSE(nativeText::draw(p, "a", "Times New Roman", false, false, 0, 0, 0, 0, 10, 10, false, Qt::black));
    // drawAt places text by a point, so there is no box that could be refused.
    EXPECT_TRUE(nativeText::drawAt(p, "a", "Times New Roman", 0, Qt::black, 12, 0, 0));
}

TEST_F(ScoreText, PlainTextSitsOnItsBaseline)
{
    const Ink ink = render([](QPainter& p) {
        scoreText::drawPlainText(p, "H", 20, false, false, fonts::Role::None, 30, 50, Qt::black);
    });
    ASSERT_TRUE(ink.any());
    // The bottom is the last inked row, and adding 1 gives the lower edge of that row. H has no
    // part below the baseline, so this edge is the baseline itself.
    EXPECT_NEAR((ink.bottom + 1) / 4.0, 50, 0.5);
    EXPECT_NEAR(ink.left / 4.0, 30, 2);
}

TEST_F(ScoreText, BoldSectionMarkerIsSixPercentTaller)
{
    auto height = [](bool bold) {
        const Ink ink = render([bold](QPainter& p) {
            scoreText::drawRoleText(p, "HIH", bold, Qt::black, fonts::Role::Markers, 20, 20, 40);
        });
        return ink.bottom - ink.top + 1;
    };
    // The factory setting for Markers is bold and would override the argument. Both heights would
    // then be the same and the ratio 1.
    fonts::active[fonts::Role::Markers].bold = -1;  // let the default decide
    const double ratio = static_cast<double>(height(true)) / height(false);
    // The tolerance allows for heights being whole pixels, where one row more or less shifts the
    // ratio slightly.
    EXPECT_NEAR(ratio, 1.06, 0.02);
}

TEST_F(ScoreText, RoleTextTakesTheRoleColour)
{
    // The role's colour has to win over the black passed to drawRoleText, which serves only when
    // the role has none.
    fonts::active[fonts::Role::BeatText].color = QColor(255, 0, 0);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        scoreText::drawRoleText(p, "HHH", false, Qt::black, fonts::Role::BeatText, 10, 10, 30);
    }
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x) {
            // Smoothed edges blend red with the white paper, so the limits accept only strongly
            // inked pixels, and one is enough.
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red);
}

}
}

namespace tesk {
namespace {

// A block whose box runs from x 20 to 170 and from y 10 to 34. The pixel size is given both in the
// font and in pixelSize, and the two should stay equal.
pageSetup::TextBlock block(int element, const QString& text, int alignment)
{
    pageSetup::TextBlock b;
    b.element = element;
    b.text = text;
    b.font = QFont("Liberation Sans");
    b.font.setPixelSize(20);
    b.pixelSize = 20;
    b.x = 20;
    b.y = 10;
    b.width = 150;
    b.height = 24;
    b.alignment = alignment;
    return b;
}

// The colour of the most strongly inked pixel.
QColor firstInk(const QImage& image)
{
    // Starting from white, a blank image returns white. The darkest pixel is used because smoothed
    // edges are mixed with the paper and wouldn't show the true text colour.
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = image.pixelColor(x, y);
    return darkest;
}

TEST_F(ScoreText, TextBlockIsPlacedInItsBoxInItsRoleColour)
{
    fonts::active[fonts::Role::Credits].color = QColor(0, 0, 255);
    const Ink right = render([](QPainter& p) {
        scoreText::drawTextBlock(block(4, "Music by", Qt::AlignRight), p, Qt::white, Qt::black);
    });
    // The box ends at 20 + 150 = 170, where right-aligned text has to stop.
    EXPECT_NEAR(right.right / 4.0, 170, 1.5);
    EXPECT_NEAR(right.top / 4.0, 10 + 4, 3);
    pageSetup::TextBlock squeezed = block(0, "Title", Qt::AlignLeft);
    squeezed.horizontalScale = 0.8;
    const Ink narrow = render([&](QPainter& p) { scoreText::drawTextBlock(squeezed, p, Qt::white, Qt::black); });
    const Ink wide = render([](QPainter& p) {
        scoreText::drawTextBlock(block(0, "Title", Qt::AlignLeft), p, Qt::white, Qt::black);
    });
    // Compares inked widths, with 1 added because both ends are inclusive. The squeeze has to
    // narrow the glyphs themselves, as both blocks have the same box and left alignment.
    EXPECT_NEAR((narrow.right - narrow.left + 1.0) / (wide.right - wide.left + 1.0), 0.8, 0.03);

    QImage image(800, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        scoreText::drawTextBlock(block(5, "Words", Qt::AlignLeft), p, Qt::white, Qt::black);
    }
    // Blue comes from the Credits role, since the ink passed in is black. Checking red as well
    // rules out white, which is high in both channels.
    EXPECT_GT(firstInk(image).blue(), 200);
    EXPECT_LT(firstInk(image).red(), 60);
    // Wipes the blue text, which would otherwise still be there for firstInk to find.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        scoreText::drawTextBlock(block(7, "(c) 2026", Qt::AlignLeft), p, Qt::white, Qt::black);
    }
    EXPECT_LT(firstInk(image).blue(), 60);  // copyright: ScoreText role, no colour set, so the ink
}

}
}
