/*
 * Draws chord diagrams into off-screen images and checks the pixels at places computed with the
 * same geometry function the drawing code offers, so the checks follow the layout instead of fixed
 * coordinates. shape builds the chord JSON, drawn paints it, and dark and darkPixels read the
 * result. The preview widget is driven with synthetic mouse events and its callbacks are recorded,
 * while the list delegate paints model items, broken ones included.
 */
#include "chords/ui/chord_diagram.h"
#include "chords/ui/chord_diagram_preview.h"
#include "chords/ui/chord_shape_delegate.h"
#include "instruments/chord_definition.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <optional>

using tesk::Json;

namespace {

Json shape(std::vector<int> frets, int firstFret = 1)
{
    // The strings have to be set before autoFingering, which derives the fingers from them.
    Json chord = tesk::chords::blankChord(int(frets.size()));
    chord["strings"] = frets;
    tesk::chords::autoFingering(chord);
    chord["firstFret"] = firstFret;
    chord["name"] = "X";
    return chord;
}

QPalette blackOnWhite()
{
    // Fixed colours keep the grey thresholds below independent of the desktop's theme.
    QPalette palette;
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    return palette;
}

QImage drawn(const Json& chord, bool fingering = true, std::vector<int> tuning = {}, QSize size = {175, 185})
{
    // The default size must match the 175 by 185 rectangle from which the tests compute their
    // geometry, or they would look at the wrong pixels.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chordUi::drawDiagram(painter, QRectF(0, 0, size.width(), size.height()), chord, blackOnWhite(), fingering,
                         tuning, 0);
    return image;
}

bool dark(const QImage& image, QPointF point)
{
    return qGray(image.pixel(point.toPoint())) < 100;
}

int darkPixels(const QImage& image, QRect area)
{
    // QRect's bottom and right are inclusive, so a 12 by 12 rectangle covers 144 pixels.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

void click(QWidget& widget, QPoint press, QPoint release, Qt::MouseButton button = Qt::LeftButton)
{
    // sendEvent delivers at once, so the callbacks have run when click returns. Different press
    // and release points make a drag without any move event between them.
    QMouseEvent down(QEvent::MouseButtonPress, press, widget.mapToGlobal(press), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, widget.mapToGlobal(release), button, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&widget, &up);
}

}

TEST(ChordDiagram, GeometryOfTheDialogPreview)
{
    const chordUi::DiagramGeometry g = chordUi::diagramGeometry(QRectF(0, 0, 175, 185), 6, true);
    // Six strings leave five gaps, and 5 * 24.6 = 123; the height is the same because five fret
    // rows are shown.
    EXPECT_NEAR(g.cell, 24.6, 1e-9);
    EXPECT_NEAR(g.right - g.left, 123, 1e-9);
    EXPECT_NEAR(g.bottom - g.top, 123, 1e-9);
    EXPECT_EQ(g.top, 36);
}

