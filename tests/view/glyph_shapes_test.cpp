// Shapes derived from music-font outlines: centred glyphs, diamonds, the note-head cache, rests and
// tablature labels.
#include "gui_test_main.h"

#include "view/glyph_shapes.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tesk::engraving {
namespace {

// The rest test passes this to restGlyph and also multiplies its expected heights by it, so both
// sides scale together.
constexpr double staffSpace = 5.858267784118652;

TEST(GlyphShapes, CentredGlyphHasItsBoxCentreAtTheOrigin)
{
    const GlyphBox head = centredGlyph(testing::musicFamily(), 'B', headSize);
    EXPECT_NEAR(head.box.center().x(), 0, 1e-9);
    EXPECT_NEAR(head.box.center().y(), 0, 1e-9);
    // An empty box would also have its centre at the origin, so the width shows that the font
    // really supplied an outline.
    EXPECT_GT(head.box.width(), 0);
}

// The head is 6 high around the origin, so its lower tip is at y 3. The point at y 2.5 lies in the
// solid rim just inside that tip and is filled for each value, while the origin is filled only
// from the quarter note on.
TEST(GlyphShapes, DiamondIsHollowForWholeAndHalfNotesOnly)
{
    const QString family = testing::musicFamily();
    struct Case {
        int value;
        bool hollow;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{4, false}, Case{16, false}}) {
        const GlyphBox d = diamondHead(family, 'B', c.value);
        EXPECT_EQ(!d.path.contains(QPointF(0, 0)), c.hollow) << "value " << c.value;
        EXPECT_TRUE(d.path.contains(QPointF(0, 2.5))) << "value " << c.value;
        EXPECT_NEAR(d.box.height(), 6, 1e-9);
    }
}

TEST(GlyphShapes, DiamondHalfWidthIsHalfTheHeadWidthClampedToThreeAndFourAndAQuarter)
{
    const QString family = testing::musicFamily();
    // ',' (a tablature parenthesis) is narrow, '=' (the whole head) wide: both limits are reached.
    for (int code : {',', 'B', '='}) {
        // The expected half width comes from the glyph itself: a head 7 wide gives 3.5, one 5 wide
        // is raised to 3, and one 10 wide is cut to 4.25.
        const double w = centredGlyph(family, code, headSize).box.width();
        EXPECT_NEAR(diamondHead(family, code, 4).box.width() / 2, std::clamp(w / 2, 3.0, 4.25), 1e-9) << code;
    }
    EXPECT_DOUBLE_EQ(diamondHead(family, ',', 4).box.width() / 2, 3.0);
    EXPECT_DOUBLE_EQ(diamondHead(family, '=', 4).box.width() / 2, 4.25);
}

// The cases fix an order of precedence. A nonzero last field of the position is returned as the
// code, even when the flag before it is set, as with 94. Otherwise a set flag gives 'C', and only
// then does the duration choose between '=', 'A' and 'B', with 64 sharing the quarter's head.
TEST(GlyphShapes, NoteheadCodeFollowsDrumHeadThenDeadThenDuration)
{
    struct Case {
        StaffPosition position;
        int value;
        int code;
    };
    const Case cases[] = {
        {{31, 0, false, 0}, 1, '='}, {{31, 0, false, 0}, 2, 'A'}, {{31, 0, false, 0}, 4, 'B'},
        {{31, 0, false, 0}, 64, 'B'}, {{31, 0, true, 0}, 1, 'C'}, {{39, 0, false, 97}, 1, 97},
        {{39, 0, true, 94}, 4, 94},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noteheadCode(c.position, c.value), c.code) << c.value;
}

// Four lookups leave three entries, because values 1 and 2 both give the hollow diamond. The
// results are held by reference while later lookups add entries, and none of them is read after
// the change of family.
TEST(GlyphShapes, NoteheadCacheKeysDiamondsApartAndEmptiesOnANewFamily)
{
    NoteheadCache cache;
    const QString family = testing::musicFamily();
    const GlyphBox& plain = cache.glyph(family, 'B', false, 4);
    const GlyphBox& filledDiamond = cache.glyph(family, 'B', true, 4);
    const GlyphBox& hollowDiamond = cache.glyph(family, 'B', true, 2);
    cache.glyph(family, 'B', true, 1);  // same key as the half-note diamond
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_NE(plain.box, filledDiamond.box);
    EXPECT_TRUE(filledDiamond.path.contains(QPointF(0, 0)));
    EXPECT_FALSE(hollowDiamond.path.contains(QPointF(0, 0)));
    // A different family name drops the three stored shapes before its own is added, so the size
    // is 1 and not 4.
    cache.glyph(family + "-other", 'B', false, 4);
    EXPECT_EQ(cache.size(), 1u);
}

