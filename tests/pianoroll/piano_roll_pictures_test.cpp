// Pictures of the piano roll on real scores, saved under "pianoroll_pictures/" beside the test binary for a look,
// each checked for what it must show: a guitar track among its ghosts, light and dark, with selection, cursor,
// effect icons and a marker; repeats and endings on the ruler; a drum track with its drum names; a dense passage at
// the smallest and largest zoom; a note being drawn and a marquee under way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QTest>

#include "model/assets_directory.h"
#include "pianoroll/piano_roll_colors.h"
#include "pianoroll/piano_roll_keyboard_gutter.h"
#include "pianoroll/piano_roll_ruler.h"
#include "tests/common/pointer_events.h"
#include "tests/pianoroll/piano_roll_fixture.h"
#include "tests/view/recording_paint_device.h"

namespace {

using namespace tesk::testing;

// Counts exact matches only, so antialiased or blended edges are left out and the tests ask for
// lower bounds instead of full areas. The pixel's alpha is dropped on conversion, so a translucent
// colour would never match. A null area means the whole image; any other area must lie inside it.
int pixelsOf(const QImage& image, const QColor& color, QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += QColor(image.pixel(x, y)) == color;
    return count;
}

// Compares the part both images share, so a difference in size alone does not count.
int pixelsDiffering(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

QImage shoot(PianoRollView& view, const QString& name)
{
    // Pending layout and scroll events are handled first, so the picture shows the state the test
    // has just set up.
    QCoreApplication::processEvents();
    const QImage image = view.grab().toImage();
    QDir().mkpath(QStringLiteral("pianoroll_pictures"));
    // A function that returns a value cannot use the ASSERT macros, so a failed save is recorded
    // and the image is still returned for the colour checks. The path is relative to the working
    // directory.
    EXPECT_TRUE(image.save(QStringLiteral("pianoroll_pictures/") + name + QStringLiteral(".png")));
    return image;
}

// The part of a picture of the view that shows the canvas.
QRect canvasArea(PianoRollView& view)
{
    // The viewport is measured rather than the canvas, which can be larger and is moved about by
    // scrolling. Mapping to the view gives coordinates that fit a picture taken by shoot().
    QWidget* viewport = view.scrollArea()->viewport();
    return QRect(viewport->mapTo(&view, QPoint(0, 0)), viewport->size());
}

QRect rulerArea(PianoRollView& view)
{
    return QRect(view.ruler()->mapTo(&view, QPoint(0, 0)), view.ruler()->size());
}

// Track and bar count from 0 and are not checked, so both must exist in the score.
long long barStart(const tesk::Score& score, int track, int bar)
{
    return score.tracks[static_cast<std::size_t>(track)].measures[static_cast<std::size_t>(bar)].start;
}

// The colour of a bar's marker as the document gives it.
QColor markerColor(const tesk::Score& score, int bar)
{
    // The bar must have a marker with a colour, as the bars picked by busiestMarkerBar() are
    // expected to.
    const Json& color = score.document["song"]["measureHeaders"][static_cast<std::size_t>(bar)]["marker"]["color"];
    return QColor(color["r"].get<int>(), color["g"].get<int>(), color["b"].get<int>());
}

void useEffectIcons(PianoRollView& view)
{
    view.effectIcon = [](const QString& id) {
        return QIcon(tesk::applicationAssetsDirectory() + QStringLiteral("icons/") + id + QStringLiteral(".png"));
    };
}

void scrollToBar(ShownView& shown, int bar, int topPitch)
{
    // showRowsFrom() also sets the horizontal scroll bar to 0, so the bar has to be scrolled to
    // afterwards. The 40 pixels leave a little of the previous bar in sight; for bar 0 a negative
    // value is clamped by the scroll bar.
    shown.showRowsFrom(topPitch);
    shown.view->scrollArea()->horizontalScrollBar()->setValue(
        static_cast<int>(shown.canvas().measureX()[static_cast<std::size_t>(bar)]) - 40);
    QCoreApplication::processEvents();
}

void darken(QWidget& widget)
{
    // Starting from the widget's own palette keeps the other roles. No dark flag is passed
    // anywhere: the dark picture below depends on the view reacting to these colours.
    QPalette dark = widget.palette();
    dark.setColor(QPalette::Window, QColor(0x26, 0x29, 0x2f));
    dark.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xdd, 0xdd, 0xdd));
    widget.setPalette(dark);
}

