/*
 * Checks which chords get a diagram, which distinct ones are collected from a track, how the
 * diagrams are laid out in a grid, and where the dots land when one is painted. The tests share
 * one helper that builds a chord as JSON. The selection and layout tests compare returned data
 * with values worked out by hand, while the drawing test paints into an image and counts dark
 * pixels around expected points.
 */
#include "view/chord_diagram.h"

#include "view/gui_test_main.h"
#include "view/view_score_builder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using tesk::Json;
using namespace tesk::testing;

Json chord(const char* name, Json strings, Json extra = Json::object())
{
    Json c = {{"name", name}, {"strings", std::move(strings)}, {"newFormat", true}};
    // Keys in extra replace the defaults, so a test can switch newFormat off as well as add a key
    // such as "show".
    c.update(extra);
    return c;
}

TEST(ChordDiagram, OnlyNewFormatChordsWithAPlayedStringHaveDiagrams)
{
    struct Case {
        const char* name;
        Json chord;
        bool has;
    };
    // The last two cases require a plain false, not an exception, for JSON that is no object.
    const Case cases[] = {
        {"played strings", chord("A", {0, 2, 2, 2, 0, -1}), true},
        {"every string muted", chord("N", {-1, -1, -1}), false},
        {"no strings", chord("N", Json::array()), false},
        {"old format", {{"name", "A"}, {"strings", {0, 2}}, {"newFormat", false}}, false},
        {"not an object", Json("A"), false},
        {"null", Json(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tesk::engraving::hasChordDiagram(c.chord), c.has);
    }
}

TEST(ChordDiagram, DistinctChordsOfATrackInBeatOrder)
{
    TrackBuilder builder;
    builder.bar().beats(4, played(4, {tab(1, 0)}));
    auto& beats = builder.last().beats;
    beats[0].chord = chord("C", {0, 1, 0, 2, 3, -1});
    beats[1].chord = chord("C", {0, 1, 0, 2, 3, -1});                      // same again
    beats[2].chord = chord("C", {0, 1, 0, 2, 3, -1}, {{"show", false}});   // differs only in "show"
    beats[3].chord = chord("Old", {0}, {{"newFormat", false}});
    const auto chords = tesk::engraving::diagramChords(builder.build());
    // The repeated C and the old-format chord drop out. The C with "show" stays because the whole
    // chord is compared, and it comes second, in beat order.
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_FALSE(chords[1].at("show").get<bool>());
}

TEST(ChordDiagram, ListIsACentredGridUnderTheTitle)
{
    const double w = 16.0 + 5.669291338582677 * 5; // six strings
    const double pitch = w + 30.236220472440948;
    const double h = 13.039370078740156 + 4.535433070866142 + 28.346456692913385 + 12 + 8;
    // Three columns span two pitches plus one width, about 193.5, so 1 is left to spare.
    const double contentWidth = 3 * pitch + w - pitch + 1; // room for exactly three columns
    std::vector<Json> chords(4, chord("E", {0, 0, 1, 2, 2, 0}));
    const auto list = tesk::engraving::layoutDiagramList(chords, 6, 40.0, contentWidth, 200.0, 0);
    ASSERT_EQ(list.cells.size(), 4u);
    EXPECT_DOUBLE_EQ(list.height, 2 * h + 8);
    // Centre of the first column: 40 + (194.51 - 149.17) / 2 is about 62.67, which puts the first
    // cell's left edge at 40.5.
    const double x0 = 40.0 + (contentWidth - 2 * pitch) / 2;
    EXPECT_DOUBLE_EQ(list.cells[0].x, x0 - w / 2);
    EXPECT_DOUBLE_EQ(list.cells[2].x, x0 + 2 * pitch - w / 2);
    EXPECT_DOUBLE_EQ(list.cells[0].y, 208.0);
    EXPECT_DOUBLE_EQ(list.cells[0].width, w);
    EXPECT_DOUBLE_EQ(list.cells[0].height, h);
    // The last grid row holds one diagram, centred on its own.
    EXPECT_DOUBLE_EQ(list.cells[3].x, 40.0 + contentWidth / 2 - w / 2);
    EXPECT_DOUBLE_EQ(list.cells[3].y, 208.0 + h);

    EXPECT_TRUE(tesk::engraving::layoutDiagramList({}, 6, 0, 500, 0, 0).cells.empty());
    const auto narrow = tesk::engraving::layoutDiagramList(chords, 2, 0, 1, 0, 0);
    EXPECT_DOUBLE_EQ(narrow.cells[0].width, 16.0 + 5.669291338582677); // fewer than three strings count as two
    EXPECT_DOUBLE_EQ(narrow.height, 4 * h + 8);                         // one column at least
}

// Dark pixels in a small area around a point of a 10x drawing.
int inkAround(const QImage& image, double x, double y)
{
    int ink = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            // Scales by 10 to match the painter, so the square of 17 by 17 pixels reaches 0.8
            // drawing units each way.
            const QPoint p(static_cast<int>(x * 10) + dx, static_cast<int>(y * 10) + dy);
            if (image.rect().contains(p) && qGray(image.pixel(p)) < 128)
                ++ink;
        }
    return ink;
}

TEST(ChordDiagram, DrawsDotsOnFrettedStringsOnly)
{
    tesk::testing::guiApplication();
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter's scope ends before any pixel is read, so the drawing is finished by then.
        QPainter painter(&image);
        painter.scale(10, 10);
        tesk::engraving::drawChordDiagram(painter, chord("", {0, 1, 0, 2, 3, -1}), 50, 10, Qt::black);
    }
    const double d = 5.669291338582677;
    const double top = 10 + 11.338582677165354 + 4.535433070866142 + 1.6; // the name line is 13.04 tall
    // The grid is centred on x = 50 and string 1 is its rightmost line, so string 2 lies at left +
    // 4 * d.
    const double left = 50 - 2.5 * d;
    // Dots sit midway between fret lines: fret 1 gives about 30.41, fret 3 about 41.75.
    const auto dotY = [&](int fret) { return 10 + 13.039370078740156 + 4.535433070866142 + (fret - 0.5) * d; };
    (void)top;
    EXPECT_GT(inkAround(image, left + 4 * d, dotY(1)), 40);  // string 2, fret 1
    EXPECT_GT(inkAround(image, left + 1 * d, dotY(3)), 40);  // string 5, fret 3
    // The offset keeps the sampled square off the string's own line and off the fret lines.
    EXPECT_LT(inkAround(image, left + 5 * d + 1.5, dotY(1) + 0.9), 40); // string 1 is open: no dot on the grid
}

}