TEST(ChordDiagram, DotsNutBarresAndMarks)
{
    const chordUi::DiagramGeometry g = chordUi::diagramGeometry(QRectF(0, 0, 175, 185), 6, true);
    // Rows count from 0 at the first shown fret; row -1 is the place just above the grid.
    const auto dotAt = [&](int string, int row) { return QPointF(g.stringX(string), g.top + (row + 0.5) * g.cell); };
    // A dot fills its circle but for the white finger letter in its middle.
    const auto dotted = [&](const QImage& image, int string, int row) {
        const QPointF centre = dotAt(string, row);
        return darkPixels(image, QRect(int(centre.x()) - 6, int(centre.y()) - 6, 12, 12)) > 60;
    };

    const QImage open = drawn(shape({0, 1, 0, 2, 3, -1}));
    EXPECT_TRUE(dotted(open, 1, 0)) << "fret 1 on string 2";
    EXPECT_TRUE(dotted(open, 4, 2)) << "fret 3 on string 5";
    EXPECT_FALSE(dotted(open, 0, 0));
    EXPECT_GT(darkPixels(open, QRect(int(g.left) + 5, int(g.top) - 1, 10, 3)), 15) << "a 2-pixel nut";
    // The point is the middle of the mark, which a ring leaves white and the strokes of a cross go
    // through.
    EXPECT_FALSE(dark(open, QPointF(g.stringX(0), g.top - 13))) << "an open mark is a ring";
    EXPECT_TRUE(dark(open, QPointF(g.stringX(5), g.top - 13))) << "a muted mark is a cross";

    // Rows start at fret 5 here, so fret 7 falls on row 7 - 5 = 2 and fret 4 on row -1, outside
    // the grid.
    const QImage high = drawn(shape({5, 5, 6, 7, 4, -1}, 5));
    EXPECT_LT(darkPixels(high, QRect(int(g.left) + 5, int(g.top) - 1, 10, 3)), 14) << "a thin top line";
    EXPECT_GT(darkPixels(high, QRect(0, int(g.top), 17, int(g.cell))), 5) << "the number 5 beside the first row";
    EXPECT_FALSE(dotted(high, 4, -1)) << "fret 4 lies above the shown rows";
    EXPECT_TRUE(dotted(high, 3, 2)) << "fret 7 on the third row";
    EXPECT_TRUE(dark(high, QPointF((g.stringX(0) + g.stringX(1)) / 2, g.top + 0.5 * g.cell))) << "the barre at 5";

    Json outside = shape({0, 1, 0, 2, 3, -1});
    // The first barre starts at a string the diagram lacks, the second lies on a fret below the
    // shown rows. The point checked is on fret 3, where the first one would pass.
    outside["barres"] = Json::array({Json{{"fret", 3}, {"start", 9}, {"end", 1}}, Json{{"fret", 9}, {"start", 5}, {"end", 1}}});
    const QImage noBarre = drawn(outside);
    EXPECT_FALSE(dark(noBarre, QPointF((g.stringX(1) + g.stringX(2)) / 2, g.top + 2.5 * g.cell)));

    Json empty = shape({});
    empty["strings"] = Json::array();
    // The chord still has the name "X", so an image without ink shows that the title is skipped
    // too.
    EXPECT_EQ(drawn(empty), drawn(Json::object())) << "nothing, not even the title";
    QImage blank(175, 185, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(drawn(empty), blank);
}

TEST(ChordDiagram, LabelsUnderTheStrings)
{
    const chordUi::DiagramGeometry g = chordUi::diagramGeometry(QRectF(0, 0, 175, 185), 6, true);
    // The lambda is called on the spot with 5, so this is the label area of the sixth string, not
    // a function.
    const QRect under = [&](int string) {
        return QRect(int(g.stringX(string)) - 10, int(g.bottom) + 4, 20, 15);
    }(5);
    // With a tuning the labels under the strings are note names; without one, as further below,
    // they are finger letters.
    const QImage muted = drawn(shape({0, 1, 0, 2, 3, -1}), true, {64, 59, 55, 50, 45, 40});
    EXPECT_EQ(darkPixels(muted, under), 0) << "a muted string has no note name";
    const QImage sounding = drawn(shape({0, 1, 0, 2, 3, 0}), true, {64, 59, 55, 50, 45, 40});
    EXPECT_GT(darkPixels(sounding, under), 5) << "the open string's note";

    Json fingers = shape({0, 1, 0, 2, 3, -1});
    fingers["fingerings"][1]["value"] = 5;
    const QImage noLetter = drawn(fingers);
    const QRect underSecond(int(g.stringX(1)) - 10, int(g.bottom) + 4, 20, 15);
    EXPECT_EQ(darkPixels(noLetter, underSecond), 0) << "finger 5 shows no letter";
    fingers["fingerings"][1]["value"] = 0;
    EXPECT_GT(darkPixels(drawn(fingers), underSecond), 5) << "the thumb shows T";
}

TEST(ChordDiagram, NotesUnderTheStringsAreSpelledAsTheChordsDegrees)
{
    // G minor as the 355333 barre, its definition with sharp names: the G string's B flat is its minor third.
    Json gMinor = shape({3, 3, 3, 5, 5, 3});
    // The G string at fret 3 sounds 55 + 3 = 58, pitch class 10, three semitones above the root 7.
    // That minor third is written as B flat, not A sharp.
    tesk::chords::Definition g;
    g.root = g.bass = 7;
    g.type = 4;
    tesk::chords::toJson(gMinor, g);
    const std::vector<int> tuning = {64, 59, 55, 50, 45, 40};
    const QImage diagram = drawn(gMinor, true, tuning);

    const chordUi::DiagramGeometry geometry = chordUi::diagramGeometry(QRectF(0, 0, 175, 185), 6, true);
    const QRectF under(geometry.stringX(2) - 10, geometry.bottom + 4, 20, 15);
    // Draws the expected text by itself for a pixel-exact comparison, so font size, weight,
    // antialiasing and rectangle must stay equal to those of the diagram's labels.
    const auto written = [&under](const char* text) {
        QImage image(175, 185, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(under, Qt::AlignCenter, QString::fromLatin1(text));
        return image.copy(under.toAlignedRect());
    };
    const QImage label = diagram.copy(under.toAlignedRect());
    EXPECT_EQ(label, written("Bb"));
    EXPECT_NE(label, written("A#"));
}

TEST(ChordDiagramPreview, HitTestAndMouseCallbacks)
{
    ChordDiagramPreview preview;
    preview.resize(175, 185);
    preview.setChord(shape({0, 1, 0, 2, 3, -1}));
    const chordUi::DiagramGeometry g = chordUi::diagramGeometry(QRectF(0, 0, 175, 185), 6, true);
    EXPECT_EQ(preview.hitTest(g.stringX(1), 20), (ChordDiagramPreview::Hit{1, 0})) << "above the grid: open";
    EXPECT_EQ(preview.hitTest(g.stringX(2), g.top + 2.5 * g.cell), (ChordDiagramPreview::Hit{2, 3}));
    // Five whole cells below the top would begin a sixth row, so the edge is counted to the last
    // one.
    EXPECT_EQ(preview.hitTest(g.stringX(2), g.bottom), (ChordDiagramPreview::Hit{2, 5})) << "the bottom line is row 5";
    EXPECT_FALSE(preview.hitTest(g.stringX(2), g.bottom + 1));
    EXPECT_FALSE(preview.hitTest(g.stringX(5) - 0.6 * g.cell, 50));
    EXPECT_FALSE(preview.hitTest(g.stringX(2), 10));

    std::vector<std::string> calls;
    preview.fretClicked = [&](int s, int f) { calls.push_back("click " + std::to_string(s) + "," + std::to_string(f)); };
    preview.barreDragged = [&](int a, int b, int f) {
        calls.push_back("drag " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(f));
    };
    preview.stringMenuRequested = [&](int s, QPoint) { calls.push_back("menu " + std::to_string(s)); };
    const auto at = [&](int string, double row) {
        return QPoint(int(g.stringX(string)), int(row < 0 ? 25 : g.top + (row + 0.5) * g.cell));
    };
    // Released on another string of the same row, the press becomes a barre, with row 2 reported
    // as fret 3. Released on another row it stays a click where it was pressed, and above the grid
    // there is no barre, only an open-string click. The right button asks for the menu and does
    // not click.
    click(preview, at(1, 2), at(4, 2));
    click(preview, at(1, 2), at(4, 3));
    click(preview, at(1, -1), at(4, -1));
    click(preview, at(3, 1), at(3, 1), Qt::RightButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"drag 1,4,3", "click 1,3", "click 1,0", "menu 3"}));
}