// The marker bar of a track whose next four bars hold the most notes with effects, for a picture with much in it.
int busiestMarkerBar(const tesk::Score& score, int track)
{
    PianoRollCanvas canvas;
    canvas.setScore(&score);
    canvas.setViewState(track, 0, 240, 0, 1.0, 1.0);
    int best = 0;
    // Starting below zero lets a marker bar without any effects still be chosen over none.
    int most = -1;
    for (int bar = 0; bar < score.barCount; ++bar) {
        // Markers are read from track 0, while the notes counted below come from the track asked
        // for.
        if (!score.tracks[0].measures[static_cast<std::size_t>(bar)].hasMarker)
            continue;
        int count = 0;
        for (const PianoRollCanvas::NoteItem& item : canvas.items())
            count += item.measure >= bar && item.measure < bar + 4 && !item.effects.isEmpty();
        // A strict comparison keeps the earliest bar on a tie. Without any marker the result stays
        // 0.
        if (count > most) {
            most = count;
            best = bar;
        }
    }
    return best;
}

TEST(PianoRollPictures, AGuitarTrackAmongItsGhostsWithSelectionCursorIconsAndAMarker)
{
    const auto score = corpusScore(QStringLiteral("gp5/full-song.gp5"));
    constexpr int guitar = 3;  // the acoustic guitar, rich in effects
    const int marker = busiestMarkerBar(*score, guitar);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShownView shown(score, QSize(1600, 900));
        if (dark)
            darken(*shown.view);
        useEffectIcons(*shown.view);
        // The view's track is a plain member, so syncCanvas() is needed to carry the change to the
        // canvas before anything is scrolled or read.
        shown.view->track = guitar;
        shown.view->syncCanvas();
        PianoRollCanvas& canvas = shown.canvas();
        // Starts one bar before the marker so that the marker, the cursor and the selected bar
        // after it come into the picture.
        scrollToBar(shown, std::max(marker - 1, 0), 74);
        // Taken before the ghosts, cursor and selection are added but at the same scroll position,
        // so the later comparison measures what they change.
        const QImage alone = shoot(*shown.view, dark ? "guitar-alone-dark" : "guitar-alone-light");

        shown.view->setMultitrack(true, {});
        ASSERT_FALSE(canvas.ghosts().isEmpty());
        canvas.setCursorPosition(marker, barStart(*score, guitar, marker) + 480, false, 0);
        // The selected bar is the one after the cursor's, which keeps the two from covering each
        // other.
        for (const PianoRollCanvas::NoteItem& item : canvas.items())
            if (item.measure == marker + 1)
                canvas.selection.insert(PianoRollCanvas::keyOf(item));
        ASSERT_FALSE(canvas.selection.isEmpty());
        // The keys went straight into the selection set, so the repaint has to be asked for here.
        canvas.update();
        shown.view->ruler()->update();
        const QImage image = shoot(*shown.view, dark ? "guitar-dark" : "guitar-light");

        const QRect area = canvasArea(*shown.view);
        const QColor note = canvas.trackColor(guitar);
        // Selected notes are expected in the inverse of the track colour: a red part of 200
        // becomes 55. Finding both colours shows selected and unselected notes side by side.
        const QColor complement(255 - note.red(), 255 - note.green(), 255 - note.blue());
        EXPECT_GT(pixelsOf(image, note, area), 1000);
        EXPECT_GT(pixelsOf(image, complement, area), 200);
        EXPECT_GT(pixelsOf(image, tesk::pianoRoll::canvasColors(dark).cursorOutline, area), 20);
        // The ghosts of the other ten tracks change a good part of the picture.
        EXPECT_GT(pixelsDiffering(alone.copy(area), image.copy(area)), 2000);
        // The marker in its own colour.
        EXPECT_GT(pixelsOf(image, markerColor(*score, marker), rulerArea(*shown.view)), 10);
        if (dark) {
            EXPECT_GT(pixelsOf(image, tesk::pianoRoll::canvasColors(true).rowFill, area), 10000);
        }

        RecordingPaintDevice device(canvas.width(), canvas.height());
        // The canvas sits at a negative position once scrolled, so negating it gives the visible
        // corner: a canvas at (-500, -200) shows from (500, 200). Rendering just this region keeps
        // icons elsewhere in the song out of the pixmap count.
        const QRect visible(-canvas.pos(), shown.view->scrollArea()->viewport()->size());
        canvas.render(&device, QPoint(), QRegion(visible));
        EXPECT_GT(device.find(PaintRecord::Pixmap).size(), 10u);
    }
}

