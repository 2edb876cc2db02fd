// The keyboard column and the bar ruler: note and drum names and how they shrink, keys no string reaches, clicks
// that enter and select notes, and the repeat, final and double bar signs, bar numbers and markers above the bars.
#include <gtest/gtest.h>

#include <QTest>

#include "instruments/percussion_name.h"
#include "pianoroll/piano_roll_colors.h"
#include "pianoroll/piano_roll_keyboard_gutter.h"
#include "pianoroll/piano_roll_ruler.h"
#include "tests/pianoroll/piano_roll_fixture.h"
#include "tests/view/recording_paint_device.h"

namespace {

using namespace tesk::testing;

// Paints the gutter and the ruler of a shown view into a recording device and looks up single draw
// calls by their geometry. The expected places are computed from the canvas beside them, from its
// row height, bar positions and end, with the vertical scroll taken off for keys, so these tests
// also hold the side widgets to the canvas's layout. Clicks are sent to the gutter or ruler, but
// their effect is read elsewhere: from the canvas's cursor and selection, and from the edits the
// recorder has collected. Records stay in painting order, which the drum name test relies on.
std::vector<PaintRecord> paintOf(QWidget& widget)
{
    RecordingPaintDevice device(widget.width(), widget.height());
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.records();
}

// The texts keep the order in which they were painted, so front() is the text painted first.
std::vector<PaintRecord> textsOf(const std::vector<PaintRecord>& records)
{
    std::vector<PaintRecord> texts;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Text)
            texts.push_back(record);
    return texts;
}

TEST(KeyboardGutter, KeysAreNamedByNoteAndDrumsByTheirGeneralMidiName)
{
    // The octave is pitch / 12 - 1: 60 gives C4, 0 gives C-1, and 127 = 10 * 12 + 7 gives G9.
    const std::pair<int, const char*> notes[] = {{60, "C4"}, {0, "C-1"}, {127, "G9"}, {61, "C#4"}, {40, "E2"}};
    for (const auto& [pitch, name] : notes)
        EXPECT_EQ(PianoRollKeyboardGutter::label(pitch), QLatin1String(name)) << pitch;
    // 35 and 81 are the ends of the named range; 34 and 82 lie just outside and fall back to the
    // number.
    const std::pair<int, const char*> drums[] = {{35, "Acoustic Bass Drum"}, {38, "Acoustic Snare"},
                                                 {42, "Closed Hi-Hat"},      {81, "Open Triangle"},
                                                 {34, "MIDI note 34"},       {82, "MIDI note 82"}};
    for (const auto& [note, name] : drums)
        EXPECT_EQ(tesk::percussionName(note), QLatin1String(name)) << note;
}

struct LabelCase {
    const char* name;
    double verticalZoom;
    int pixelSize;
};

TEST(KeyboardGutter, LabelsTakeTwoThirdsOfARowBetweenSixAndThirteenPixels)
{
    ScoreBuilder builder;
    builder.bar();
    // The view is tall so that a C stays in sight at the largest zoom too, where an octave takes
    // 12 * 42.5 = 510 pixels.
    ShownView shown(scoreFrom(builder.document()), QSize(900, 2400));
    // Two thirds of 17 is 11.3, so 11; two thirds of 8.5 is 5.7, which ends at 6; two thirds of
    // 42.5 is 28.3, held at 13.
    const LabelCase cases[] = {{"row of 17", 1.0, 11}, {"row of 8.5", 0.5, 6}, {"row of 42.5", 2.5, 13}};
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        shown.view->setVerticalZoom(c.verticalZoom, false);
        // Scrolling comes after the zoom, because the pixel offset of a row depends on the row
        // height.
        shown.showRowsFrom(72);
        const auto texts = textsOf(paintOf(*shown.view->gutter()));
        ASSERT_FALSE(texts.empty());
        for (const PaintRecord& text : texts) {
            EXPECT_TRUE(text.text.startsWith('C')) << text.text.toStdString();
            EXPECT_EQ(text.font.pixelSize(), c.pixelSize) << text.text.toStdString();
        }
    }
}

