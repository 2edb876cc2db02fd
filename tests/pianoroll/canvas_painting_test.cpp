// What the canvas paints: the background alone without notes, key and scale stripes, the grid, note colours and
// labels, effect icons that fit, arrows toward notes out of view, the shading after the track and the previews
// of a gesture under way.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include "pianoroll/piano_roll_colors.h"
#include "tests/common/pointer_events.h"
#include "tests/pianoroll/piano_roll_fixture.h"
#include "tests/view/recording_paint_device.h"

namespace {

using namespace tesk::testing;
using tesk::pianoRoll::canvasColors;

// Renders canvases off screen and checks the painting in two ways. recordedPaint keeps the single
// draw calls with their pens, brushes and places, so lines, labels and shapes can be told apart
// even where they overlap; pixelAt reads the colour left on top once everything is painted. Scores
// come from JSON through oneBar or a ScoreBuilder. A canvas set up directly gets a plain pointer,
// so the test keeps the score in a local for as long as it paints. Places of rows and notes are
// computed from the canvas's own row height, note rectangles and end position.
std::vector<PaintRecord> recordedPaint(QWidget& widget, QRect area)
{
    RecordingPaintDevice device(widget.width(), widget.height());
    // With DrawChildren alone Qt leaves out the window background, so the records hold just what
    // the widget and its children paint themselves.
    widget.render(&device, QPoint(), QRegion(area), QWidget::DrawChildren);
    std::vector<PaintRecord> records = device.records();
    for (PaintRecord& record : records) {
        // render puts the top left corner of the area at the device's origin. Shifting back gives
        // widget coordinates: for an area starting at x 100, a line at x 110 is recorded at 10 and
        // returned as 110.
        record.bounds.translate(area.topLeft());
        record.line.translate(area.topLeft());
    }
    return records;
}

// The colour the widget paints at one point.
QColor pixelAt(QWidget& widget, QPoint at)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(QRect(at, QSize(1, 1))));
    // QColor drops the alpha of a plain pixel value, so a point that nothing painted would read as
    // black, not as transparent.
    return QColor(image.pixel(0, 0));
}

std::shared_ptr<tesk::Score> oneBar(std::initializer_list<Json> beats, const Json& color = Json())
{
    ScoreBuilder builder;
    builder.bar();
    for (const Json& each : beats)
        builder.beat(each);
    // A null colour removes the member instead of storing null, which gives a track without a
    // colour of its own.
    if (color.is_null())
        builder.song()["tracks"][0].erase("color");
    else
        builder.song()["tracks"][0]["color"] = color;
    return scoreFrom(builder.document());
}

// The components go in unchecked, so that 300 or -4 reach the canvas and its own limiting can be
// tested.
Json colour(int r, int g, int b)
{
    return Json{{"$type", "Color"}, {"r", r}, {"g", g}, {"b", b}};
}

// The middle of a pitch row, a little into the first grid cell after tick 1200 (clear of grid lines and cursor).
QPoint rowSample(const PianoRollCanvas& canvas, int pitch)
{
    // Rows run down from pitch 127 at the top, and the half puts the point in the middle: with
    // rows 17 pixels high, pitch 61 gives (127 - 61 + 0.5) * 17 = 1130.5, cut to 1130.
    return QPoint(static_cast<int>(canvas.xForTick(1200) + 5), static_cast<int>((127 - pitch + 0.5) * canvas.rowHeight()));
}

TEST(CanvasPainting, WithoutAScoreOnlyTheBackgroundIsPainted)
{
    PianoRollCanvas canvas;
    canvas.resize(900, 300);
    const QColor base = canvas.palette().color(QPalette::Base);
    for (const QPoint at : {QPoint(0, 0), QPoint(450, 150), QPoint(899, 299)})
        EXPECT_EQ(pixelAt(canvas, at), base);
    // Pixels at three points could miss a line or a label elsewhere; the records would show it as
    // another kind.
    const auto records = recordedPaint(canvas, QRect(0, 0, 900, 300));
    for (const PaintRecord& record : records)
        EXPECT_EQ(record.kind, PaintRecord::Rect);
}

struct StripeCase {
    const char* name;
    PianoRollCanvas::Stripes stripes;
    QColor blackKey;  // row of C#4
    QColor whiteKey;  // row of D4
};

