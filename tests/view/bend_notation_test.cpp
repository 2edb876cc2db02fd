// Bend curves, tremolo-bar polylines, their arrow heads and amount texts: the figure a bend or tremolo bar makes in
// the score checked as plain data, and what is drawn checked on a recording paint device.
#include "gui_test_main.h"
#include "recording_paint_device.h"
#include "view_score_builder.h"

#include "view/bend_figure.h"
#include "view/bend_notation.h"
#include "view/paint_bends.h"
#include "view/score_page.h"
#include "view/score_text.h"
#include "view/stems.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::testing {
namespace {

// Checks bend and tremolo-bar notation in three layers. Amount texts, level segments and figures
// are compared as plain values; curves, arrow heads and lines are then painted on a recording
// device and sorted by kind; finally whole beats go through the beat painter in a hand-built
// scene. The drawing tests share one sequence: paint inside an inner block, let the painter end
// there, then read the device's records in drawing order. Points are written as position and value
// pairs, where 12 positions span the figure's width and a value counts quarter tones.
std::vector<BendPoint> points(std::initializer_list<std::pair<int, int>> positionValues)
{
    std::vector<BendPoint> result;
    for (const auto& [position, value] : positionValues)
        result.push_back({position, value, false});
    return result;
}

// The expected negative amounts carry the Unicode minus sign U+2212, so a text built with an ASCII
// hyphen fails the comparison.
const QString minus = QString(QChar(0x2212));

// Four quarter tones make a whole tone, so 7 splits into 1 and a remainder of 3 and reads "1 3/4".
// The full-word flag matters only at exactly four in either direction: 4 gives "full" or "1",
// while 8 stays "2". With the word, -4 reads "full" without a sign; without it the minus returns.
TEST(BendAmountText, WritesQuarterTonesAsFractionsOfAWholeTone)
{
    struct Case {
        int quarterTones;
        bool fullWord;
        QString text;
    };
    const Case cases[] = {
        {0, true, "0"},          {0, false, "0"},           {1, true, "1/4"},          {2, true, "1/2"},
        {3, true, "3/4"},        {4, true, "full"},         {4, false, "1"},           {-4, true, "full"},
        {-4, false, minus + "1"}, {5, true, "1 1/4"},       {6, false, "1 1/2"},       {7, false, "1 3/4"},
        {8, true, "2"},          {12, true, "3"},           {-2, true, minus + "1/2"}, {-7, true, minus + "1 3/4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bendNotation::amountText(c.quarterTones, c.fullWord), c.text)
            << c.quarterTones << (c.fullWord ? " full word" : "");
}

// The accepted difference must lie between 1e-10, which counts as level, and 0.01, which does not.
// The case at zero matters because a purely relative comparison finds no two different values
// equal when one of them is 0. The answer decides how a segment is drawn, since a level one is a
// hold.
TEST(BendLevelSegment, ToleratesOnlyRoundingDifferences)
{
    struct Case {
        const char* name;
        double ya;
        double yb;
        bool level;
    };
    const Case cases[] = {
        {"equal", 76, 76, true},
        {"rounding noise", 76, 76 + 1e-12, true},
        {"noise near zero", 0, 1e-10, true},
        {"a hundredth apart", 76, 76.01, false},
        {"a quarter tone apart", 100, 94, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bendNotation::levelSegment({0, c.ya}, {10, c.yb}), c.level) << c.name;
}

// An expected amount: its text, the x it is centred on, and whether it stands above or below its
// point. The baseline is left out here because a separate test fixes the two vertical offsets.
struct Label {
    std::string text;
    double x;
    bool above;
};

// Figures over x 10 to 130 from base y 100: six units per quarter tone for bends, three for tremolo bars.
TEST(BendFigure, PlacesPointsAndAmountsAsAGuitaristReadsThem)
{
    struct Case {
        const char* name;
        std::vector<BendPoint> points;
        bool tremolo;
        std::vector<QPointF> polygon;
        std::vector<Label> labels;
        double top;
    };
    // Position 6 of 12 over a width of 120 lands at 10 + 60 = 70, and a bend value of 2 lands at
    // 100 - 2 * 6 = 88. A bend whose first value is not zero gains an extra corner at the base, so
    // its polygon starts with a vertical leg; a tremolo bar starting raised does not. Points
    // passed on the way up or down are dropped from the polygon, but both ends of a hold stay.
    const Case cases[] = {
        {"bend a half tone", points({{0, 0}, {6, 2}}), false, {{10, 100}, {70, 88}}, {{"1/2", 70, true}}, 88},
        {"quarter-tone bend", points({{0, 0}, {12, 1}}), false, {{10, 100}, {130, 94}}, {{"1/4", 130, true}}, 94},
        {"bend and release",
         points({{0, 0}, {4, 4}, {8, 4}, {12, 0}}),
         false,
         {{10, 100}, {50, 76}, {90, 76}, {130, 100}},
         {{"full", 50, true}},
         76},
        {"pre-bend starts from the played pitch",
         points({{0, 4}, {12, 4}}),
         false,
         {{10, 100}, {10, 76}, {130, 76}},
         {{"full", 10, true}},
         76},
        {"pre-bend and release to a half tone",
         points({{0, 4}, {6, 4}, {12, 2}}),
         false,
         {{10, 100}, {10, 76}, {70, 76}, {130, 88}},
         {{"full", 10, true}, {"1/2", 130, false}},
         76},
        {"a rise through a point is one rise: amounts at the turning points only",
         points({{0, 0}, {3, 2}, {6, 6}, {9, 3}}),
         false,
         {{10, 100}, {70, 64}, {100, 82}},
         {{"1 1/2", 70, true}, {"3/4", 100, false}},
         64},
        {"a bend to full through a half tone is one bend",
         points({{0, 0}, {1, 2}, {3, 4}}),
         false,
         {{10, 100}, {40, 76}},
         {{"full", 40, true}},
         76},
        {"a pre-bend released through a half tone to the played pitch",
         points({{0, 4}, {1, 2}, {3, 0}}),
         false,
         {{10, 100}, {10, 76}, {40, 100}},
         {{"full", 10, true}},
         76},
        {"a hold between two rises keeps both amounts",
         points({{0, 0}, {3, 2}, {6, 2}, {9, 4}}),
         false,
         {{10, 100}, {40, 88}, {70, 88}, {100, 76}},
         {{"1/2", 40, true}, {"full", 100, true}},
         76},
        {"bend below the played pitch",
         points({{0, 0}, {12, -2}}),
         false,
         {{10, 100}, {130, 112}},
         {{(minus + "1/2").toStdString(), 130, false}},
         100},
        {"tremolo dip and return",
         points({{0, 0}, {6, -4}, {12, 0}}),
         true,
         {{10, 100}, {70, 112}, {130, 100}},
         {{(minus + "1").toStdString(), 70, false}},
         100},
        {"tremolo dip held",
         points({{0, 0}, {6, -4}, {12, -4}}),
         true,
         {{10, 100}, {70, 112}, {130, 112}},
         {{(minus + "1").toStdString(), 70, false}},
         100},
        {"tremolo starting raised is labelled at its first point",
         points({{0, 2}, {12, 0}}),
         true,
         {{10, 94}, {130, 100}},
         {{"1/2", 10, true}},
         94},
        {"tremolo up then down writes whole tones without the word",
         points({{0, 0}, {4, 4}, {8, -4}}),
         true,
         {{10, 100}, {50, 88}, {90, 112}},
         {{"1", 50, true}, {(minus + "1").toStdString(), 90, false}},
         88},
        {"no points", {}, false, {}, {}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments after the tremolo flag are the base y, the left x and the width, so the
        // figure ends at x 130.
        const bendNotation::BendFigure figure = bendNotation::bendFigure(c.points, c.tremolo, 100, 10, 120);
        // The sizes are asserted, not just expected, because the loops index the figure by the
        // expected count and would read past its end if it were shorter.
        ASSERT_EQ(figure.polygon.size(), static_cast<qsizetype>(c.polygon.size()));
        for (std::size_t i = 0; i < c.polygon.size(); ++i) {
            EXPECT_NEAR(figure.polygon[static_cast<qsizetype>(i)].x(), c.polygon[i].x(), 1e-9) << "point " << i;
            EXPECT_NEAR(figure.polygon[static_cast<qsizetype>(i)].y(), c.polygon[i].y(), 1e-9) << "point " << i;
        }
        ASSERT_EQ(figure.labels.size(), c.labels.size());
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            const bendNotation::AmountLabel& got = figure.labels[i];
            EXPECT_EQ(got.text.toStdString(), c.labels[i].text);
            EXPECT_NEAR(got.x, c.labels[i].x, 1e-9);
            EXPECT_EQ(got.above, c.labels[i].above) << got.text.toStdString();
        }
        // The top is the smallest y reached, base included: a figure that only dips reports 100,
        // and so does one without points.
        EXPECT_NEAR(figure.top, c.top, 1e-9);
    }
}

// With six units per quarter tone the rise to 4 peaks at y 76 and its amount gets baseline 71. The
// fall to 2 ends at y 88 and its amount gets baseline 100, because an amount under its point needs
// room for the height of the text.
TEST(BendFigure, AmountsStandFiveAboveARisingPointAndTwelveBelowAnyOther)
{
    const bendNotation::BendFigure figure =
        bendNotation::bendFigure(points({{0, 0}, {4, 4}, {8, 2}}), false, 100, 10, 120);
    ASSERT_EQ(figure.labels.size(), 2u);
    EXPECT_NEAR(figure.labels[0].baseline, 76 - 5, 1e-9);
    EXPECT_NEAR(figure.labels[1].baseline, 88 + 12, 1e-9);
}

// The largest 32-bit value times six units no longer fits an int, so the scaling must not be done
// in that type. Only the presence of one non-empty label is required; its wording is left open.
TEST(BendFigure, HugeValuesFromFilesStayDefined)
{
    const bendNotation::BendFigure figure =
        bendNotation::bendFigure(points({{0, 0}, {12, 2147483647}}), false, 100, 10, 120);
    ASSERT_EQ(figure.labels.size(), 1u);
    EXPECT_FALSE(figure.labels[0].text.isEmpty());
}

// Paths drawn as curves (no brush) and as filled arrow heads (no pen), and the lines.
struct Drawn {
    std::vector<PaintRecord> curves;
    std::vector<PaintRecord> arrows;
    std::vector<PaintRecord> lines;
    std::vector<PaintRecord> texts;
};

// Paths are told apart by their brush alone: without one they count as curves, with one as arrow
// heads. Records of a kind not named here are dropped. Within each list the drawing order is kept,
// which is why the tests can pair index 0 with the first segment drawn.
Drawn sortRecords(RecordingPaintDevice& device)
{
    Drawn drawn;
    for (const PaintRecord& record : device.records()) {
        if (record.kind == PaintRecord::Path && record.brush.style() == Qt::NoBrush)
            drawn.curves.push_back(record);
        else if (record.kind == PaintRecord::Path)
            drawn.arrows.push_back(record);
        else if (record.kind == PaintRecord::Line)
            drawn.lines.push_back(record);
        else if (record.kind == PaintRecord::Text)
            drawn.texts.push_back(record);
    }
    return drawn;
}

QPolygonF polygonOf(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

TEST(BendDrawing, BendAndReleaseCurvesUpAndDownWithArrowsAndADottedHold)
{
    const QString family = musicFamily();
    RecordingPaintDevice device;
    {
        // The painter lives in its own block so that its destructor ends painting before the
        // records are read.
        QPainter painter(&device);
        // Square caps and bevel joins are set on purpose to differ from the round ones expected on
        // the curves. That way the test sees both that the drawing changes the pen and that it
        // puts the caller's pen back.
        painter.setPen(QPen(Qt::blue, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        bendNotation::drawBend(painter, polygonOf({{10, 100}, {50, 76}, {90, 76}, {130, 100}}), family, 4);
        EXPECT_EQ(painter.pen().capStyle(), Qt::SquareCap) << "the pen is restored";
    }
    const Drawn drawn = sortRecords(device);
    ASSERT_EQ(drawn.curves.size(), 2u);
    EXPECT_TRUE(near(drawn.curves[0].bounds.left(), 10) && near(drawn.curves[0].bounds.right(), 50));
    EXPECT_TRUE(near(drawn.curves[0].bounds.top(), 76) && near(drawn.curves[0].bounds.bottom(), 100));
    EXPECT_EQ(drawn.curves[0].pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(drawn.curves[0].pen.joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(drawn.curves[0].pen.style(), Qt::SolidLine);

    // The level stretch from x 50 to 90 becomes one dotted line with no arrow of its own, so four
    // polygon points give two curves, two arrows and one line.
    ASSERT_EQ(drawn.lines.size(), 1u);
    EXPECT_EQ(drawn.lines[0].pen.style(), Qt::DotLine);
    EXPECT_TRUE(near(drawn.lines[0].line.x1(), 50) && near(drawn.lines[0].line.x2(), 90));

    ASSERT_EQ(drawn.arrows.size(), 2u);
    const QRectF up = drawn.arrows[0].bounds;
    EXPECT_NEAR(up.center().x(), 50, 0.1);
    EXPECT_NEAR(up.top(), 76, 0.1) << "the up arrow's tip is the bend's top";
    EXPECT_NEAR(up.height(), 4, 0.1);
    // The caller's brush was empty, so the blue fill of the arrow head has to come from the pen's
    // colour.
    EXPECT_EQ(drawn.arrows[0].brush.color(), QColor(Qt::blue));
    const QRectF down = drawn.arrows[1].bounds;
    EXPECT_NEAR(down.center().x(), 130, 0.1);
    EXPECT_NEAR(down.bottom(), 100, 0.1) << "the down arrow's tip is the release's end";
    EXPECT_NEAR(down.height(), 4, 0.1);
}

// A level segment is dotted only when movement follows it; as the last segment it is dropped. Thus
// the points at y 100, 112, 112 give one solid line, while adding a return to 100 gives solid,
// dotted, solid. A single point has no segment and draws nothing.
TEST(BendDrawing, TremoloBarDrawsStraightSegmentsAndLeavesOutATrailingHold)
{
    struct Case {
        const char* name;
        QPolygonF polygon;
        std::vector<Qt::PenStyle> styles;
    };
    const Case cases[] = {
        {"dip and hold", polygonOf({{10, 100}, {70, 112}, {130, 112}}), {Qt::SolidLine}},
        {"dip, hold, return",
         polygonOf({{10, 100}, {50, 112}, {90, 112}, {130, 100}}),
         {Qt::SolidLine, Qt::DotLine, Qt::SolidLine}},
        {"dip and return", polygonOf({{10, 100}, {70, 112}, {130, 100}}), {Qt::SolidLine, Qt::SolidLine}},
        {"one point", polygonOf({{10, 100}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPaintDevice device;
        {
            QPainter painter(&device);
            painter.setPen(QPen(Qt::black, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            bendNotation::drawTremoloBar(painter, c.polygon);
        }
        const Drawn drawn = sortRecords(device);
        EXPECT_TRUE(drawn.curves.empty() && drawn.arrows.empty());
        ASSERT_EQ(drawn.lines.size(), c.styles.size());
        for (std::size_t i = 0; i < c.styles.size(); ++i) {
            EXPECT_EQ(drawn.lines[i].pen.style(), c.styles[i]) << "segment " << i;
            // A flat cap ends exactly at the segment's end point, whereas the caller's square cap
            // would extend half the pen width beyond it.
            EXPECT_EQ(drawn.lines[i].pen.capStyle(), Qt::FlatCap) << "segment " << i;
        }
    }
}

TEST(BendDrawing, ScoreFigureIsInkedWithCentredAmountsAndReturnsItsTop)
{
    const QString family = musicFamily();
    ScorePage page;
    page.musicFontFamily = family;
    page.textColor = QColor(20, 40, 60);
    RecordingPaintDevice device;
    double top = 0;
    double emptyTop = 0;
    {
        QPainter painter(&device);
        painter.setBrush(Qt::red);  // the figure must not fill its curves with a caller's brush
        // The returned top is 100 - 4 * 6 = 76, which a caller can use to place whatever goes
        // above the figure. With no points the base comes back unchanged and nothing is added to
        // the records.
        top = painting::drawBendPoints(page, painter, points({{0, 0}, {4, 4}, {8, 4}, {12, 0}}), false, 100, 10, 120);
        emptyTop = painting::drawBendPoints(page, painter, {}, false, 90, 10, 120);
    }
    EXPECT_DOUBLE_EQ(top, 76);
    EXPECT_DOUBLE_EQ(emptyTop, 90);
    const Drawn drawn = sortRecords(device);
    ASSERT_EQ(drawn.curves.size(), 2u) << "curves are stroked, never filled";
    EXPECT_EQ(drawn.curves[0].pen.color(), page.textColor);
    EXPECT_DOUBLE_EQ(drawn.curves[0].pen.widthF(), 0.8);
    ASSERT_EQ(drawn.texts.size(), 1u);
    EXPECT_EQ(drawn.texts[0].text, "full");
    EXPECT_EQ(drawn.texts[0].pen.color(), page.textColor);
    // The width is measured with the same 9-pixel font the amount is expected to use, so centring
    // on x 50 can be checked whatever font the machine supplies.
    const double advance = QFontMetricsF(fonts::roleFont(fonts::Role::None, false, false, 9)).horizontalAdvance("full");
    EXPECT_NEAR(drawn.texts[0].bounds.left(), 50 - advance / 2, 0.01);
    // A text record's top-left corner is the text's origin on its baseline, not the top of its
    // ink: 76 - 5 = 71.
    EXPECT_NEAR(drawn.texts[0].bounds.top(), 71, 0.01);
}

// A beat of one bar laid out by hand: its column at x 100, the tablature from y 200, the staff from y 120.
struct BeatScene {
    ScorePage page;
    Track track;
    MeasureBox measureBox;
    painting::RowContext row;
    painting::BoxContext box;

    // Exactly one of tablature and notation is shown. The track has to be built before the column
    // position and the bar pointer are taken from it. The row and box contexts then point into
    // this same object, so a scene must be used where it was constructed: a copy would still point
    // at the original's track and measure box.
    BeatScene(Beat beat, bool showTab)
    {
        page.musicFontFamily = musicFamily();
        page.showTab = showTab;
        page.showNotation = !showTab;
        track = TrackBuilder().bar().beat(std::move(beat)).build();
        // The beat's column is 60 inside its bar, and the bar starts at x 40, which gives the x of
        // 100 the tests count from.
        measureBox.positions[track.measures[0].beats[0].start] = 60;
        row.track = &track;
        row.staffTop = 120;
        row.tabTop = 200;
        row.s = page.staffSpace;
        row.t = page.tabLineSpacing;
        row.n = 6;
        box.box = &measureBox;
        box.bar = &track.measures[0];
        box.x0 = 40;
    }

    const Beat& beat() const { return track.measures[0].beats[0]; }
};

// Takes the beat by value and returns it, so calls can be nested to bend several notes of one
// beat. An index beyond the beat's notes throws instead of writing out of bounds.
Beat bent(Beat beat, std::size_t note, std::vector<BendPoint> bend)
{
    beat.notes.at(note).bend = std::move(bend);
    return beat;
}

TEST(BeatBends, AboveTheTablatureEveryBendRisesFromItsFretToOneLevelOverTheTopLine)
{
    // A full bend on string 2 and a half-tone bend on string 3 (tablature from y 200): each curve starts right of
    // its fret, 2 over its string line, and rises to 12 over the top line less 3 per quarter tone, where the
    // amounts are written above the tablature and clear of each other.
    BeatScene scene(bent(bent(played(4, {tab(2, 7), tab(3, 7)}), 0, points({{0, 0}, {6, 4}})), 1,
                         points({{0, 0}, {6, 2}})),
                    true);
    RecordingPaintDevice device;
    double y = 0;
    {
        QPainter painter(&device);
        // The last two arguments are the y where labels stack upward from and the right edge of
        // the space for the bends.
        y = painting::paintBends(scene.page, painter, scene.row, scene.box, scene.beat(), 150, 200);
    }
    EXPECT_DOUBLE_EQ(y, 150) << "bends above the tablature leave the label stack where it was";
    const Drawn drawn = sortRecords(device);
    ASSERT_EQ(drawn.curves.size(), 2u);
    // String 1 is the top line at y 200, so string 2 lies one line spacing below it and string 3
    // two.
    const double string2 = 200 + scene.row.t - 2;
    const double string3 = 200 + 2 * scene.row.t - 2;
    EXPECT_NEAR(drawn.curves[0].bounds.left(), 107, 0.01);
    EXPECT_NEAR(drawn.curves[0].bounds.bottom(), string2, 0.01);
    // The first 12 is the clearance over the top line and the second is the rise, 4 quarter tones
    // at 3 units each, giving 176. The half-tone bend below rises by 6 and ends at 182.
    EXPECT_NEAR(drawn.curves[0].bounds.top(), 200 - 12 - 12, 0.01);
    // The figure spans from the fret's x of 107 to the right edge at 200. Position 6 is halfway,
    // so the curve ends at 153.5.
    EXPECT_NEAR(drawn.curves[0].bounds.right(), 107 + (200 - 107) / 2.0, 0.01);
    EXPECT_NEAR(drawn.curves[1].bounds.bottom(), string3, 0.01);
    EXPECT_NEAR(drawn.curves[1].bounds.top(), 200 - 12 - 6, 0.01);
    ASSERT_EQ(drawn.texts.size(), 2u);
    std::vector<QRectF> boxes;
    for (const PaintRecord& text : drawn.texts) {
        // The tight rectangle is relative to the text's origin, so moving it to the recorded
        // baseline point yields the area the ink covers on the page. Both bends peak at position 6
        // of the same beat, so their amounts cannot rely on horizontal distance to stay apart.
        const QRectF box = QFontMetricsF(text.font).tightBoundingRect(text.text).translated(text.bounds.topLeft());
        EXPECT_LT(box.bottom(), 200) << text.text.toStdString() << " reaches into the tablature";
        boxes.push_back(box);
    }
    EXPECT_FALSE(boxes[0].intersects(boxes[1])) << "the two amounts are written over each other";
}

// Both bends pass through a half tone at position 1 on the way to full, so neither may add a
// "1/2". Since they also end on the same level with the same amount, a second "full" would only
// land on the first.
TEST(BeatBends, TwoNotesBentAlikeShowOneCurveTopAndOneAmount)
{
    BeatScene scene(bent(bent(played(4, {tab(2, 7), tab(3, 7)}), 0, points({{0, 0}, {1, 2}, {3, 4}})), 1,
                         points({{0, 0}, {1, 2}, {3, 4}})),
                    true);
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        painting::paintBends(scene.page, painter, scene.row, scene.box, scene.beat(), 150, 200);
    }
    const Drawn drawn = sortRecords(device);
    ASSERT_EQ(drawn.curves.size(), 2u) << "one curve from each fret";
    EXPECT_NEAR(drawn.curves[0].bounds.top(), drawn.curves[1].bounds.top(), 1e-9) << "both rise to one top";
    ASSERT_EQ(drawn.texts.size(), 1u);
    EXPECT_EQ(drawn.texts[0].text, "full");
}

// The right edge of 102 leaves just 2 units from the beat's x of 100, so the minimum of 14 applies
// and the curve ends at 114. Bends use six units per quarter tone here: the first rises 24 from 90
// to 66, 18 more are left for its amount, and the second starts at 48. It rises 12 to 36, and a
// further 18 gives the returned 18, where the next label can go.
TEST(BeatBends, WithoutTablatureBendsStackUpwardAndTheWidthIsAtLeastFourteen)
{
    BeatScene scene(bent(bent(played(4, {tab(2, 7), tab(3, 7)}), 0, points({{0, 0}, {12, 4}})), 1,
                         points({{0, 0}, {12, 2}})),
                    false);
    RecordingPaintDevice device;
    double y = 0;
    {
        QPainter painter(&device);
        y = painting::paintBends(scene.page, painter, scene.row, scene.box, scene.beat(), 90, 102);
    }
    const Drawn drawn = sortRecords(device);
    ASSERT_EQ(drawn.curves.size(), 2u);
    EXPECT_NEAR(drawn.curves[0].bounds.left(), 100, 0.01);
    EXPECT_NEAR(drawn.curves[0].bounds.right(), 114, 0.01);
    EXPECT_NEAR(drawn.curves[0].bounds.bottom(), 90, 0.01);
    EXPECT_NEAR(drawn.curves[1].bounds.bottom(), 90 - 24 - 18, 0.01) << "the second bend sits on the first one's top";
    EXPECT_DOUBLE_EQ(y, 90 - 24 - 18 - 12 - 18);
}

TEST(BeatBends, TremoloBarHangsBelowTheLowestStringOrTheStaff)
{
    Beat beat = played(4, {tab(1, 0), tab(4, 2)});
    beat.tremoloBar = points({{0, 0}, {6, -4}, {12, 0}});
    struct Case {
        const char* name;
        bool showTab;
        double base;
        double x;
    };
    // Finding the lowest note head's y takes a built track and its beat, so a notation scene is
    // made just for this measurement. Index 1 is the note on string 4, the lower of the two.
    BeatScene probe(beat, false);
    const double lowestHead = 120 + engraving::noteStaffY(probe.track, probe.beat().notes[1], 0, probe.row.s, 0) + 8;
    // On tablature the bar hangs 7 below the lowest played string: string 4 is three spacings
    // under the top line, so the base is about 234.2. On the staff it hangs 8 below the bottom
    // line or the lowest head, whichever is further down. The spacings are written out as numbers,
    // so changing the page's default spacing makes these cases fail.
    const Case cases[] = {
        {"tablature", true, 200 + 3 * 9.070866584777832 + 7, 107},
        {"notation", false, std::max(120 + 4 * 5.858267784118652 + 8, lowestHead), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeatScene scene(beat, c.showTab);
        RecordingPaintDevice device;
        double y = 0;
        {
            QPainter painter(&device);
            y = painting::paintBends(scene.page, painter, scene.row, scene.box, scene.beat(), 80, 220);
        }
        // The figure hangs below the music, so the upward label stack keeps its y of 80.
        EXPECT_DOUBLE_EQ(y, 80);
        const Drawn drawn = sortRecords(device);
        ASSERT_EQ(drawn.lines.size(), 2u);
        EXPECT_NEAR(drawn.lines[0].line.p1().x(), c.x, 0.01);
        EXPECT_NEAR(drawn.lines[0].line.p1().y(), c.base, 0.01);
        // A dip of four quarter tones at three units each goes 12 down from the base.
        EXPECT_NEAR(drawn.lines[0].line.p2().y(), c.base + 12, 0.01);
        ASSERT_EQ(drawn.texts.size(), 1u);
        EXPECT_EQ(drawn.texts[0].text, minus + "1");
    }
}

}
}