TEST(KeyboardGutter, ADrumTrackNamesItsDrumKeysAndNothingElse)
{
    ScoreBuilder builder;
    // The flag has to be in the document before scoreFrom reads it.
    builder.song()["tracks"][0]["isPercussionTrack"] = true;
    builder.bar();
    // From pitch 90 down to 35 there are 56 rows of 17 pixels, 952 in all, so the whole range of
    // drum keys is in view.
    ShownView shown(scoreFrom(builder.document()), QSize(900, 2600));
    shown.showRowsFrom(90);
    const auto texts = textsOf(paintOf(*shown.view->gutter()));
    QStringList names;
    for (const PaintRecord& text : texts)
        names << text.text;
    EXPECT_TRUE(names.contains("Acoustic Snare"));
    EXPECT_TRUE(names.contains("Open Triangle"));
    EXPECT_FALSE(names.contains("C4"));
    // Keys outside the drum range stay blank: the numbered fallback name is not painted for them.
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith("MIDI note")) << name.toStdString();

    // Too narrow for the name: it shrinks to six pixels and is then cut short.
    shown.view->gutter()->setFixedWidth(60);
    const auto narrow = textsOf(paintOf(*shown.view->gutter()));
    // Narrowing shortens names but drops none. As an assertion it also ends the test before
    // front() could be called on an empty list.
    ASSERT_EQ(narrow.size(), texts.size());
    // Keys are painted from the lowest up: the first name is note 35's.
    EXPECT_TRUE(narrow.front().text.startsWith("Acou")) << narrow.front().text.toStdString();
    EXPECT_TRUE(narrow.front().text.endsWith(QChar(0x2026))) << narrow.front().text.toStdString();
    EXPECT_EQ(narrow.front().font.pixelSize(), 6);
    EXPECT_EQ(texts.front().text, "Acoustic Bass Drum");
    // At the full width the size is the usual 11 for a row of 17, so the six pixels above come
    // from the width alone.
    EXPECT_EQ(texts.front().font.pixelSize(), 11);
}

TEST(KeyboardGutter, KeysNoStringReachesAreGreyAndTakeNoNote)
{
    ScoreBuilder builder;
    builder.bar();
    ShownView shown(scoreFrom(builder.document()), QSize(900, 2600));
    shown.showRowsFrom(100);
    const auto records = paintOf(*shown.view->gutter());
    const double row = shown.canvas().rowHeight();
    const int scroll = shown.view->scrollArea()->verticalScrollBar()->value();
    const tesk::pianoRoll::GutterColors& colors = tesk::pianoRoll::gutterColors(false);
    // Finds a key's fill by its rectangle: flush with the left edge, one row high and with its top
    // at the pitch's row less the scroll. If none matches, the invalid colour returned equals no
    // expected colour and the check fails.
    const auto keyFill = [&](int pitch) {
        const double top = (127 - pitch) * row - scroll;
        for (const PaintRecord& record : records)
            if (record.kind == PaintRecord::Rect && std::abs(record.bounds.top() - top) < 0.01
                && record.bounds.left() == 0 && std::abs(record.bounds.height() - row) < 0.01)
                return record.brush.color();
        return QColor();
    };
    // The range runs from the open low E, 40, to 64 + 24 = 88. The keys one step outside, 39 and
    // 89, cover the grey of a black and of a white key.
    EXPECT_EQ(keyFill(39), colors.blackKeyUnplayable);  // below the low E
    EXPECT_EQ(keyFill(40), colors.whiteKey);
    EXPECT_EQ(keyFill(88), colors.whiteKey);  // the 24th fret of the high E
    EXPECT_EQ(keyFill(89), colors.whiteKeyUnplayable);
    EXPECT_EQ(keyFill(61), colors.blackKey);

    const auto keyPoint = [&](int pitch) {
        return QPoint(40, static_cast<int>((127 - pitch + 0.5) * row - scroll));
    };
    QTest::mouseClick(shown.view->gutter(), Qt::LeftButton, Qt::NoModifier, keyPoint(89));
    EXPECT_TRUE(shown.recorder.edits.empty());
    QTest::mouseClick(shown.view->gutter(), Qt::LeftButton, Qt::NoModifier, keyPoint(52));
    ASSERT_EQ(shown.recorder.edits.size(), 1u);
    const PianoRollEdit& entered = shown.recorder.edits[0];
    EXPECT_EQ(entered.kind, PianoRollEdit::Insert);
    EXPECT_EQ(entered.targetPitch, 52);
    // Tick 960 is the start of the first bar, where the cursor still stands: the key clicked gives
    // just the pitch, the cursor gives the place.
    EXPECT_EQ(entered.targetTick, 960);
    EXPECT_EQ(entered.length, 240);
    EXPECT_EQ(shown.canvas().cursorPitch(), 52);
}

