// Bar-line strokes, repeat dots, jump texts, repeat counts and key signatures.
#include "gui_test_main.h"

#include "view/bar_signs.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tesk::engraving {
namespace {

TEST(BarSigns, JumpNamesAreAbbreviated)
{
    // The short names are also the beginnings of longer ones, so the longest match has to win:
    // shortening "Da Segno" first in "Da Segno Segno" would give "D.S. Segno", not "D.S.S.". Names
    // with nothing to shorten, and the empty one, come back as they are.
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"Da Coda", "To Coda"},
        {"Da Double Coda", "To Double Coda"},
        {"Da Capo", "D.C."},
        {"Da Capo al Fine", "D.C. al Fine"},
        {"Da Capo al Coda", "D.C. al Coda"},
        {"Da Segno al Coda", "D.S. al Coda"},
        {"Da Segno Segno al Double Coda", "D.S.S. al Double Coda"},
        {"Da Segno Segno", "D.S.S."},
        {"Fine", "Fine"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(abbreviateDirection(c.name), QString(c.shown)) << c.name;
}

struct Slot {
    QChar glyph;
    // Steps of 0.5 go from a line to the next space; a negative height lies above the top line.
    double height;  // staff spaces below the top line
};

// Each glyph of a key change, rebuilt by adding them one by one to a reference path.
QPainterPath expectedPath(const QString& family, const std::vector<Slot>& placed)
{
    QPainterPath path;
    // Comparing two paths takes in their fill rule, and a new path starts with odd-even, so
    // without this even equal outlines would differ.
    path.setFillRule(Qt::WindingFill);
    // The index alone sets the distance to the right: the third glyph starts two slot widths from
    // the origin, whatever the widths of the glyphs before it.
    for (std::size_t i = 0; i < placed.size(); ++i)
        path.addPath(musicOutline(family, QString(placed[i].glyph), keySignatureSize)
                         .translated(static_cast<double>(i) * keySlotWidth, placed[i].height * staffSpaceUnits));
    return path;
}

TEST(BarSigns, KeySignaturesCancelThenAddInSlots)
{
    const QString family = testing::musicFamily();
    struct Case {
        const char* name;
        int from;
        int to;
        bool bass;
        std::vector<Slot> placed;
    };
    // From 4 sharps to 2, the third and fourth are cancelled first, at their own heights -0.5 and
    // 1.0, then both remaining sharps are drawn again in the next two slots. A change from sharps
    // to flats shows the new flats alone. Bass heights are the treble ones plus 1, except for the
    // seventh flat: following the first, third and fifth (3.0, 3.5, 4.0) it would fall to 4.5,
    // below the staff, so it stands an octave, 3.5 spaces, higher at 1.0.
    const Case cases[] = {
        {"4 sharps to 2", 4, 2, false, {{'F', -0.5}, {'F', 1.0}, {'D', 0.0}, {'D', 1.5}}},
        {"3 sharps to 2 flats", 3, -2, false, {{'E', 2.0}, {'E', 0.5}}},
        {"2 flats to none", -2, 0, false, {{'F', 2.0}, {'F', 0.5}}},
        {"none to 1 sharp", 0, 1, false, {{'D', 0.0}}},
        {"1 flat to 3 flats", -1, -3, false, {{'E', 2.0}, {'E', 0.5}, {'E', 2.5}}},
        {"bass clef 7 flats: the seventh moves up", 0, -7, true,
         {{'E', 3.0}, {'E', 1.5}, {'E', 3.5}, {'E', 2.0}, {'E', 4.0}, {'E', 2.5}, {'E', 1.0}}},
        {"bass clef 7 sharps", 0, 7, true,
         {{'D', 1.0}, {'D', 2.5}, {'D', 0.5}, {'D', 2.0}, {'D', 3.5}, {'D', 1.5}, {'D', 3.0}}},
        {"keys beyond 7 are clamped", 0, 9, false,
         {{'D', 0.0}, {'D', 1.5}, {'D', -0.5}, {'D', 1.0}, {'D', 2.5}, {'D', 0.5}, {'D', 2.0}}},
        {"no change", 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        const QPainterPath path = keySignaturePath(family, c.from, c.to, c.bass);
        const QPainterPath expected = expectedPath(family, c.placed);
        // A differing element count points to a missing or extra glyph, differing bounds to a
        // misplaced one; the last comparison by itself tells neither.
        EXPECT_EQ(path.elementCount(), expected.elementCount()) << c.name;
        EXPECT_EQ(path.boundingRect(), expected.boundingRect()) << c.name;
        EXPECT_EQ(path, expected) << c.name;
    }
}

TEST(BarSigns, AddingAnAccidentalAdvancesTheCallersSlot)
{
    const QString family = testing::musicFamily();
    bool bass = false;
    int slot = 0;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The context works on the caller's own slot and path, which is why both locals can be checked
    // after the calls.
    KeySignatureContext context{bass, family, slot, path};
    for (int position = 0; position < 3; ++position)
        addKeySignatureAccidental(context, 'D', true, position);
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(path, expectedPath(family, {{'D', 0.0}, {'D', 1.5}, {'D', -0.5}}));
}

std::vector<Measure> bars(int count)
{
    std::vector<Measure> measures(static_cast<std::size_t>(count));
    // Bars are 3840 ticks long and the first starts at 960, so a bar's start never equals its time
    // in a playback that counts from 0: bar 1 starts at 4800 but is first played at 3840.
    for (int i = 0; i < count; ++i)
        measures[static_cast<std::size_t>(i)].start = 960 + 3840 * i;
    return measures;
}

TEST(BarSigns, RepeatStartSkipsNestedRepeats)
{
    std::vector<Measure> m = bars(8);
    m[1].isRepeatOpen = true;
    m[3].isRepeatOpen = true;
    m[4].repeatClose = 1;
    m[6].repeatClose = 2;
    m[7].isRepeatOpen = true;
    m[7].repeatClose = 1;
    EXPECT_EQ(repeatStartBar(m, 4), 3);
    EXPECT_EQ(repeatStartBar(m, 6), 1);  // the inner repeat 3..4 is skipped
    EXPECT_EQ(repeatStartBar(m, 7), 7);  // a bar that opens and closes is its own start
    // With no opening bar to be found, the repeat goes back to the first bar.
    EXPECT_EQ(repeatStartBar(bars(3), 2), 0);
}

TEST(BarSigns, RepeatCountShowsPassesLeftWhilePlayingInsideTheRepeat)
{
    std::vector<Measure> m = bars(4);
    m[1].isRepeatOpen = true;
    m[2].repeatClose = 2;  // bars 1-2 play three times
    std::vector<PlaybackSegment> plan;
    std::int64_t played = 0;
    // Played time runs on while the bars jump back: bar 1 comes at 3840, 11520 and 19200, once in
    // each pass.
    for (int bar : {0, 1, 2, 1, 2, 1, 2, 3}) {
        plan.push_back({played, m[static_cast<std::size_t>(bar)].start, 3840, bar});
        played += 3840;
    }
    struct Case {
        const char* name;
        // Negative means stopped; 0 already counts as playing, as the case without a plan below
        // shows.
        std::int64_t playbackTick;
        std::int64_t position;
        int cursorBar;
        const char* text;
    };
    // The pass being played counts as remaining, hence 3 in the first. Position 3 * 3840 + 10 =
    // 11530 falls in the second playing of bar 1, though the cursor is on bar 2: the cursor need
    // only be inside the repeat, while the position decides the pass.
    const Case cases[] = {
        {"stopped", -1, 0, 2, "3x"},
        {"first pass", 3840, 3840 + 10, 1, "3x (3x remaining)"},
        {"second pass", 3840, 3 * 3840 + 10, 2, "3x (2x remaining)"},
        {"third pass", 3840, 5 * 3840 + 10, 1, "3x (final time)"},
        {"cursor outside the repeat", 3840, 3840 + 10, 3, "3x"},
        {"cursor before the repeat", 3840, 10, 0, "3x"},
    };
    for (const Case& c : cases) {
        const RepeatCountState state{c.playbackTick, c.position, c.cursorBar, &plan};
        EXPECT_EQ(repeatCountText(m, 2, state), QString(c.text)) << c.name;
    }
    // Without a plan no later passes can be counted, so the text falls back to the final time.
    const RepeatCountState noPlan{0, 0, 2, nullptr};
    EXPECT_EQ(repeatCountText(m, 2, noPlan), QString("3x (final time)"));
}

TEST(BarSigns, StrokeRequestedFourUnitsLeftLandsOneStrokeUnitLeft)
{
    BarLineContext context;
    context.nominalX = 100;
    context.correctedX = 100.4;
    context.unit = 3.0;
    EXPECT_DOUBLE_EQ(barStrokeX(context, 100), 100.4);
    // The 4 units left of the nominal position become one stroke unit of 3.0, taken from the
    // corrected position: 100.4 - 3.0 = 97.4.
    EXPECT_DOUBLE_EQ(barStrokeX(context, 96), 97.4);
}

TEST(BarSigns, StrokesCoverTheStavesShownAndDotsAreFilled)
{
    testing::guiApplication();
    QImage image(60, 120, QImage::Format_RGB32);
    // A new image holds undefined pixels, so the checks for 255 depend on this fill.
    image.fill(Qt::white);
    BarLineContext context;
    // 20.5 is the middle of pixel column 20, so a stroke 1 wide covers that column fully.
    context.nominalX = context.correctedX = 20.5;
    context.staffTop = 10;
    context.tabTop = 50;
    context.tabBottom = 100;
    {
        QPainter p(&image);
        drawBarStroke(p, context, 20.5, 1.0);
        drawRepeatDots(p, 40, 60, 10, Qt::black);
    }
    EXPECT_LT(qGray(image.pixel(20, 20)), 64);   // notation staff
    EXPECT_EQ(qGray(image.pixel(20, 45)), 255);  // gap between the staves
    EXPECT_LT(qGray(image.pixel(20, 90)), 64);   // tablature
    // The dots lie 10 apart around y = 60, so at 55 and 65, with bare paper between them. The
    // limit of 64 leaves room for softened edges.
    EXPECT_LT(qGray(image.pixel(40, 55)), 64);
    EXPECT_LT(qGray(image.pixel(40, 65)), 64);
    EXPECT_EQ(qGray(image.pixel(40, 60)), 255);
}

}
}
