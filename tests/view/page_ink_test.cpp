// Which ink a text on a painted page meets: a line by its width, a path or a circle by its painted area, another
// text by its glyphs' tight box; the ring round a fingering and the slash and dots of a segno are the text's own,
// paper-coloured erasers and the music font's glyphs are never subjects. And which two texts read as one: side by
// side closer than a word space, sharing most of their height, without meeting.
#include "gui_test_main.h"
#include "page_ink.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesk::testing::page_ink_cases {

struct MeetingCase {
    const char* name;
    std::function<void(QPainter&)> paint;
    std::vector<std::string> meetings; // "text meets what"
};

// "HI" has flat feet on its baseline and a flat top: at 12 pixels it covers about x 100-113, y 92-100 from (100, 100).
void drawHI(QPainter& painter, double x = 100, double baseline = 100)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, baseline), QStringLiteral("HI"));
}

void drawLine(QPainter& painter, QLineF line, double width = 1.0)
{
    painter.setPen(QPen(Qt::black, width));
    painter.drawLine(line);
}

// A segno's "S" with the slash through it.
void drawSlashedS(QPainter& p)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(QPointF(94, 107), QStringLiteral("S"));
    drawLine(p, {93, 108, 107, 92}, 1.2);
}

QPainterPath corner()
{
    QPainterPath path;
    path.moveTo(95, 80);
    path.lineTo(95, 105);
    path.lineTo(130, 105);
    return path;
}

const std::vector<MeetingCase> meetingCases = {
    {"ALineThroughATextMeetsIt", [](QPainter& p) { drawHI(p); drawLine(p, {90, 96, 130, 96}); }, {"HI meets a line"}},
    {"ALineAUnitUnderATextDoesNot", [](QPainter& p) { drawHI(p); drawLine(p, {90, 101.5, 130, 101.5}); }, {}},
    {"ASlantedLineWhoseBoxCoversTheTextsCornerDoesNotMeetIt",
     [](QPainter& p) { drawHI(p); drawLine(p, {110, 70, 140, 100}); }, {}},
    {"AStrokedPathRoundATextDoesNotMeetIt",
     [](QPainter& p) {
         drawHI(p);
         p.setPen(QPen(Qt::black, 1));
         p.setBrush(Qt::NoBrush);
         p.drawPath(corner());
     },
     {}},
    {"AFilledPathOverATextMeetsIt",
     [](QPainter& p) {
         drawHI(p);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::black);
         p.drawPath(corner());
     },
     {"HI meets a glyph"}},
    {"TwoOverlappingTextsMeetOnce", [](QPainter& p) { drawHI(p); drawHI(p, 108); }, {"HI meets \"HI\""}},
    {"TheRingRoundAFingeringIsItsOwn",
     [](QPainter& p) {
         p.setPen(QPen(Qt::black, 0.65));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(99.5, 91, 14, 10));
         drawHI(p);
     },
     {}},
    {"AFilledDiscOverATextMeetsIt",
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::black);
         p.drawEllipse(QRectF(99.5, 91, 14, 10));
         drawHI(p);
     },
     {"HI meets a circle"}},
    {"ASegnosSlashAndDotsAreItsOwn",
     [](QPainter& p) {
         drawSlashedS(p);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::black);
         p.drawEllipse(QRectF(92.8, 94.8, 2.4, 2.4));
         p.drawEllipse(QRectF(104.8, 102.8, 2.4, 2.4));
     },
     {}},
    {"ALineThroughAnSWithoutTheSegnosDotsMeetsIt", [](QPainter& p) { drawSlashedS(p); },
     {"S meets a line"}},
    {"APaperColouredEraserIsNoInk",
     [](QPainter& p) { p.fillRect(QRectF(98, 90, 20, 12), Qt::white); drawHI(p); }, {}},
    {"AMusicFontGlyphIsInkButNoSubject",
     [](QPainter& p) {
         drawHI(p);
         QFont music(musicFamily());
         music.setPixelSize(20);
         p.setFont(music);
         p.drawText(QPointF(104, 104), QStringLiteral("h"));
         drawLine(p, {90, 98, 104, 98});
     },
     {"HI meets a glyph", "HI meets a line"}},
};

void PrintTo(const MeetingCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class PageInkMeetings : public ::testing::TestWithParam<MeetingCase> {};

TEST_P(PageInkMeetings, FindsTheTextsThatMeetInkNotTheirOwn)
{
    RecordingPaintDevice device;
    device.keepOutlines(true);
    {
        QPainter painter(&device);
        GetParam().paint(painter);
    }
    const std::vector<PaintRecord>& records = device.records();
    const std::vector<Ink> ink = pageInk(records, Qt::white, musicFamily());
    const InkGrid grid(ink);
    std::vector<std::string> meetings;
    for (const auto& [text, other] : textMeetings(records, ink, grid))
        meetings.push_back(ink[text].text.toStdString() + " meets " + inkName(ink[other]));
    std::sort(meetings.begin(), meetings.end());
    EXPECT_EQ(meetings, GetParam().meetings);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageInkMeetings, ::testing::ValuesIn(meetingCases),
                         [](const ::testing::TestParamInfo<MeetingCase>& info) { return info.param.name; });

TEST(PageInk, TwoTextsReadAsOneSideBySideCloserThanAWordSpaceSharingMostOfTheirHeight)
{
    // "HI" from x 100 on 100 (its glyphs from 100.3 to 112.2, 8 high) in Liberation Serif at 12 pixels, whose space
    // is 3 wide, and a second text beside it; the space of the later text's font is the word space.
    struct Case {
        const char* name;
        double x;
        double baseline;
        bool music;
        bool asOne;
        int size = 12;
    };
    const Case cases[] = {
        {"2.1 beside on one line, less than a space", 114, 100, false, true},
        {"5.1 beside on one line, more than a space: two words", 117, 100, false, false},
        {"10 beside on one line", 123, 100, false, false},
        {"2.1 beside, sharing 6 of their 8 units of height", 114, 102, false, true},
        {"2.1 beside, sharing 3 of their 8 units of height", 114, 105, false, false},
        {"running into it: a meeting", 110, 100, false, false},
        {"a glyph of the music font 2 beside", 114.2, 100, true, false},
        {"5.4 beside in a font twice as large, whose space is 6", 117, 100, false, true, 24},
    };
    for (const Case& c : cases) {
        RecordingPaintDevice device;
        {
            QPainter painter(&device);
            drawHI(painter);
            QFont font(c.music ? musicFamily() : QStringLiteral("Liberation Serif"));
            font.setPixelSize(c.size);
            painter.setFont(font);
            painter.drawText(QPointF(c.x, c.baseline), c.music ? QStringLiteral("h") : QStringLiteral("HI"));
        }
        const std::vector<Ink> ink = pageInk(device.records(), Qt::white, musicFamily());
        const InkGrid grid(ink);
        EXPECT_EQ(textsReadingAsOne(ink, grid).size(), c.asOne ? 1u : 0u) << c.name;
    }
}

}