TEST(KeyboardGutter, AShiftRightClickAddsAPitchsNotesWithoutMovingTheCursor)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(2), {note(1, 0)})).beat(beat(duration(2), {note(2, 0)}));
    ShownView shown(scoreFrom(builder.document()));
    shown.showRowsFrom(72);
    const double row = shown.canvas().rowHeight();
    const int scroll = shown.view->scrollArea()->verticalScrollBar()->value();
    const auto keyPoint = [&](int pitch) { return QPoint(40, static_cast<int>((127 - pitch + 0.5) * row - scroll)); };
    // A plain right click first puts the cursor on the E4 at tick 960. The shifted click on 59,
    // whose note starts at tick 2880, then has a known cursor to leave alone.
    QTest::mouseClick(shown.view->gutter(), Qt::RightButton, Qt::NoModifier, keyPoint(64));
    EXPECT_EQ(shown.canvas().selection.size(), 1);
    EXPECT_EQ(shown.canvas().cursorTick(), 960);
    EXPECT_EQ(shown.canvas().cursorPitch(), 64);
    QTest::mouseClick(shown.view->gutter(), Qt::RightButton, Qt::ShiftModifier, keyPoint(59));
    EXPECT_EQ(shown.canvas().selection.size(), 2);
    EXPECT_EQ(shown.canvas().cursorPitch(), 64);
}

// Bar 2 opens a repeat that bar 3 closes, bar 4 opens another, bar 5 has a marker and a key change.
std::shared_ptr<tesk::Score> signedBars()
{
    ScoreBuilder builder;
    for (int bar = 0; bar < 6; ++bar)
        builder.bar();
    Json& headers = builder.song()["measureHeaders"];
    // Headers count from 0, so headers[1] is bar 2.
    headers[1]["isRepeatOpen"] = true;
    headers[2]["repeatClose"] = 1;
    headers[3]["isRepeatOpen"] = true;
    headers[3]["repeatAlternative"] = 1;
    // Starting from the default marker supplies the members that the test does not set itself.
    headers[4]["marker"] = tesk::editing::defaults().at("Marker");
    headers[4]["marker"]["title"] = "Chorus with a very long name that cannot possibly fit above one bar";
    headers[4]["marker"]["color"] = Json{{"$type", "Color"}, {"r", 0}, {"g", 128}, {"b", 0}};
    headers[4]["keySignature"]["value"] = Json::array({2, 0});
    headers[5]["direction"] = Json{{"$type", "Direction"}, {"name", "Coda"}};
    return scoreFrom(builder.document());
}