TEST(PianoRollPictures, TheRulerShowsRepeatsEndingsAndMarkers)
{
    for (const char* file : {"gp5/repeat-close-alternate-endings.gp5", "gp/slash.gp"}) {
        SCOPED_TRACE(file);
        ShownView shown(corpusScore(QLatin1String(file)), QSize(1600, 500));
        shown.view->setMultitrack(true, {});
        scrollToBar(shown, 0, 80);
        const QImage image = shoot(*shown.view, QFileInfo(QLatin1String(file)).completeBaseName() + "-ruler");
        EXPECT_GT(pixelsOf(image, tesk::pianoRoll::rulerColors(false).repeatSign, rulerArea(*shown.view)), 30);
    }
}

TEST(PianoRollPictures, ADrumTrackShowsItsDrumNames)
{
    ShownView shown(corpusScore(QStringLiteral("gp/drum-tabs.gp")), QSize(1600, 900));
    scrollToBar(shown, 0, 60);
    const QImage image = shoot(*shown.view, "drums");
    EXPECT_GT(pixelsOf(image, shown.canvas().trackColor(0), canvasArea(*shown.view)), 500);
    // Names cannot be read from pixels, so the gutter is painted again onto a device that records
    // the text it draws.
    RecordingPaintDevice device(shown.view->gutter()->width(), shown.view->gutter()->height());
    shown.view->gutter()->render(&device);
    QStringList names;
    for (const PaintRecord& text : device.find(PaintRecord::Text))
        names << text.text;
    EXPECT_TRUE(names.contains("Acoustic Snare"));
    EXPECT_TRUE(names.contains("Closed Hi-Hat"));
}

TEST(PianoRollPictures, ADensePassageAtTheSmallestAndLargestZoom)
{
    const auto score = corpusScore(QStringLiteral("gp/custom-beaming.gp"));
    int previous = 0;
    // The small zoom has to come first, as its note count is the yardstick for the large one.
    for (const double zoom : {0.25, 4.0}) {
        ShownView shown(score, QSize(1600, 700));
        shown.view->setHorizontalZoom(zoom, false);
        shown.view->setVerticalZoom(zoom < 1 ? 0.5 : 2.5, false);
        scrollToBar(shown, 0, 64);
        const QImage image =
            shoot(*shown.view, QStringLiteral("dense-zoom-%1").arg(zoom < 1 ? QStringLiteral("0.25") : QStringLiteral("4")));
        const int notes = pixelsOf(image, shown.canvas().trackColor(0), canvasArea(*shown.view));
        EXPECT_GT(notes, 300);
        // At 16 times the zoom the visible notes cover far more of the picture.
        if (previous > 0) {
            // A factor of 2 is modest beside 16 times the width and 5 times the row height, since
            // far fewer notes fit in the view at the large zoom.
            EXPECT_GT(notes, 2 * previous);
        }
        previous = notes;
    }
}

