// How far a mark over a bar stands over the ink under it: the highest ink under its own width, a slanted line at
// its height under the mark rather than its box, its own parts left out, a text close beside it counted as under
// it; which marks float, a row of marks of one kind on one baseline sharing the height of its lowest; which step
// from their neighbours' height though they could stand level; and which stand so close beside a text on their
// line that the two read as one.
#include "gui_test_main.h"
#include "page_marks.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesk::testing::page_marks_cases {

// A section marker "HI" at the markers' size, its flat feet on the baseline: about 15 units wide from x.
void drawMarker(QPainter& painter, double x, double baseline, const QString& text = QStringLiteral("HI"))
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(64);
    font.setBold(true);
    painter.save();
    painter.translate(x, baseline);
    painter.scale(markerSize / 64, markerSize / 64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

void drawLine(QPainter& painter, QLineF line)
{
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawLine(line);
}

struct FloatCase {
    const char* name;
    std::function<void(QPainter&)> paint;
    std::vector<std::string> floating; // the rows that float, their marks' labels joined by "+"
};

// A staff line's top is half its width over its y.
const std::vector<FloatCase> floatCases = {
    {"AMarkerTwelveOverAStaffLineStands",
     [](QPainter& p) { drawMarker(p, 100, 100); drawLine(p, {50, 112.5, 300, 112.5}); }, {}},
    {"AMarkerALittleOverThirteenOverAStaffLineStands",
     [](QPainter& p) { drawMarker(p, 100, 100); drawLine(p, {50, 113.9, 300, 113.9}); }, {}},
    {"AMarkerFourteenOverAStaffLineFloats",
     [](QPainter& p) { drawMarker(p, 100, 100); drawLine(p, {50, 114.5, 300, 114.5}); }, {"HI"}},
    {"AMarkerWithNothingUnderItFloats", [](QPainter& p) { drawMarker(p, 100, 100); }, {"HI"}},
    {"InkBesideAMarkerIsNotUnderIt",
     [](QPainter& p) { drawMarker(p, 100, 100); drawLine(p, {130, 105, 200, 105}); }, {"HI"}},
    {"ASlantedLineCountsAtItsHeightUnderTheMarker",
     [](QPainter& p) { drawMarker(p, 100, 100); drawLine(p, {60, 105, 160, 305}); }, {"HI"}},
    {"ATextLowUnderTheMarkerIsWhatItStandsOn",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 100, 120, QStringLiteral("III"));
         drawLine(p, {50, 300, 300, 300});
     },
     {}},
    {"ARowOfMarkersStandsWhenOneOfThemStands",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 120, 100, QStringLiteral("II"));
         drawLine(p, {50, 112.5, 112, 112.5});
     },
     {}},
    {"MarkersCloseAlongALineShareAHeight",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 140, 100, QStringLiteral("II"));
         drawLine(p, {50, 112.5, 112, 112.5});
     },
     {}},
    {"MarkersFarApartDoNotShareAHeight",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 180, 100, QStringLiteral("II"));
         drawLine(p, {50, 112.5, 112, 112.5});
     },
     {"II"}},
    // "II" stands over the line of "HI", 4 after it: it belongs to that line, which goes on to the far "HI".
    {"AMarkerOverTheLineOfOneBesideItJoinsThatLine",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 119, 86, QStringLiteral("II"));
         drawMarker(p, 180, 100);
         drawLine(p, {50, 112.5, 112, 112.5});
     },
     {}},
    {"MarkersOnOtherBaselinesDoNotShareAHeight",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 120, 101, QStringLiteral("II"));
         drawLine(p, {50, 112.5, 112, 112.5});
     },
     {"II"}},
    {"ARowFloatsWhenAllItsMarkersFloat",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 120, 100, QStringLiteral("II"));
         drawLine(p, {50, 130, 300, 130});
     },
     {"HI+II"}},
};

