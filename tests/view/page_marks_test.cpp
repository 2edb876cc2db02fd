// How far a mark over a bar stands over the ink under it: the highest ink under its own width, a slanted line at
// its height under the mark rather than its box, its own parts left out; and which marks float, a row of marks of
// one kind on one baseline sharing the height of its lowest.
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
    {"MarkersFarApartDoNotShareAHeight",
     [](QPainter& p) {
         drawMarker(p, 100, 100);
         drawMarker(p, 140, 100, QStringLiteral("II"));
         drawLine(p, {50, 112.5, 112, 112.5});
     },
     {"II"}},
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

INSTANTIATE_TEST_SUITE_P(Cases, PageMarksFloats, ::testing::ValuesIn(floatCases),
                         [](const ::testing::TestParamInfo<FloatCase>& info) { return info.param.name; });

}
