// The per-thread outline cache and the music font the outlines come from.
#include "gui_test_main.h"

#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <thread>

namespace tesk::engraving {
namespace {

// The glyph sizes below are judged against this distance between two staff lines, in the same
// units as the outlines.
constexpr double staffSpace = 5.858267784118652;

// A rectangle whose width tells it apart from the others, so a test can see which path the cache
// gives back.
QPainterPath path(double width)
{
    QPainterPath p;
    p.addRect(0, 0, width, 1);
    return p;
}

// Looking up "a" counts as a use and moves it behind "b" and "c" in the order of eviction. Without
// that lookup, inserting "d" into the full cache would drop "a" instead.
TEST(OutlineCache, EvictsTheLeastRecentlyUsedEntryWhenFull)
{
    OutlineCache cache(3);
    cache.insert("a", path(1));
    cache.insert("b", path(2));
    cache.insert("c", path(3));
    ASSERT_NE(cache.find("a"), nullptr);  // "b" is now the least recently used
    cache.insert("d", path(4));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
    EXPECT_TRUE(cache.contains("d"));
}

// The width of 5 shows that the second path took the place of the first, and the size of 1 that no
// stale entry is left to use up capacity.
TEST(OutlineCache, ReinsertingAKeyReplacesItsPathWithoutGrowing)
{
    OutlineCache cache(2);
    cache.insert("a", path(1));
    cache.insert("a", path(5));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_DOUBLE_EQ(cache.find("a")->boundingRect().width(), 5);
}

TEST(MusicOutline, KeyWritesTheSizeWithSeventeenSignificantDigits)
{
    // A key is family, size and text with the character 0x1F between them. The literals are split
    // after \x1f because a hex escape takes in every hex digit that follows: "\x1f24" and "\x1fB"
    // would each be read as one longer escape.
    EXPECT_EQ(outlineKey("Tesk", "B", 24), QString("Tesk\x1f" "24\x1f" "B"));
    EXPECT_EQ(outlineKey("Tesk", "B", 0.1), QString("Tesk\x1f" "0.10000000000000001\x1f" "B"));
    EXPECT_EQ(outlineKey("Tesk", "(12)", 11.149606704711914), QString("Tesk\x1f" "11.149606704711914\x1f" "(12)"));
    EXPECT_EQ(outlineKey("Tesk", "B", 1e20), QString("Tesk\x1f" "1e+20\x1f" "B"));
    // 24.000000000000004 stands for the next double above 24. Seventeen significant digits are
    // enough to tell any two doubles apart, so even these neighbours get different keys.
    EXPECT_NE(outlineKey("Tesk", "B", 24), outlineKey("Tesk", "B", 24.000000000000004));
}

// The cache may already hold outlines from other tests on this thread, so only the presence of the
// two keys is checked, not the size.
TEST(MusicOutline, SizesThatDifferInTheLastDigitMakeTwoEntries)
{
    const QString family = testing::musicFamily();
    OutlineCache& cache = threadOutlineCache();
    musicOutline(family, "B", 24);
    musicOutline(family, "B", 24.000000000000004);
    EXPECT_TRUE(cache.contains(outlineKey(family, "B", 24)));
    EXPECT_TRUE(cache.contains(outlineKey(family, "B", 24.000000000000004)));
}

TEST(MusicOutline, ThreadCacheHoldsAtMost2048Outlines)
{
    const QString family = testing::musicFamily();
    // A new thread is needed for a known starting point: the test thread's cache may have been
    // filled by other tests.
    std::thread worker([&] {
        OutlineCache& cache = threadOutlineCache();
        EXPECT_EQ(cache.size(), 0u);  // every thread starts with its own empty cache
        const QPainterPath first = musicOutline(family, "B", 1.0);
        // Sizes 2 to 2049 follow the first outline of size 1, which makes 2049 different keys for
        // 2048 places. The oldest, size 1, has to go.
        for (int i = 1; i <= 2048; ++i)
            musicOutline(family, "B", 1.0 + i);
        EXPECT_EQ(cache.size(), outlineCacheCapacity);
        EXPECT_FALSE(cache.contains(outlineKey(family, "B", 1.0)));
        EXPECT_TRUE(cache.contains(outlineKey(family, "B", 2049.0)));
        // The path kept in first must outlive the eviction of its cache entry.
        EXPECT_FALSE(first.isEmpty());
    });
    // The worker uses family by reference, so it has to end before this function returns;
    // destroying a thread that is still joinable would also end the program.
    worker.join();
}

// The top edge is compared as well as the width, so the outline must grow from its origin on the
// baseline. The tolerance of 1e-6 leaves no room for rounding to whole pixels at either size.
TEST(MusicOutline, ScalesTheReferenceOutlineLinearly)
{
    const QString family = testing::musicFamily();
    const QRectF small = musicOutline(family, "B", 30).boundingRect();
    const QRectF large = musicOutline(family, "B", 60).boundingRect();
    EXPECT_NEAR(large.width(), 2 * small.width(), 1e-6);
    EXPECT_NEAR(large.top(), 2 * small.top(), 1e-6);
}

TEST(MusicOutline, EmptyTextGivesAnEmptyPath)
{
    EXPECT_TRUE(musicOutline(testing::musicFamily(), QString(), 30).isEmpty());
}

// The other tests measure whatever family this call names, so a different name here would put
// their results in doubt too.
TEST(MusicFont, IsTheFamilyTesk)
{
    EXPECT_EQ(testing::musicFamily(), QString("Tesk"));
}

TEST(MusicFont, HoldsEveryCodePointOfTheGlyphTable)
{
    // The application object must exist before its directory is asked for and before fonts are
    // loaded.
    testing::guiApplication();
    // Loading the file directly asks this font alone, so no fallback font can answer for a missing
    // character.
    const QRawFont raw(QApplication::applicationDirPath() + "/assets/Tesk.ttf", 64);
    ASSERT_TRUE(raw.isValid());
    for (const GlyphRole& role : glyphRoles)
        for (char16_t c = role.first; c <= role.last; ++c) {
            // Both ends of a role's range are included. The raw font shows that the character is
            // mapped, and the outline below that its glyph has a shape at the size the role uses.
            EXPECT_TRUE(raw.supportsCharacter(QChar(c))) << std::string(role.label) << " U+" << std::hex << int(c);
            EXPECT_FALSE(musicOutline(testing::musicFamily(), QString(QChar(c)), role.size).isEmpty())
                << std::string(role.label);
        }
}

// Screens fill the outlines with the odd-even rule, PDF viewers fill the font's glyphs with the non-zero rule: the
// contours must be oriented so that both fill the same pixels (an inner contour running the outer one's way fills
// the treble clef's loops black in an exported document).
TEST(MusicFont, EveryGlyphFillsAlikeUnderBothFillRules)
{
    // The outline is taken by value because the fill rule is set on it. Antialiasing stays off, so
    // pixels are plain black or white and can be compared exactly.
    const auto filled = [](QPainterPath outline, Qt::FillRule rule) {
        outline.setFillRule(rule);
        QImage image(640, 420, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The baseline goes to y = 320, leaving 320 pixels above and 100 below. At size 256 the
        // font's line needs 256 above and about 77 below.
        painter.translate(30, 320);
        painter.fillPath(outline, Qt::black);
        return image;
    };
    for (const GlyphRole& role : glyphRoles)
        for (char16_t c = role.first; c <= role.last; ++c) {
            const QPainterPath outline = musicOutline(testing::musicFamily(), QString(QChar(c)), 256);
            // Where two contours overlap, the odd-even rule counts two crossings and leaves the
            // spot empty. The winding rule counts 1 + 1 = 2 and fills it, or 1 - 1 = 0 and leaves
            // it empty when the contours run opposite ways.
            const QImage oddEven = filled(outline, Qt::OddEvenFill);
            const QImage winding = filled(outline, Qt::WindingFill);
            int differing = 0;
            // This image format keeps one byte per pixel, so x indexes a scan line directly.
            for (int y = 0; y < oddEven.height(); ++y)
                for (int x = 0; x < oddEven.width(); ++x)
                    differing += oddEven.constScanLine(y)[x] != winding.constScanLine(y)[x];
            EXPECT_EQ(differing, 0) << std::string(role.label) << " U+" << std::hex << int(c);
        }
}

// At size 100 a line is 130 tall with its middle 65 below the top, which is 35 above the baseline.
// Changing these metrics would shift glyphs that are placed by the line's box instead of by their
// outline.
TEST(MusicFont, LineMetricsAreOneEmAboveAndThreeTenthsBelow)
{
    testing::guiApplication();
    const QRawFont raw(QApplication::applicationDirPath() + "/assets/Tesk.ttf", 100);
    EXPECT_NEAR(raw.ascent(), 100, 1);
    EXPECT_NEAR(raw.descent(), 30, 1);
    EXPECT_NEAR(raw.leading(), 0, 0.5);
}

TEST(MusicFont, FilledHeadIsAboutOneStaffSpaceTallAndSlightlyWider)
{
    const QRectF head = musicOutline(testing::musicFamily(), "B", headSize).boundingRect();
    // The allowed height runs from 5.16 to 6.56 units.
    EXPECT_NEAR(head.height(), staffSpace, 0.12 * staffSpace);
    EXPECT_GT(head.width(), head.height());
    EXPECT_LT(head.width(), 1.5 * head.height());
}

TEST(MusicFont, TabLabelsFitInsideOneLineGapWithTheirPaper)
{
    constexpr double tabLineSpacing = 9.070866584777832;
    for (const QString label : {"!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",\"#-", "[\"#]"}) {
        const QRectF box = musicOutline(testing::musicFamily(), label, tabLabelSize).boundingRect();
        EXPECT_LE(box.height() / tabLabelSize, 0.7) << label.toStdString();
        // With 1.3 added, a label must stay under the line gap of 9.07, so its own height must be
        // below 7.77. For labels of several characters the box spans them all, and the tallest
        // decides.
        EXPECT_LT(box.height() + 1.3, tabLineSpacing) << label.toStdString();
    }
}

TEST(MusicFont, ClefsSitOnTheirLines)
{
    // The treble clef curls round its origin on the G line and reaches about three spaces above the staff
    // top line; the bass clef's dots straddle its origin on the F line.
    const QRectF treble = musicOutline(testing::musicFamily(), ":", clefSize).boundingRect();
    // Outline y grows downwards from the origin, so a negative top lies above it: here more than
    // 23.43 units up.
    EXPECT_LT(treble.top(), -4 * staffSpace);
    EXPECT_GT(treble.bottom(), staffSpace);
    const QRectF bass = musicOutline(testing::musicFamily(), ";", clefSize).boundingRect();
    EXPECT_LT(bass.top(), 0);
    EXPECT_GT(bass.bottom(), staffSpace);
}

TEST(MusicFont, FlagsHangFromTheStemTip)
{
    const QRectF up = musicOutline(testing::musicFamily(), "H", flagSize).boundingRect();
    // The origin is the stem's tip: this flag starts there and hangs down more than 11.72 units,
    // while "L" mirrors it and rises from the tip.
    EXPECT_NEAR(up.top(), 0, 0.2);
    EXPECT_GT(up.bottom(), 2 * staffSpace);
    const QRectF down = musicOutline(testing::musicFamily(), "L", flagSize).boundingRect();
    EXPECT_NEAR(down.bottom(), 0, 0.2);
    EXPECT_LT(down.top(), -2 * staffSpace);
}

TEST(MusicFont, AccidentalsAreCentredOnTheirBaseline)
{
    for (const QString code : {"D", "F"}) {
        const QRectF box = musicOutline(testing::musicFamily(), code, keySignatureSize).boundingRect();
        // A box centred on y = 0 reaches equally far above and below the line or space the sign is
        // drawn on.
        EXPECT_NEAR(box.center().y(), 0, 0.2) << code.toStdString();
    }
}

}
}

namespace tesk::engraving {
namespace {

TEST(MusicFont, LineSignsFitTheRoomTheLayoutKeepsForThem)
{
    struct Case {
        const char* name;
        QString text;
        double size;
        double maxHeight;
    };
    // Where a name gives the room, the limit is set a little under it: 22 in the 24-unit band, 13
    // in the 15-unit clip, 11 in the 12-unit row.
    const Case cases[] = {
        {"triplet feel in the 24-unit band", "d", lineSignSize, 22},
        {"triplet feel off", "g", lineSignSize, 22},
        {"trill sign inside its 15-unit clip", "\\", lineSignSize, 13},
        {"wavy line under a trill", "Z", lineSignSize, 6},
        {"pick stroke in its 12-unit row", "<", pickStrokeSize, 11},
        {"wah sign as tall as the closed circle", "/", wahSize, 6},
    };
    for (const Case& c : cases) {
        const QRectF box = musicOutline(testing::musicFamily(), c.text, c.size).boundingRect();
        // A missing glyph would give an empty box of height 0, which the upper limit alone would
        // let pass.
        EXPECT_GT(box.height(), 0) << c.name;
        EXPECT_LE(box.height(), c.maxHeight) << c.name;
    }
}

}
}