TEST(CanvasPainting, RowsAreTintedForBlackKeysOrForTheScaleShown)
{
    const auto score = oneBar({rest(duration(1))});
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    PianoRollCanvas::Stripes major;
    // Bit n stands for the pitch n semitones above C. Bits 0, 2, 4, 5, 7, 9 and 11 are set: D4 is
    // 62 and 62 % 12 = 2, so it is in the scale, while C#4 is 61 and bit 1 is clear.
    major.scaleMask = 0b101010110101;
    PianoRollCanvas::Stripes full = major;
    full.scaleStripeOpacity = 100;
    PianoRollCanvas::Stripes none;
    none.keyStripeOpacity = -20;
    // The expected colours are rounded blends over the row's ground. Black at 15 % over 0xfa (250)
    // leaves 250 * 0.85 = 212.5, so 213. With a scale the ground is 0xf6, 0xf8, 0xfc: at 25 %
    // green becomes 248 * 0.75 + 85 * 0.25 = 207.25, so 207, and at 100 % just the tint is left.
    const StripeCase cases[] = {
        {"black keys at 15 %", {}, QColor(213, 213, 215), QColor(0xfa, 0xfb, 0xfd)},
        {"below 0 % no tint", none, QColor(0xfa, 0xfb, 0xfd), QColor(0xfa, 0xfb, 0xfd)},
        {"C major at 25 %", major, QColor(0xf6, 0xf8, 0xfc), QColor(185, 207, 253)},
        {"C major at 100 %", full, QColor(0xf6, 0xf8, 0xfc), QColor(0x00, 0x55, 0xff)},
    };
    for (const StripeCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.stripes = c.stripes;
        EXPECT_EQ(pixelAt(canvas, rowSample(canvas, 61)), c.blackKey);
        EXPECT_EQ(pixelAt(canvas, rowSample(canvas, 62)), c.whiteKey);
    }
}

TEST(CanvasPainting, GridLinesFollowTheInsertionLengthWithQuartersAndBarsStrongerAndTheEndShaded)
{
    const auto score = oneBar({rest(duration(1))});
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    // The third argument is the insertion length: 480 ticks put a grid line at every half quarter
    // of the 3840 tick bar.
    canvas.setViewState(0, 0, 480, 0, 1.0, 1.0);
    const auto records = recordedPaint(canvas, QRect(0, 0, canvas.width(), 400));
    const tesk::pianoRoll::CanvasColors& colors = canvasColors(false);
    std::map<int, std::pair<double, QColor>> lines;
    // Vertical lines that start at y 0 are keyed by their distance from the left edge in ticks. A
    // later line at the same place replaces the earlier one in the map, as it covers it on screen.
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Line && record.line.x1() == record.line.x2() && record.line.y1() == 0)
            lines[static_cast<int>(std::round(record.line.x1() / canvas.pixelsPerTick()))] = {record.pen.widthF(),
                                                                                          record.pen.color()};
    const std::map<int, std::pair<double, QColor>> expected{
        {0, {2, colors.barLine}},        {480, {1, colors.gridLine}},    {960, {1, colors.quarterLine}},
        {1440, {1, colors.gridLine}},    {1920, {1, colors.quarterLine}}, {2400, {1, colors.gridLine}},
        {2880, {1, colors.quarterLine}}, {3360, {1, colors.gridLine}},    {3840, {2, colors.endLine}},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pixelAt(canvas, QPoint(static_cast<int>(canvas.endX()) + 20, 10)), colors.afterEnd);
}

TEST(CanvasPainting, NotesTakeTheTrackColourTheSelectionItsComplementAndALegibleLabel)
{
    // No colour gives the default fill, and components outside 0 to 255 are limited: 300 becomes
    // 255 and -4 becomes 0.
    const std::pair<Json, QColor> fills[] = {{Json(), QColor(0x75, 0xab, 0xde)}, {colour(255, 255, 0), QColor(255, 255, 0)},
                                             {colour(0, 0, 255), QColor(0, 0, 255)}, {colour(300, -4, 9), QColor(255, 0, 9)}};
    for (const auto& [color, fill] : fills) {
        SCOPED_TRACE(color.dump());
        const auto score = oneBar({beat(duration(1), {note(1, 5)})}, color);
        PianoRollCanvas canvas;
        canvas.setScore(score.get());
        canvas.setCursorPosition(0, 4000, false, 0);  // the cursor box out of the way
        EXPECT_EQ(canvas.trackColor(0), fill);
        const QRectF box = canvas.items()[0].rect;
        const QPoint inside(static_cast<int>(box.right() - 10), static_cast<int>(box.center().y()));
        EXPECT_EQ(pixelAt(canvas, inside), fill);
        const auto records = recordedPaint(canvas, box.toAlignedRect());
        const auto labels = [&records] {
            std::vector<PaintRecord> found;
            for (const PaintRecord& record : records)
                if (record.kind == PaintRecord::Text)
                    found.push_back(record);
            return found;
        }();
        ASSERT_EQ(labels.size(), 1u);
        // The label is the string number, not the fret: the note is on string 1 at fret 5.
        EXPECT_EQ(labels[0].text, "1");
        // The weighted brightness decides the label's colour. The default fill gives about 163 and
        // yellow about 237, so their labels are dark; blue gives about 18 and the limited red
        // about 55, so theirs are white.
        const double luminance = 0.2126 * fill.red() + 0.7152 * fill.green() + 0.0722 * fill.blue();
        EXPECT_EQ(labels[0].pen.color(), luminance < 145 ? QColor(Qt::white) : QColor(0x14, 0x16, 0x1c));

        // The cursor box follows the selected note, so its fill is read from the note's own shape.
        canvas.selectAll();
        const QColor complement(255 - fill.red(), 255 - fill.green(), 255 - fill.blue());
        int shapes = 0;
        for (const PaintRecord& record : recordedPaint(canvas, box.toAlignedRect()))
            if (record.kind == PaintRecord::Path && record.bounds.contains(box.center())) {
                EXPECT_EQ(record.brush.color(), complement);
                EXPECT_EQ(record.pen.color(), QColor(Qt::white));
                ++shapes;
            }
        // Without this count the loop above would pass when no shape was painted at all.
        EXPECT_EQ(shapes, 1);
    }
    EXPECT_EQ(QColor(255 - 0x75, 255 - 0xab, 255 - 0xde), QColor(0x8a, 0x54, 0x21));
}