TEST(ChordShapeDelegate, PaintsSmallDiagramsAndSurvivesBadItems)
{
    ChordShapeDelegate delegate;
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), QString::fromStdString(shape({3, 0, 0, 0, 2, 3}).dump()), Qt::UserRole);
    model.setData(model.index(1, 0), QStringLiteral("{broken"), Qt::UserRole);
    Json odd = shape({3, 0, 0, 0, 2, 3});
    // This is valid JSON with values of the wrong type, unlike the broken text above, and the rest
    // of the diagram must still be drawn.
    odd["firstFret"] = "three";
    odd["strings"][0] = Json::object();
    model.setData(model.index(2, 0), QString::fromStdString(odd.dump()), Qt::UserRole);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 59, 60);
    option.palette = blackOnWhite();
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(59, 60));
    for (int row = 0; row < 3; ++row) {
        QImage image(59, 60, QImage::Format_ARGB32);
        // On a red start, white in the middle shows that the delegate painted the background
        // itself.
        image.fill(Qt::red);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(row, 0));
        // Painting has to be finished before the image is read.
        painter.end();
        const int ink = darkPixels(image, QRect(0, 0, 59, 60)) - 0;
        if (row == 1)
            EXPECT_EQ(image.pixel(30, 30), QColor(Qt::white).rgba()) << "a broken item stays blank";
        else
            EXPECT_GT(ink, 100) << "row " << row;
    }
}
