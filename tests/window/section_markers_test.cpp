/*
 * Checks how section markers are read from a score's JSON and where they are drawn above the bars.
 * The first test builds a document and compares the bar, title and colour of each marker found.
 * The next two pass plain pixel numbers to the size and position functions, and the last scales
 * fonts, for which it starts the application.
 */
#include <gtest/gtest.h>

#include <QFont>

#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "window/navigation/section_markers.h"

namespace {

using tesk::Json;
using namespace tesk::testing;
namespace overview = tesk::overview;

// A null argument removes the key instead of storing a JSON null, so the reader meets a marker
// with that field absent.
Json marker(const Json& title, const Json& color)
{
    Json result = kind("Marker");
    if (title.is_null())
        result.erase("title");
    else
        result["title"] = title;
    if (color.is_null())
        result.erase("color");
    else
        result["color"] = color;
    return result;
}

TEST(SectionMarkers, EveryBarWithAMarkerGivesOneInBarOrder)
{
    ScoreBuilder builder;
    for (int bar = 0; bar < 6; ++bar)
        builder.bar();
    // Bar 0 gets no marker and must be skipped. Header 5 has one, but only 5 bars are asked for,
    // so bars 0 to 4 count and it is left out.
    Json& headers = builder.song()["measureHeaders"];
    headers[1]["marker"] = marker("Intro <i>", {{"r", 10}, {"g", 200}, {"b", 30}});
    headers[2]["marker"] = marker(nullptr, nullptr);
    headers[3]["marker"] = marker("Odd colour", {{"r", 256}, {"g", 0}, {"b", 0}});
    headers[4]["marker"] = marker("Partial colour", {{"g", 0}});
    headers[5]["marker"] = marker("Past the bars", {{"r", 1}, {"g", 2}, {"b", 3}});
    const Json document = builder.document();

    const std::vector<overview::SectionMarker> markers = overview::sectionMarkers(document, 5);
    // A missing colour part is filled from the default (55, 125, 195), so {"g": 0} alone gives
    // (55, 0, 195). A part of 256 is out of range and makes the whole colour invalid.
    const struct {
        int bar;
        QString title;
        QColor color;
    } expected[] = {
        {1, QStringLiteral("Intro <i>"), QColor(10, 200, 30)},
        {2, QString(), QColor(55, 125, 195)},
        {3, QStringLiteral("Odd colour"), QColor()},
        {4, QStringLiteral("Partial colour"), QColor(55, 0, 195)},
    };
    // Stops the test on a different count, because the loop indexes `expected` by the markers'
    // positions.
    ASSERT_EQ(markers.size(), std::size(expected));
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].bar, expected[i].bar) << i;
        EXPECT_EQ(markers[i].title, expected[i].title) << i;
        EXPECT_EQ(markers[i].color.isValid(), expected[i].color.isValid()) << i;
        if (expected[i].color.isValid()) {
            EXPECT_EQ(markers[i].color, expected[i].color) << i;
        }
    }
    // A document without a song, or with a number where the headers belong, gives no markers and
    // must not throw.
    EXPECT_TRUE(overview::sectionMarkers(Json::object(), 5).empty());
    EXPECT_TRUE(overview::sectionMarkers(Json{{"song", {{"measureHeaders", 3}}}}, 5).empty());
}

TEST(SectionMarkers, StripAndLabelHeightsScaleWithTheCellSize)
{
    const struct {
        int cellSize;
        bool hasMarkers;
        int fontHeight;
        int strip;
        // The expected strips are 0.8 of the cell, rounded: 24 gives 19.2, so 19; 36 gives 28.8,
        // so 29. The labels fit the larger of two thirds of the cell and the font height plus 4:
        // cell 18 with font 10 gives 14, not 12.
        int label;
    } cases[] = {
        {24, true, 10, 19, 16}, {24, false, 10, 0, 16}, {18, true, 10, 14, 14},
        {30, true, 10, 24, 20}, {36, true, 10, 29, 24}, {24, true, 15, 19, 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overview::markerStripHeight(c.cellSize, c.hasMarkers), c.strip) << c.cellSize;
        EXPECT_EQ(overview::labelHeight(c.cellSize, c.fontHeight), c.label) << c.cellSize;
    }
}

TEST(SectionMarkers, FlagAndTitleSitAtTheMarkersBar)
{
    const QPolygonF flag = overview::markerFlag(48, 19);
    ASSERT_EQ(flag.size(), 3);
    EXPECT_EQ(flag[0], QPointF(48, 5.0));
    EXPECT_EQ(flag[1], QPointF(59, 11.0));
    EXPECT_EQ(flag[2], QPointF(48, 17.0));

    // QRect's corners are inclusive, so x 63 to 116 is 54 px wide. In the narrow case an 18 px
    // extent ends at 66; less the same 4 px margin the right edge is 62, one before the left,
    // hence width 0.
    EXPECT_EQ(overview::markerTitleRect(48, 120, 19), QRect(QPoint(63, 2), QPoint(116, 18)));
    EXPECT_EQ(overview::markerTitleRect(48, 60, 19).width(), 0) << "a narrow extent still gets its 18 px";

    EXPECT_TRUE(overview::markerVisible(0, 24, 400));
    EXPECT_TRUE(overview::markerVisible(-48, 1, 400)) << "scrolled partly out to the left";
    EXPECT_FALSE(overview::markerVisible(-48, 0, 400)) << "its extent ends before the viewport";
    EXPECT_FALSE(overview::markerVisible(401, 800, 400));
}

TEST(SectionMarkers, HeaderFontsScaleByPointOrPixelSize)
{
    tesk::testing::windowApplication();
    QFont points;
    points.setPointSizeF(10.0);
    EXPECT_DOUBLE_EQ(overview::scaledFont(points, 0.9).pointSizeF(), 9.0);
    // A font set in pixels reports a point size of -1, so it has to be scaled by pixels: 13 × 0.92
    // = 11.96 gives 12. The result stays at least 1, as Qt accepts no pixel size of 0.
    QFont pixels;
    pixels.setPixelSize(13);
    EXPECT_EQ(overview::scaledFont(pixels, 0.92).pixelSize(), 12);
    pixels.setPixelSize(1);
    EXPECT_EQ(overview::scaledFont(pixels, 0.5).pixelSize(), 1);
}

}