void PrintTo(const FloatCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class PageMarksFloats : public ::testing::TestWithParam<FloatCase> {};

TEST_P(PageMarksFloats, FloatWhenTheirRowStandsHigherThanTheGapOverTheInkUnderIt)
{
    RecordingPaintDevice device;
    device.keepOutlines(true);
    {
        QPainter painter(&device);
        GetParam().paint(painter);
    }
    const std::vector<Ink> ink = pageInk(device.records(), Qt::white, musicFamily());
    const InkGrid grid(ink);
    ScoreMarkTexts texts;
    texts.markers = {QStringLiteral("HI"), QStringLiteral("II")};
    std::vector<PageMark> marks = pageMarks(ink, texts);
    measureGaps(marks, ink, grid);
    std::vector<std::string> floating;
    for (const std::vector<const PageMark*>& row : floatingRows(marks, 13.5)) {
        std::string labels;
        for (const PageMark* mark : row)
            labels += (labels.empty() ? "" : "+") + mark->label.toStdString();
        floating.push_back(labels);
    }
    EXPECT_EQ(floating, GetParam().floating);
}

TEST(PageMarks, ATempoMarkIsItsNameNoteAndNumber)
{
    RecordingPaintDevice device;
    device.keepOutlines(true);
    {
        QPainter painter(&device);
        QFont text(QStringLiteral("Liberation Serif"));
        text.setPixelSize(13);
        text.setBold(true);
        QFont music(musicFamily());
        music.setPixelSize(15);
        painter.setFont(text);
        painter.drawText(QPointF(100, 100), QStringLiteral("Moderate"));
        painter.setFont(music);
        painter.drawText(QPointF(160, 100), QStringLiteral("h"));
        painter.setFont(text);
        painter.drawText(QPointF(170, 100), QStringLiteral("= 120"));
    }
    const std::vector<Ink> ink = pageInk(device.records(), Qt::white, musicFamily());
    const std::vector<PageMark> marks = pageMarks(ink, {});
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, "tempo mark");
    EXPECT_EQ(marks[0].label, QStringLiteral("Moderate = 120"));
    EXPECT_EQ(marks[0].parts.size(), 3u);
}

// The markers' marks found on a painted page, their gaps measured, by their labels.
std::vector<PageMark> measuredMarkers(const std::function<void(QPainter&)>& paint, std::vector<Ink>& ink)
{
    RecordingPaintDevice device;
    device.keepOutlines(true);
    {
        QPainter painter(&device);
        paint(painter);
    }
    ink = pageInk(device.records(), Qt::white, musicFamily());
    const InkGrid grid(ink);
    ScoreMarkTexts texts;
    texts.markers = {QStringLiteral("HI"), QStringLiteral("II"), QStringLiteral("III")};
    std::vector<PageMark> marks = pageMarks(ink, texts);
    measureGaps(marks, ink, grid);
    return marks;
}

// Where "HI" drawn at x 100 ends.
double markerRight()
{
    std::vector<Ink> ink;
    return measuredMarkers([](QPainter& p) { drawMarker(p, 100, 100); }, ink).at(0).box.right();
}

TEST(PageMarks, ATextCloseBesideAMarkIsWhatItStandsOn)
{
    // "HI" on 100 over a staff line whose top is at 130, and a lower marker "III" beside it standing on 120, its
    // top about 11 under "HI": 5 beside it holds "HI", 10 beside does not.
    for (const auto& [beside, holds] : {std::pair{5.0, true}, std::pair{10.0, false}}) {
        std::vector<Ink> ink;
        const std::vector<PageMark> marks = measuredMarkers(
            [&, beside = beside](QPainter& p) {
                drawMarker(p, 100, 100);
                drawMarker(p, markerRight() + beside, 120, QStringLiteral("III"));
                drawLine(p, {50, 130.5, 300, 130.5});
            },
            ink);
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_EQ(marks[0].gap < 20, holds) << beside << " beside: " << marks[0].gap;
        EXPECT_EQ(marks[0].under, holds ? "\"III\"" : "a line") << beside << " beside";
    }
}