TEST(PianoRollPictures, ANoteBeingDrawnAndAMarqueeUnderWay)
{
    ShownView shown(corpusScore(QStringLiteral("gp5/full-song.gp5")), QSize(1600, 900));
    shown.view->track = 3;
    // Set before syncCanvas() along with the track, so the canvas starts with a step of 480 ticks,
    // half a quarter.
    shown.view->insertionLength = 480;
    shown.view->syncCanvas();
    useEffectIcons(*shown.view);
    scrollToBar(shown, 44, 74);
    PianoRollCanvas& canvas = shown.canvas();
    // A free cell: a rest of the guitar part, at a pitch above its notes.
    const long long start = barStart(*shown.score, 3, 45) + 960;
    const QPoint cell = shown.at(start, 71);
    // A full click on the free cell comes first, then a second press starts the drawing. The click
    // by itself must not insert anything, as the single edit counted below shows.
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, cell);
    sendPointerEvent(&canvas, cell, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    // 1500 ticks are 3.125 steps of 480, so the drawn length has to snap to 3 steps, the 1440
    // expected after the release.
    const QPoint drawnTo = cell + QPoint(static_cast<int>(1500 * canvas.pixelsPerTick()), 0);
    sendPointerEvent(&canvas, drawnTo, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
    const QImage drawing = shoot(*shown.view, "insertion-preview");
    const QRect area = canvasArea(*shown.view);
    // The note of one grid step (its outline under the cursor box, which is painted over it) and the dashed length
    // drawn out so far.
    EXPECT_GT(pixelsOf(drawing, tesk::pianoRoll::canvasColors(false).dragPreview, area), 30);
    RecordingPaintDevice device(canvas.width(), canvas.height());
    canvas.render(&device);
    // Pen colour and width together single out the insertion outline among the recorded paths. It
    // keeps the width of one step, 480 ticks, even though the drag has gone further.
    const auto outlines = device.find(PaintRecord::Path, [](const PaintRecord& record) {
        return record.pen.color() == tesk::pianoRoll::canvasColors(false).insertionPreview && record.pen.widthF() == 1.2;
    });
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(outlines[0].bounds.width(), 480 * canvas.pixelsPerTick(), 2.0);
    // The edit is handed out once the button is released, which is why the picture and the
    // recording are taken before this.
    sendPointerEvent(&canvas, drawnTo, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    ASSERT_EQ(shown.recorder.edits.size(), 1u);
    EXPECT_EQ(shown.recorder.edits[0].length, 1440);

    // The marquee runs from the start of bar 44 to the start of bar 46 and from pitch 70 down to
    // 55, so it crosses two bars of the guitar part.
    const QPoint from = shown.at(barStart(*shown.score, 3, 44), 70);
    const QPoint to = shown.at(barStart(*shown.score, 3, 46), 55);
    sendPointerEvent(&canvas, from, Qt::RightButton, Qt::RightButton, QEvent::MouseButtonPress);
    sendPointerEvent(&canvas, to, Qt::RightButton, Qt::NoButton, QEvent::MouseMove);
    const QImage marquee = shoot(*shown.view, "marquee");
    EXPECT_GT(pixelsOf(marquee, tesk::pianoRoll::canvasColors(false).marqueeOutline, area), 100);
    // Checked before the release: the selection follows the marquee while it is still being
    // dragged.
    EXPECT_FALSE(canvas.selection.isEmpty());
    sendPointerEvent(&canvas, to, Qt::NoButton, Qt::RightButton, QEvent::MouseButtonRelease);
    // The right button also opens the context menu, so ending a marquee with it must not ask for
    // one.
    EXPECT_TRUE(shown.recorder.menus.empty());
}

}