TEST(BarRuler, BarLinesShowRepeatsEndingsMarkersAndTheEnd)
{
    const auto score = signedBars();
    // The view is wide enough for all six bars, so that the final sign is painted as well.
    ShownView shown(score, QSize(1900, 300));
    ASSERT_EQ(shown.canvas().measureX().size(), 6u);
    const auto records = paintOf(*shown.view->ruler());
    const tesk::pianoRoll::RulerColors& colors = tesk::pianoRoll::rulerColors(false);
    const double h = shown.view->ruler()->height();
    // Boundary n is the left edge of bar n + 1. The canvas has one position for each bar start, so
    // boundary 6, the right edge of the last bar, comes from endX.
    const auto boundaryX = [&](int boundary) {
        return boundary < 6 ? shown.canvas().measureX()[static_cast<std::size_t>(boundary)] : shown.canvas().endX();
    };
    // The vertical lines drawn at x, as (width, colour).
    const auto linesAt = [&](double x) {
        std::vector<std::pair<double, QColor>> found;
        for (const PaintRecord& record : records)
            if (record.kind == PaintRecord::Line && std::abs(record.line.x1() - x) < 0.01
                && std::abs(record.line.x2() - x) < 0.01)
                found.emplace_back(record.pen.widthF(), record.pen.color());
        return found;
    };
    // Repeat dots come in pairs, 3.7 pixels above and below the middle of the ruler. The outer abs
    // folds both onto one distance, so a complete sign counts 2.
    const auto dotsAt = [&](double x) {
        int count = 0;
        for (const PaintRecord& record : records)
            if (record.kind == PaintRecord::Ellipse && std::abs(record.bounds.center().x() - x) < 0.01
                && std::abs(std::abs(record.bounds.center().y() - h / 2) - 3.7) < 0.01)
                ++count;
        return count;
    };
    using Lines = std::vector<std::pair<double, QColor>>;
    const QColor sign = colors.repeatSign;
    // Bar 2 opens a repeat: a thick and a thin line and two dots after them; bar 3 begins with a plain line.
    EXPECT_EQ(linesAt(boundaryX(1) + 0), (Lines{{2.8, sign}}));
    EXPECT_EQ(linesAt(boundaryX(1) + 3.5), (Lines{{1.0, sign}}));
    EXPECT_EQ(dotsAt(boundaryX(1) + 7.5), 2);
    // Bar 1 closes no repeat, so the left side of the boundary stays free of dots.
    EXPECT_EQ(dotsAt(boundaryX(1) - 7.5), 0);
    // The close set on bar 3 belongs to its right edge, boundary 3; its left edge is an ordinary
    // bar line.
    EXPECT_EQ(linesAt(boundaryX(2)), (Lines{{1.5, colors.plainBarLine}}));
    // Closing bar 3 and opening bar 4 in one sign: dots on both sides of one thick line.
    EXPECT_EQ(linesAt(boundaryX(3) - 3.5), (Lines{{1.0, sign}}));
    EXPECT_EQ(linesAt(boundaryX(3)), (Lines{{2.8, sign}}));
    EXPECT_EQ(linesAt(boundaryX(3) + 3.5), (Lines{{1.0, sign}}));
    EXPECT_EQ(dotsAt(boundaryX(3) - 7.5), 2);
    EXPECT_EQ(dotsAt(boundaryX(3) + 7.5), 2);
    // A marker and a key change: a double line.
    EXPECT_EQ(linesAt(boundaryX(4) - 3), (Lines{{1.15, sign}}));
    EXPECT_EQ(linesAt(boundaryX(4) + 1.5), (Lines{{1.15, sign}}));
    // The end: a thin and a thick line.
    EXPECT_EQ(linesAt(boundaryX(6) - 3.5), (Lines{{1.0, sign}}));
    EXPECT_EQ(linesAt(boundaryX(6)), (Lines{{2.8, sign}}));

    QStringList numbers;
    QStringList titles;
    QColor markerPen;
    // A text that reads as an integer is a bar number, the rest are titles. markerPen keeps the
    // pen of the last title, which is clear only because exactly one is asserted below.
    for (const PaintRecord& text : textsOf(records)) {
        bool isNumber = false;
        text.text.toInt(&isNumber);
        if (isNumber) {
            numbers << text.text;
        } else {
            titles << text.text;
            markerPen = text.pen.color();
        }
    }
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4", "5", "6"}));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles[0].startsWith("Chorus with"));
    // The ellipsis shows that the long title was cut to the room it has.
    EXPECT_TRUE(titles[0].endsWith(QChar(0x2026)));
    EXPECT_EQ(markerPen, QColor(0, 128, 0));
    // One ending icon (bar 4) and one direction icon (bar 6).
    int icons = 0;
    // Icons are told by their drawn width of 15 pixels; each match adds 1 to the count.
    for (const PaintRecord& record : records)
        icons += record.kind == PaintRecord::Pixmap && std::abs(record.bounds.width() - 15) < 0.01;
    EXPECT_EQ(icons, 2);
}

