// Renders every glyph role of the music font at its size on a staff, labelled, into glyph_sheet.png beside
// the test binary, for a person to look at; checks only that the sheet was written and carries ink.
#include "gui_test_main.h"

#include "view/bar_signs.h"
#include "view/glyph_shapes.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"
#include "view/score_text.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tesk::engraving {
namespace {

constexpr double s = staffSpaceUnits;
constexpr double t = 9.070866584777832;  // tablature line distance
// The painter callbacks get x at the middle of the cell, 32 units from either side. The staff
// lines run from x - 30 to x + 30, so offsets such as x - 26 and x + 26 keep a sign over its own
// staff.
constexpr double cellWidth = 64;
// The top line lies 34 units below the start of a row, which leaves 50 below it. Six tablature
// lines take 5 * 9.07 = 45.4 of these, and the label baseline sits at 48, just under the last
// line.
constexpr double rowHeight = 84;
constexpr double pixelsPerUnit = 4;

// One labelled sample on the sheet. The cell only describes itself; the test decides its place
// from its index in the list.
struct Cell {
    // Not owned. The cells are given string literals, which outlive the list.
    const char* label;
    bool tab;  // a six-line tablature instead of a notation staff
    // x is the middle of the cell and top the height of the uppermost line. A callback may leave
    // its pen, brush or clip changed, because the test saves the painter before the call and
    // restores it afterwards.
    std::function<void(QPainter&, const QString&, double x, double top)> draw;
};

// The cast keeps 16 bits, so a code must fit in a single UTF-16 unit.
QString glyph(int code) { return QString(QChar(static_cast<char16_t>(code))); }

// The size comes before the position here and after it in drawGlyph. These are plain doubles, so a
// swapped argument would still compile and only show on the sheet.
void fill(QPainter& p, const QString& family, int code, double size, double x, double y)
{
    drawGlyph(p, family, code, x, y, size, Qt::black);
}

// The glyph is centred first and then moved, so x and y name the middle of the head: top + 2 * s
// is the middle line and top + 2.5 * s the space below it.
void head(QPainter& p, const QString& family, int code, double x, double y)
{
    const GlyphBox g = centredGlyph(family, code, headSize);
    p.fillPath(g.path.translated(x, y), Qt::black);
}

// A head on a step of the staff with an up stem and, when given, a flag at its tip.
void stemmed(QPainter& p, const QString& family, double x, double y, int flag)
{
    // The box is needed as well as the path, because the stem hangs on the right edge of the head.
    const GlyphBox g = centredGlyph(family, 'B', headSize);
    p.fillPath(g.path.translated(x, y), Qt::black);
    // The stem is 0.85 wide, so half of it is 0.425. An inset of 0.45 puts its outer edge 0.025
    // inside the head and no sliver sticks out.
    const double stemX = x + g.box.right() - 0.45;
    const double tip = y - 3.5 * s;
    // A flat cap ends the stem exactly at the tip. The default square cap of a QPen would add half
    // the pen width at both ends.
    p.setPen(QPen(Qt::black, 0.85, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(stemX, y), QPointF(stemX, tip));
    // Code 0 means a bare stem, which the tremolo cell asks for.
    if (flag)
        fill(p, family, flag, flagSize, stemX, tip);
}

// The order of the pushes is the order on the sheet, left to right and then down. The callbacks
// run after this function has returned, so they capture their loop values by copy and hold no
// reference to the local tables.
std::vector<Cell> cells()
{
    std::vector<Cell> list;
    const std::array<std::pair<int, const char*>, 9> heads{{{'=', "whole ="}, {'A', "half A"}, {'B', "black B"},
        {'C', "dead C"}, {'^', "drum ^"}, {'a', "hi-hat a"}, {'U', "crash U"}, {'V', "ride V"}, {'`', "China `"}}};
    // The init capture code = code makes an ordinary copy, since C++17 does not let a lambda
    // capture a structured binding by its bare name.
    for (const auto& [code, label] : heads)
        list.push_back({label, false, [code = code](QPainter& p, const QString& f, double x, double top) {
                            // The first head sits on the middle line and the second half a space
                            // lower, between two lines, so the size can be judged against both.
                            head(p, f, code, x, top + 2 * s);
                            head(p, f, code, x + 16, top + 2.5 * s);
                        }});
    const std::array<int, 5> rests{4, 8, 16, 32, 64};
    // The label chain ends in a plain else: a value added to the table needs its own branch or it
    // is labelled as the 64th rest.
    for (int value : rests)
        list.push_back({value == 4 ? "rest 4 P" : value == 8 ? "rest 8 Q" : value == 16 ? "rest 16 R"
                                                         : value == 32 ? "rest 32 S" : "rest 64 T",
                        false, [value](QPainter& p, const QString& f, double x, double top) {
                            p.save();
                            // The painter moves to the top line and the path is filled as it
                            // comes, so the height of a rest within the staff is decided by
                            // restGlyph and not here.
                            p.translate(x, top);
                            p.fillPath(restGlyph(f, value, s), Qt::black);
                            p.restore();
                        }});
    // The pairs mix one, two and three digits, to show how numbers of unequal width sit above each
    // other.
    const std::array<std::pair<const char*, const char*>, 4> times{{{"4", "4"}, {"12", "8"}, {"3", "16"}, {"579", "60"}}};
    for (const auto& [num, den] : times)
        list.push_back({"time sig", false, [num = num, den = den](QPainter& p, const QString& f, double x, double top) {
                            // Both numbers are aligned left at x - 8, so a wider one grows to the
                            // right and is not centred over the other.
                            const int flags = Qt::AlignLeft | Qt::AlignVCenter;
                            nativeText::drawAt(p, num, f, flags, Qt::black, timeSignatureSize, x - 8,
                                               top + 6.614173278808594);
                            // The sum comes to about 18.33 below the top line, which is 11.72
                            // below the reference height of the upper number.
                            nativeText::drawAt(p, den, f, flags, Qt::black, timeSignatureSize, x - 8,
                                               top + 6.614173278808594 + 11.338582763671875 + 0.3779527544975281);
                        }});
    // Here the label is also the content: the callback splits it at the spaces and draws each part
    // as a fret text of its own.
    const std::array<const char*, 8> labels{"0", "1 2 3", "4 5 6", "7 8 9", "12", "(5)", "x (x)", "<12> <7>"};
    for (const char* label : labels)
        list.push_back({label, true, [label](QPainter& p, const QString& f, double x, double top) {
                            const QStringList parts = QString::fromLatin1(label).split(' ');
                            for (int i = 0; i < parts.size(); ++i) {
                                p.save();
                                p.translate(x - 14 + 14 * i, top + (1 + 2 * i % 5) * t);
                                // The background has to come first: it blanks the string line in
                                // the white of the sheet, and drawn later it would cover the
                                // digits.
                                drawFretBackground(p, f, parts[i], Qt::white);
                                p.fillPath(tabFretPath(f, parts[i]), Qt::black);
                                p.restore();
                            }
                        }});
    list.push_back({"TAB clef c", true, [](QPainter& p, const QString& f, double x, double top) {
                        QFont font(f);
                        font.setPixelSize(15);
                        QPainterPath path;
                        path.addText(0, 0, font, glyph('c'));
                        // The text is laid out at the origin and measured, then shifted by its own
                        // box, so the result does not depend on the bearings of the font.
                        const QRectF box = path.boundingRect();
                        // The left edge of the ink goes to x - 10 and its middle to 2.5 line
                        // distances, halfway between the first and the sixth line.
                        p.fillPath(path.translated(x - 10 - box.x(), top + 2.5 * t - box.center().y()), Qt::black);
                    }});
    list.push_back({"clefs : ;", false, [](QPainter& p, const QString& f, double x, double top) {
                        // The anchors are staff lines: the fourth from the top for the first clef
                        // and the second from the top for the other.
                        fill(p, f, ':', clefSize, x - 22, top + 3 * s);
                        fill(p, f, ';', clefSize, x + 4, top + s);
                    }});
    list.push_back({"accents > 7F", false, [](QPainter& p, const QString& f, double x, double top) {
                        head(p, f, 'B', x - 8, top + 3 * s);
                        // The accent height is counted from the top line, 1.5 spaces above it, and
                        // not from the head. The two accents differ only in the flag passed to
                        // drawAccent.
                        drawAccent(p, f, false, x - 8, top - 1.5 * s, Qt::black);
                        head(p, f, 'B', x + 10, top + 3 * s);
                        drawAccent(p, f, true, x + 10, top - 1.5 * s, Qt::black);
                    }});
    list.push_back({"note # b n", false, [](QPainter& p, const QString& f, double x, double top) {
                        const std::array<int, 3> codes{'D', 'E', 'F'};
                        for (int i = 0; i < 3; ++i) {
                            // The heads stand at x - 12, x + 4 and x + 20. Each is half a space
                            // lower than the one before, so they fall on a line, in a space and on
                            // a line.
                            const double hx = x - 12 + 16 * i;
                            const double hy = top + (1 + 0.5 * i) * s;
                            head(p, f, 'B', hx, hy);
                            const QPainterPath a = musicOutline(f, glyph(codes[i]), noteAccidentalSize);
                            // Subtracting the right edge of the outline puts the end of the
                            // accidental at hx - 6 whatever its width. If that edge were at 5, the
                            // shift would be hx - 11. The height is left to the origin of the
                            // glyph.
                            p.fillPath(a.translated(hx - 4.5 - 1.5 - a.boundingRect().right(), hy), Qt::black);
                        }
                    }});
    // The value 4 does not stand for a key from nothing as the other two do; it selects the change
    // from four sharps to two.
    for (int key : {7, -7, 4}) {
        list.push_back({key == 7 ? "key 7#" : key == -7 ? "key 7b" : "4# to 2#", false,
                        [key](QPainter& p, const QString& f, double x, double top) {
                            // The second argument is the key before and the third the new one, so
                            // the plain cells start from 0.
                            const QPainterPath path = key == 4 ? keySignaturePath(f, 4, 2, false)
                                                               : keySignaturePath(f, 0, key, false);
                            p.fillPath(path.translated(x - 26, top), Qt::black);
                        }});
    }
    list.push_back({"bass 7b 7#", false, [](QPainter& p, const QString& f, double x, double top) {
                        // The same seven flats as in the cell above, with the last argument set,
                        // start 2 units further left.
                        p.fillPath(keySignaturePath(f, 0, -7, true).translated(x - 28, top), Qt::black);
                    }});
    list.push_back({"flags up H-K", false, [](QPainter& p, const QString& f, double x, double top) {
                        // The flags are reached as 'H' + i, so their four codes must stay
                        // consecutive in the font. Heads on the bottom line put the stem tips half
                        // a space below the top line.
                        for (int i = 0; i < 4; ++i)
                            stemmed(p, f, x - 24 + 14 * i, top + 4 * s, 'H' + i);
                    }});
    list.push_back({"flags down L-O", false, [](QPainter& p, const QString& f, double x, double top) {
                        for (int i = 0; i < 4; ++i) {
                            const GlyphBox g = centredGlyph(f, 'B', headSize);
                            const double hx = x - 24 + 14 * i;
                            const double hy = top + s;
                            p.fillPath(g.path.translated(hx, hy), Qt::black);
                            // The mirror image of the up stem: it hangs on the left edge of the
                            // head, and adding 0.45 keeps its outer edge just inside.
                            const double stemX = hx + g.box.left() + 0.45;
                            // The head is on the second line, so the tip ends half a space below
                            // the bottom line, at top + 4.5 * s.
                            const double tip = hy + 3.5 * s;
                            p.setPen(QPen(Qt::black, 0.85, Qt::SolidLine, Qt::FlatCap));
                            p.drawLine(QPointF(stemX, hy), QPointF(stemX, tip));
                            fill(p, f, 'L' + i, flagSize, stemX, tip);
                        }
                    }});
    list.push_back({"tremolo Y X W", false, [](QPainter& p, const QString& f, double x, double top) {
                        const std::array<int, 3> codes{'Y', 'X', 'W'};
                        for (int i = 0; i < 3; ++i) {
                            const double hx = x - 18 + 16 * i;
                            stemmed(p, f, hx, top + 4 * s, 0);
                            const QPainterPath m = musicOutline(f, glyph(codes[i]), tremoloSize);
                            const QRectF b = m.boundingRect();
                            // This repeats the stem position worked out in stemmed. The two
                            // formulas must change together or the strokes drift off the stem.
                            const double stemX = hx + centredGlyph(f, 'B', headSize).box.right() - 0.45;
                            // The stem tip is at top + 4 * s - 3.5 * s = top + 0.5 * s, so the
                            // upper edge of the strokes lies 5 units below it.
                            p.fillPath(m.translated(stemX - b.center().x(), top + 0.5 * s + 5 - b.top()), Qt::black);
                        }
                    }});
    list.push_back({"pick < | wah /", false, [](QPainter& p, const QString& f, double x, double top) {
                        const std::array<int, 2> codes{'<', 0x7C};
                        for (int i = 0; i < 2; ++i) {
                            head(p, f, 'B', x - 18 + 14 * i, top + 3 * s);
                            // The strokes differ in shape, so each is centred by its own box, over
                            // its head and 10 units above the top line.
                            const QPainterPath m = musicOutline(f, glyph(codes[i]), pickStrokeSize);
                            p.fillPath(m.translated(x - 18 + 14 * i - m.boundingRect().center().x(),
                                                    top - 10 - m.boundingRect().center().y()),
                                       Qt::black);
                        }
                        fill(p, f, '/', wahSize, x + 14 - 3, top - 6);
                        p.setPen(QPen(Qt::black, 0.6));
                        // Without a brush the circle stays open, whatever the calls before it have
                        // set.
                        p.setBrush(Qt::NoBrush);
                        // The rectangle works out to a circle 5 units wide with its middle at x +
                        // 24, top - 9.
                        p.drawEllipse(QRectF(x + 24 - 2.5, top - 6 - 5.5, 5, 5));
                    }});
    for (int code : {'d', 'e', 'f', 'g'})
        list.push_back({code == 'd' ? "feel 8 d" : code == 'e' ? "feel 16 e" : code == 'f' ? "off 8 f" : "off 16 g",
                        false, [code](QPainter& p, const QString& f, double x, double top) {
                            const QPainterPath m = musicOutline(f, glyph(code), lineSignSize);
                            const QRectF b = m.boundingRect();
                            // Subtracting the left and top of the box pins the ink itself, so the
                            // signs share one upper left corner whatever their bearings.
                            p.fillPath(m.translated(x - 26 - b.left(), top - 22 - b.top()), Qt::black);
                        }});
    for (bool wide : {false, true})
        list.push_back({wide ? "vibrato wide Z" : "vibrato Z", false, [wide](QPainter& p, const QString& f, double x,
                                                                         double top) {
                            // Both cells repeat the same glyph; the wide form comes only from the
                            // larger size.
                            const QPainterPath m = musicOutline(f, glyph('Z'), wide ? wideVibratoSize : lineSignSize);
                            const QRectF b = m.boundingRect();
                            // Neighbouring waves overlap by a tenth of their width, so the line
                            // has no gaps.
                            const double step = 0.9 * b.width();
                            const double x0 = x - 26;
                            const double x1 = x + 26;
                            // Counts the copies that fit whole after the first. With a width of 10
                            // the step is 9, and (52 - 10) / 9 = 4.67 gives 4, so five waves end
                            // at 46 of 52. The 0.0001 keeps an exact fit from being rounded down.
                            const int n = static_cast<int>(std::floor((std::max(x1 - x0, 0.0) - b.width() + 0.0001) / step));
                            // At least one wave is drawn, even when the glyph is wider than the
                            // span and n is negative.
                            for (int i = 0; i <= std::max(n, 0); ++i)
                                p.fillPath(m.translated(x0 + i * step - b.left(), top - 8 - b.center().y()), Qt::black);
                        }});
    list.push_back({"trill \\", false, [](QPainter& p, const QString& f, double x, double top) {
                        const QPainterPath tr = musicOutline(f, glyph(0x5C), lineSignSize);
                        const QRectF b = tr.boundingRect();
                        const double x0 = x - 26;
                        const double y = top - 20;
                        p.save();
                        // The clip ends the wave line at x + 26. Unlike the vibrato, the loop
                        // below adds a wave as long as its start is inside, so the last one may
                        // run over and is cut here.
                        p.setClipRect(QRectF(x0, y - 2, 52, 15));
                        p.fillPath(tr.translated(x0 - b.left(), y - b.top()), Qt::black);
                        const QPainterPath z = musicOutline(f, glyph('Z'), lineSignSize);
                        const QRectF zb = z.boundingRect();
                        // The waves begin half a unit after the sign and advance by 0.9 of their
                        // width, the same overlap as in the vibrato cells.
                        for (double u = x0 + b.width() + 0.5; u < x + 26; u += 0.9 * zb.width())
                            p.fillPath(z.translated(u - zb.left(), y + 2 - zb.top()), Qt::black);
                        p.restore();
                    }});
    for (int code : {'u', 'w', 'v', 'x'})
        list.push_back({code == 'u' ? "8va u" : code == 'w' ? "15ma w" : code == 'v' ? "8vb v" : "15mb x", false,
                        [code](QPainter& p, const QString& f, double x, double top) {
                            const QPainterPath m = musicOutline(f, glyph(code), lineSignSize);
                            const QRectF b = m.boundingRect();
                            const bool above = code == 'u' || code == 'w';
                            // A sign above goes 10 units over the top line and one below goes 10
                            // units under the fifth line, which lies four spaces down.
                            const double y = above ? top - 10 : top + 4 * s + 10;
                            p.fillPath(m.translated(x - 26 - b.left(), y - b.center().y()), Qt::black);
                            p.setPen(QPen(Qt::black, 0.7, Qt::DashLine));
                            // The dashes start 4 units after the ink and run at the height the
                            // sign is centred on.
                            p.drawLine(QPointF(x - 26 + b.width() + 4, y), QPointF(x + 28, y));
                        }});
    list.push_back({"bend ? @", true, [](QPainter& p, const QString& f, double x, double top) {
                        for (int i = 0; i < 2; ++i) {
                            const QPainterPath m = musicOutline(f, glyph(i == 0 ? '?' : 0x40), lineSignSize);
                            const QRectF b = m.boundingRect();
                            // Brings either glyph to a height of 6 units while keeping its
                            // proportions: a height of 12 gives a factor of 0.5.
                            const double k = 6 / b.height();
                            QPainterPath scaled = QTransform::fromScale(k, k).map(m);
                            // The scaling is about the origin, so it moves the box as well as
                            // shrinking it. The box has to be measured again before placing.
                            const QRectF sb = scaled.boundingRect();
                            const double ax = x - 10 + 20 * i;
                            const double y = top - 4;
                            // The first glyph hangs from y and the second stands on it, so they
                            // cover top - 4 to top + 2 and top - 10 to top - 4.
                            scaled.translate(ax - sb.center().x(), i == 0 ? y - sb.top() : y - sb.bottom());
                            p.fillPath(scaled, Qt::black);
                        }
                    }});
    list.push_back({"strings n-t", true, [](QPainter& p, const QString& f, double x, double top) {
                        for (int i = 0; i < 7; ++i) {
                            // Integer division fills the first column with four entries and puts
                            // the other three in a second column, 30 units to the right.
                            const double lx = x - 30 + (i / 4) * 30;
                            const double ly = top + (i % 4) * 12.925984067916868;
                            // The numbers end and the note names begin at fixed places about 4
                            // units apart, so the pairs line up down the column. The codes from
                            // 0x6E on must be consecutive.
                            nativeText::drawAt(p, glyph(0x6E + i), f, Qt::AlignRight | Qt::AlignVCenter, Qt::black,
                                               stringNumberSize, lx + 20.862991828918457, ly);
                            nativeText::drawAt(p, QStringLiteral("= E"), QStringLiteral("Times New Roman"),
                                               Qt::AlignLeft | Qt::AlignVCenter, Qt::black, 10.2, lx + 24.86, ly);
                        }
                    }});
    list.push_back({"tempo h", false, [](QPainter& p, const QString& f, double x, double top) {
                        const double y = top - 22;
                        const double ox = x - 26;
                        // The note is measured before drawing because the text after it starts
                        // exactly at its measured width. The boxes drawn into are one unit larger
                        // than measured in both directions.
                        const QSizeF note = nativeText::measure(glyph('h'), f, false, false, tempoNoteSize, 10000);
                        nativeText::draw(p, glyph('h'), f, false, false, Qt::AlignLeft | Qt::AlignTop, tempoNoteSize,
                                         ox, y - 7, note.width() + 1, note.height() + 1, false, Qt::black);
                        const QString bpm = QStringLiteral("= 120");
                        const QSizeF text = nativeText::measure(bpm, "Times New Roman", true, false, 12.75, 10000);
                        nativeText::draw(p, bpm, "Times New Roman", true, false, Qt::AlignLeft | Qt::AlignTop, 12.75,
                                         ox + note.width(), y, text.width() + 1, text.height() + 1, false, Qt::black);
                    }});
    return list;
}

TEST(GlyphSheet, RendersEveryRoleOnAStaffIntoAPng)
{
    const QString family = tesk::testing::musicFamily();
    // Stops here without a font, before a sheet in some fallback font could be painted.
    ASSERT_FALSE(family.isEmpty()) << "assets/Tesk.ttf could not be loaded";
    const std::vector<Cell> list = cells();
    constexpr int columns = 8;
    // Rounds up, so a last row that is only partly filled still gets its space: 52 cells in 8
    // columns give 59 / 8 = 7 rows.
    const int rows = static_cast<int>((list.size() + columns - 1) / columns);
    QImage image(static_cast<int>(columns * cellWidth * pixelsPerUnit),
                 static_cast<int>((rows * rowHeight + 20) * pixelsPerUnit), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and leftovers would also upset the count of dark pixels
    // at the end.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // From here on positions are in sheet units; a cell of 64 by 84 becomes 256 by 336 pixels.
        p.scale(pixelsPerUnit, pixelsPerUnit);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Cell& cell = list[i];
            const double left = static_cast<double>(i % columns) * cellWidth;
            // The 34 units above the staff make room for signs placed over it, such as the ones
            // starting at top - 22.
            const double top = static_cast<double>(i / columns) * rowHeight + 34;
            p.setPen(QPen(QColor(128, 128, 128), 0.5));
            const int lines = cell.tab ? 6 : 5;
            const double gap = cell.tab ? t : s;
            for (int k = 0; k < lines; ++k)
                p.drawLine(QPointF(left + 2, top + k * gap), QPointF(left + cellWidth - 2, top + k * gap));
            // Keeps the pen, brush and clip of one cell from leaking into its label and the next
            // cell.
            p.save();
            cell.draw(p, family, left + cellWidth / 2, top);
            p.restore();
            QFont font("Liberation Sans");
            font.setPixelSize(5);
            p.setFont(font);
            p.setPen(Qt::darkBlue);
            p.drawText(QPointF(left + 3, top + rowHeight - 34 - 2), QString::fromUtf8(cell.label));
        }
    }
    const QString path = QApplication::applicationDirPath() + "/glyph_sheet.png";
    ASSERT_TRUE(image.save(path));
    int dark = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    EXPECT_GT(dark, 1000);
}

}
}