TEST(PageMarks, AStepIsNeedlessBetweenCloseNeighboursOrWhereTheLowerCouldStandAtTheOthersHeight)
{
    // "III" on 100 and "II" some units lower, over a staff line; a note under "III" alone where given. "III" is
    // about 20 wide: "II" starting 100 after it stands some 80 apart, 60 after it some 40.
    struct Case {
        const char* name;
        double lower;        // how much lower "II" stands
        double staffTop;
        bool note;           // a note whose top is at 103 under "III"
        double apart;        // where "II" starts, right of "III"'s start
        std::vector<std::string> steps;  // "lower>higher"
    };
    const Case cases[] = {
        {"a small step over one staff line", 2, 110, false, 100, {"II>III"}},
        {"a step over a note the lower could not take", 22, 125, true, 100, {}},
        {"close neighbours: any step", 22, 125, true, 60, {"II>III"}},
        {"close neighbours a unit apart in height", 0.8, 110, false, 60, {}},
        {"neighbours a page's width apart", 2, 110, false, 60 + neighbourReach, {}},
        // Of two marks that would read as one on their line, the later stands over it.
        {"the later 14 higher, 4 after the other's end: over its line", -14, 110, false, 17, {}},
        {"the later 14 higher, 10 after the other's end", -14, 110, false, 23, {"III>II"}},
    };
    for (const Case& c : cases) {
        std::vector<Ink> ink;
        std::vector<PageMark> marks = measuredMarkers(
            [&](QPainter& p) {
                drawMarker(p, 100, 100, QStringLiteral("III"));
                drawMarker(p, 100 + c.apart, 100 + c.lower, QStringLiteral("II"));
                drawLine(p, {50, c.staffTop + 0.5, 2000, c.staffTop + 0.5});
                if (c.note)
                    p.fillRect(QRectF(102, 103, 6, 5), Qt::black);
            },
            ink);
        ASSERT_EQ(marks.size(), 2u) << c.name;
        std::vector<std::string> steps;
        for (const Step& step : needlessSteps(marks, markRows(marks, {c.staffTop}), 15))
            steps.push_back(step.lower.front()->label.toStdString() + ">" + step.higher.front()->label.toStdString());
        EXPECT_EQ(steps, c.steps) << c.name;
        // Marks placed apart, either side of where two stretches of a line meet, stand level only by chance,
        // unless they stand close: a line is never cut there.
        const auto apart = [](int, double left, double right) { return left < 150 && 150 < right; };
        const bool close = c.apart <= 60;
        EXPECT_EQ(needlessSteps(marks, markRows(marks, {c.staffTop}), 15, apart).empty(), !close || c.steps.empty())
            << c.name;
    }
}

TEST(PageMarks, AMarkCloseBesideATextOnItsLineReadsAsOneWithIt)
{
    struct Case {
        const char* name;
        double beside;    // how far right of "HI" the text starts
        double baseline;  // the text's baseline, "HI" standing on 100
        bool close;
    };
    const Case cases[] = {
        {"5 beside on the line", 5, 100, true},
        {"9 beside on the line", 9, 100, false},
        {"5 beside, far under the line", 5, 130, false},
        {"5 beside, a little lower but sharing height", 5, 104, true},
    };
    for (const Case& c : cases) {
        std::vector<Ink> ink;
        const std::vector<PageMark> marks = measuredMarkers(
            [&](QPainter& p) {
                drawMarker(p, 100, 100);
                QFont font(QStringLiteral("Liberation Sans"));
                font.setPixelSize(8);
                p.setFont(font);
                p.drawText(QPointF(markerRight() + c.beside, c.baseline), QStringLiteral("12"));
            },
            ink);
        ASSERT_EQ(marks.size(), 1u) << c.name;
        const InkGrid grid(ink);
        EXPECT_EQ(!textsCloseBeside(marks, ink, grid).empty(), c.close) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PageMarksFloats, ::testing::ValuesIn(floatCases),
                         [](const ::testing::TestParamInfo<FloatCase>& info) { return info.param.name; });

}