// Values 4 to 16 are centred two staff spaces down, and each halving after that adds half a space:
// 32 is at 2.5, 64 at 3 and 128 at 3.5. The 128 rest moves down although it uses the same glyph as
// the 64.
TEST(GlyphShapes, RestsUseTheirGlyphAndHangLowerPerExtraFlag)
{
    const QString family = testing::musicFamily();
    struct Case {
        int value;
        char16_t code;
        double centreY;
    };
    const Case cases[] = {
        {4, 'P', 2 * staffSpace},           {8, 'Q', 2 * staffSpace},
        {16, 'R', 2 * staffSpace},          {32, 'S', 2.5 * staffSpace},
        {64, 'T', 3 * staffSpace},          {128, 'T', 3.5 * staffSpace},
    };
    for (const Case& c : cases) {
        const QPainterPath rest = restGlyph(family, c.value, staffSpace);
        const QRectF box = rest.boundingRect();
        EXPECT_NEAR(box.center().x(), 0, 1e-9) << c.value;
        EXPECT_NEAR(box.center().y(), c.centreY, 1e-9) << c.value;
        // The size of the plain outline tells which glyph was used, since the path itself does not
        // name its character.
        const QRectF glyph = musicOutline(family, QString(QChar(c.code)), restSize).boundingRect();
        EXPECT_NEAR(box.width(), glyph.width(), 1e-9) << c.value;
        EXPECT_NEAR(box.height(), glyph.height(), 1e-9) << c.value;
    }
}

// A digit maps to the character that many places after '!', so 0 gives '!', 7 gives '(' and 9
// gives '*'. It is the digit's value that counts, which is why the Arabic-Indic digits map too.
// Capital X, letters, spaces, hyphens and full stops are dropped, so only the 7 is left of "X a-b
// 7.".
TEST(GlyphShapes, TabLabelsMapDigitsXAndBracketsAndDropTheRest)
{
    struct Case {
        const char16_t* label;
        const char16_t* mapped;
    };
    const Case cases[] = {
        {u"(12)", u",\"#-"},
        {u"0", u"!"},
        {u"9", u"*"},
        {u"x", u"+"},
        {u"<12>", u"[\"#]"},          // natural harmonic: the angle brackets have their own glyphs
        {u"\u0663\u0665", u"$&"},     // Arabic-Indic digits three and five
        {u"X a-b 7.", u"("},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabFretText(QString::fromUtf16(c.label)), QString::fromUtf16(c.mapped))
            << QString::fromUtf16(c.label).toStdString();
}

TEST(GlyphShapes, TabLabelPathIsCentredOnTheOrigin)
{
    const QString family = testing::musicFamily();
    const QRectF box = tabFretPath(family, "(12)").boundingRect();
    EXPECT_NEAR(box.center().x(), 0, 1e-9);
    EXPECT_NEAR(box.center().y(), 0, 1e-9);
    // The angle brackets must add to the outline, which would not show if they were dropped like
    // other unmapped characters.
    EXPECT_GT(tabFretPath(family, "<12>").boundingRect().width(), tabFretPath(family, "12").boundingRect().width());
    EXPECT_TRUE(tabFretPath(family, "abc").isEmpty());
}

// Pixels darker than mid grey count as ink, so a blended edge pixel falls to one side or the
// other.
int inkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// The image starts black, so each pixel covered with white paper lowers the ink count, and an
// untouched image still counts 6400.
TEST(GlyphShapes, FretBackgroundCoversTheLabelBoxWithPaper)
{
    const QString family = testing::musicFamily();
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.translate(40, 40);
        p.scale(4, 4);
        drawFretBackground(p, family, "", Qt::white);
        drawFretBackground(p, family, "ab", Qt::white);
    }
    EXPECT_EQ(inkPixels(image), 80 * 80);  // nothing for an empty label or one without glyphs
    {
        // Qt allows one active painter on an image, so the block above has to end its painter
        // before this one begins.
        QPainter p(&image);
        p.translate(40, 40);
        p.scale(4, 4);
        drawFretBackground(p, family, "12", Qt::white);
    }
    const QRectF box = tabFretPath(family, "12").boundingRect();
    // The paper is 2.2 wider and 1.3 higher than the label, and the scale of 4 in both directions
    // multiplies the area by 16. A label box of 10 by 6 would give 12.2 * 7.3 * 16, about 1425
    // pixels. The tolerance leaves room for edges that do not fall on whole pixels.
    const double area = (box.width() + 2.2) * (box.height() + 1.3) * 16;
    EXPECT_NEAR(80 * 80 - inkPixels(image), area, 0.15 * area);
    EXPECT_EQ(qGray(image.pixel(40, 40)), 255);
}

// The centre is measured as the mean position of the dark pixels, for the light and the heavy
// accent alike, and may differ from the requested point by 2 across and 3 down.
TEST(GlyphShapes, AccentIsCentredOnThePoint)
{
    const QString family = testing::musicFamily();
    for (bool heavy : {false, true}) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            drawAccent(p, family, heavy, 100, 80, Qt::black);
        }
        double sx = 0;
        double sy = 0;
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        // Stops the test when nothing was drawn, since the means below divide by n.
        ASSERT_GT(n, 0);
        EXPECT_NEAR(sx / n, 100, 2) << heavy;
        EXPECT_NEAR(sy / n, 80, 3) << heavy;
    }
}

}
}