TEST(CanvasPainting, EffectIconsThatDoNotFitAreDroppedAndMissingOnesKeepTheirPlace)
{
    Json marked = note(1, 5);
    marked["effect"]["palmMute"] = true;
    marked["effect"]["letRing"] = true;
    marked["effect"]["vibrato"] = true;
    Json shortMarked = marked;
    // The lengths fill the bar: 1920 + 240 + 1440 + 240 = 3840 ticks. The second note carries the
    // same effects but is an eighth as long as the first, too short for an icon.
    const auto score = oneBar({beat(duration(2), {marked}), beat(duration(16), {shortMarked}), rest(duration(4, true)),
                               rest(duration(16))});
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon icon(red);
    canvas.effectIcon = [&icon](const QString& id) { return id == "NoteEffect_LetRing" ? QIcon() : icon; };
    canvas.setCursorPosition(0, 4000, false, 0);
    const auto records = recordedPaint(canvas, canvas.rect());
    std::vector<QRectF> icons;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Pixmap)
            icons.push_back(record.bounds);
    ASSERT_EQ(canvas.items().size(), 2);
    const QRectF box = canvas.items()[0].rect;
    ASSERT_EQ(icons.size(), 2u);  // palm mute and vibrato on the long note; the let-ring icon is missing
    for (const QRectF& drawn : icons) {
        EXPECT_TRUE(box.contains(drawn)) << drawn.x();
        EXPECT_EQ(drawn.width(), 12);
    }
    // An effect takes a slot of 12 pixels and a gap of 1. Vibrato sits two slots after palm mute,
    // 26 pixels on; if the missing icon gave up its place, the distance would be 13.
    EXPECT_EQ(icons[1].left() - icons[0].left(), 2 * (12 + 1));
}

TEST(CanvasPainting, ArrowsPointAtShownNotesOutOfViewButNotAtHiddenTracks)
{
    ScoreBuilder builder;
    builder.track();
    builder.bar();
    // Open strings 6 and 5 are pitches 40 and 45; on the other track, fret 20 of strings 1 to 3
    // gives 84, 79 and 75.
    builder.onTrack(0).beat(beat(duration(1), {note(6, 0), note(5, 0)}));
    builder.onTrack(1).beat(beat(duration(1), {note(1, 20), note(2, 20), note(3, 20)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    canvas.setMultitrack(true, {1});
    // The visible band shows pitches 70 down to about 59: the guitar's low notes lie below it, the hidden track's
    // high notes above it.
    const int top = static_cast<int>((127 - 70) * canvas.rowHeight());
    canvas.setScrollState(top, 200);
    const auto countArrows = [&] {
        int arrows = 0;
        for (const PaintRecord& record : recordedPaint(canvas, QRect(0, top, 400, 200)))
            arrows += record.kind == PaintRecord::Polygon;
        return arrows;
    };
    // The two low notes start at the same tick and share one arrow. Likewise the three high notes
    // add just one once their track is shown.
    EXPECT_EQ(countArrows(), 1);
    canvas.setMultitrack(true, {});
    EXPECT_EQ(countArrows(), 2);
}

TEST(CanvasPainting, TheInsertionPreviewShowsOnlyWhileTheButtonIsHeld)
{
    ShownView shown(oneBar({rest(duration(1))}));
    shown.showRowsFrom(72);
    PianoRollCanvas& canvas = shown.canvas();
    const QPoint cell = shown.at(1920, 62);
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, cell);
    const QColor outline = canvasColors(false).insertionPreview;
    const auto previews = [&] {
        int count = 0;
        for (const PaintRecord& record : recordedPaint(canvas, canvas.rect()))
            count += record.pen.color() == outline && record.pen.widthF() == 1.2;
        return count;
    };
    // Press and release are sent apart so that the canvas can be painted while the button is down.
    sendPointerEvent(&canvas, cell, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    EXPECT_EQ(previews(), 1);
    sendPointerEvent(&canvas, cell, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(previews(), 0);
    ASSERT_EQ(shown.recorder.edits.size(), 1u);
}

}