TEST(BarRuler, ClicksMoveTheCursorToABarOrSelectItsNotes)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(1, 0)}));
    builder.bar().beat(beat(duration(2), {note(1, 3)})).beat(beat(duration(2), {note(2, 1)}));
    ShownView shown(scoreFrom(builder.document()));
    PianoRollRuler& ruler = *shown.view->ruler();
    // Ruler and canvas share their x positions here, so a bar's canvas position plus 20 pixels is
    // a point inside that bar on the ruler.
    const int secondBar = static_cast<int>(shown.canvas().measureX()[1]) + 20;
    QTest::mouseClick(&ruler, Qt::LeftButton, Qt::NoModifier, QPoint(secondBar, 10));
    QCoreApplication::processEvents();
    // Bar 2 starts one whole bar after the first tick: 960 + 3840 = 4800.
    EXPECT_EQ(shown.canvas().cursorTick(), 4800);
    EXPECT_EQ(shown.canvas().cursorMeasure(), 1);
    EXPECT_TRUE(shown.canvas().selection.isEmpty());
    QTest::mouseClick(&ruler, Qt::RightButton, Qt::NoModifier, QPoint(secondBar, 10));
    EXPECT_EQ(shown.canvas().selection.size(), 2);
    // String 1 at fret 3 is 64 + 3 = 67 at tick 4800; the other note, pitch 60, starts at 6720.
    EXPECT_EQ(shown.canvas().cursorPitch(), 67);  // the earlier of bar 2's notes
    QTest::mouseClick(&ruler, Qt::RightButton, Qt::ShiftModifier, QPoint(20, 10));
    // Shift adds bar 1's single note to the two already selected, and the cursor stays in bar 2.
    EXPECT_EQ(shown.canvas().selection.size(), 3);
    EXPECT_EQ(shown.canvas().cursorMeasure(), 1);
    // Right of the last bar nothing happens.
    QTest::mouseClick(&ruler, Qt::LeftButton, Qt::NoModifier, QPoint(static_cast<int>(shown.canvas().endX()) + 30, 10));
    // A left click past the end also leaves the selection as it was.
    EXPECT_EQ(shown.canvas().selection.size(), 3);
    EXPECT_EQ(shown.canvas().cursorMeasure(), 1);
}

TEST(BarRuler, MistypedMarkerMembersTakeTheirDefaults)
{
    ScoreBuilder builder;
    builder.bar().bar();
    Json& headers = builder.song()["measureHeaders"];
    headers[1]["marker"] = tesk::editing::defaults().at("Marker");
    headers[1]["marker"]["title"] = "Verse";
    // Each component is judged by itself: r is text and becomes 255, g is a number and stays 40, b
    // is absent and becomes 0.
    headers[1]["marker"]["color"] = Json{{"r", "red"}, {"g", 40}};
    ShownView shown(scoreFrom(builder.document()), QSize(1200, 300));
    // The pen starts out as an invalid colour, so the check fails if no text "Verse" is painted.
    QColor pen;
    for (const PaintRecord& text : textsOf(paintOf(*shown.view->ruler())))
        if (text.text == "Verse")
            pen = text.pen.color();
    EXPECT_EQ(pen, QColor(255, 40, 0));
    // A title that is no text draws no title.
    shown.score->document["song"]["measureHeaders"][1]["marker"]["title"] = 7;
    // The score has two bars, so a painted "7" could not be a bar number.
    for (const PaintRecord& text : textsOf(paintOf(*shown.view->ruler())))
        EXPECT_NE(text.text, "7");
}

}

