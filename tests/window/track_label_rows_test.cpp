/*
 * Checks the functions that label score rows in a gutter: which staves a label spans, which row a
 * gutter position hits, which colour a track gets, how large the text is and how track settings
 * are read. The tests build small TrackFacts, RowGeometry and PageFacts values, pass them to
 * labels() and hand its result on to trackAt(). They need no window, and share just the track()
 * helper and one constant row.
 */
#include <gtest/gtest.h>

#include "window/tracks/track_label_rows.h"

namespace {

using namespace tesk::trackLabels;

// The name is fixed because no test here reads it; the default of six strings gives a tablature
// staff of five line gaps.
TrackFacts track(bool notation, bool tablature, int strings = 6)
{
    TrackFacts facts;
    facts.name = QStringLiteral("Rivare");
    facts.stringCount = strings;
    facts.notation = notation;
    facts.tablature = tablature;
    return facts;
}

// One row from 0 to 200 with the notation staff at 40 and the tablature at 100, at scale 1 and no offset.
const RowGeometry row{0, 0.0, 200.0, 40.0, 100.0};

TEST(TrackLabelRows, TheNameStandsBesideTheStavesTheRowShows)
{
    // Six strings have five gaps between them, so the staff that starts at 100 ends five gaps
    // lower.
    const double tabBottom = 100.0 + 5 * tabLineGap;
    const double notationBottom = 40.0 + notationStaffHeight;
    const struct {
        const char* name;
        TrackFacts track;
        bool hideNotation;
        bool hideTab;
        double top;
        double bottom;
        bool brace;
    } cases[] = {
        {"both staves: from notation to tablature, braced", track(true, true), false, false, 40.0, tabBottom, true},
        {"notation only", track(true, false), false, false, 40.0, notationBottom, false},
        {"tablature only", track(false, true), false, false, 100.0, tabBottom, false},
        {"page hides notation", track(true, true), true, false, 100.0, tabBottom, false},
        {"page hides tablature", track(true, true), false, true, 40.0, notationBottom, false},
        {"track hides both: beside the notation", track(false, false), false, false, 40.0, notationBottom, false},
        {"track hides both, page hides notation: beside the tablature", track(false, false), true, false, 100.0,
         tabBottom, false},
    };
    for (const auto& c : cases) {
        PageFacts page;
        // Taller than the row's bottom at 200, so the row stays in view and yields one label in
        // each case.
        page.gutterHeight = 500;
        page.hideNotation = c.hideNotation;
        page.hideTab = c.hideTab;
        const auto got = labels({row}, {c.track}, page);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(got[0].spanTop, c.top) << c.name;
        EXPECT_DOUBLE_EQ(got[0].spanBottom, c.bottom) << c.name;
        EXPECT_EQ(got[0].brace, c.brace) << c.name;
    }
}

TEST(TrackLabelRows, RowsMapToGutterPixelsAndRowsOutOfViewAreSkipped)
{
    PageFacts page;
    page.scale = 2.0;
    // A score position y lands on gutter pixel y * scale + offset: row 1 runs from 40 * 2 - 100 =
    // -20 to 120 * 2 - 100 = 140, and is kept although its top is cut off.
    page.offset = -100.0;
    page.gutterHeight = 300;
    page.currentTrack = 1;
    const std::vector<RowGeometry> rows{
        {0, 0.0, 40.0, 5.0, 20.0},       // ends at -20: above the gutter
        {1, 40.0, 120.0, 50.0, 80.0},    // -20 .. 140
        {2, 120.0, 200.0, 130.0, 160.0}, // 140 .. 300
        {3, 200.0, 260.0, 210.0, 230.0}, // starts at 300: below
        {7, 0.0, 500.0, 0.0, 0.0},       // a track the score does not have
    };
    // Four tracks make 0 to 3 the valid indexes, so the row for track 7 is dropped even though it
    // would cover the whole gutter.
    const std::vector<TrackFacts> tracks(4, track(true, true));
    const auto got = labels(rows, tracks, page);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].track, 1);
    EXPECT_DOUBLE_EQ(got[0].rowTop, -20.0);
    EXPECT_DOUBLE_EQ(got[0].rowBottom, 140.0);
    // The notation staff at 50 gives 50 * 2 - 100 = 0.
    EXPECT_DOUBLE_EQ(got[0].spanTop, 0.0);
    EXPECT_TRUE(got[0].current);
    EXPECT_FALSE(got[1].current);
    EXPECT_EQ(trackAt(got, 0.0), 1);
    // Rows 1 and 2 meet at 140 and the lower one gets it: a row includes its top and excludes its
    // bottom, so 300, where row 2 ends, hits nothing.
    EXPECT_EQ(trackAt(got, 140.0), 2);
    EXPECT_EQ(trackAt(got, 300.0), -1);
    EXPECT_EQ(trackAt({}, 10.0), -1);
}

TEST(TrackLabelRows, TheHighlightTakesTheTrackColourOrItsHue)
{
    // Without a colour object the hue starts at 210 and moves 67 per track index, wrapping at 360:
    // index 2 gives 344, index 5 gives 545 - 360 = 185. Stored parts are limited to 0..255, and a
    // missing one counts as 190.
    const struct {
        const char* name;
        tesk::Json track;
        int index;
        QColor expected;
    } cases[] = {
        {"stored colour", {{"color", {{"r", 10}, {"g", 20}, {"b", 30}}}}, 0, QColor(10, 20, 30)},
        {"parts clamped, missing parts defaulted", {{"color", {{"r", 300}, {"g", -5}}}}, 0, QColor(255, 0, 190)},
        {"no colour: the track's hue", tesk::Json::object(), 2, QColor::fromHsv((2 * 67 + 210) % 360, 160, 190)},
        {"a colour that is no object: the hue", {{"color", "red"}}, 5, QColor::fromHsv((5 * 67 + 210) % 360, 160, 190)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trackColour(c.track, c.index), c.expected) << c.name;
}

TEST(TrackLabelRows, TheGutterWidthFollowsTheLabelFont)
{
    EXPECT_EQ(labelPixelSize(11, 1.0), 11);
    EXPECT_EQ(labelPixelSize(11, 0.5), 8);   // 5.5 -> 6, below 9
    EXPECT_EQ(labelPixelSize(11, 0.8), 9);   // 8.8 -> 9
    EXPECT_EQ(labelPixelSize(11, 1.5), 17);  // 16.5 rounds away from zero
    // In these samples the width is the pixel size plus 26, as in 8 + 26 = 34.
    EXPECT_EQ(gutterWidth(8), 34);
    EXPECT_EQ(gutterWidth(9), 35);
    EXPECT_EQ(gutterWidth(15), 41);
}

TEST(TrackLabelRows, TrackSettingsAreReadWithDefaults)
{
    const TrackFacts plain = trackFacts(tesk::Json::object(), 0, QStringLiteral("A"), 4);
    EXPECT_TRUE(plain.notation);
    EXPECT_TRUE(plain.tablature);
    EXPECT_EQ(plain.stringCount, 4);
    // The text "yes" is not a boolean, so tablature keeps its default of true, while a real false
    // is honoured.
    const TrackFacts tabOnly =
        trackFacts({{"settings", {{"notation", false}, {"tablature", "yes"}}}}, 0, QStringLiteral("B"), 6);
    EXPECT_FALSE(tabOnly.notation);
    EXPECT_TRUE(tabOnly.tablature);
}

}
