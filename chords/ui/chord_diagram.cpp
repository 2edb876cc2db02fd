/*
 * Paints a chord box from its JSON description: name, five fret rows, barres, dots, open and muted
 * marks, and a row of labels. diagramGeometry fits the grid into the rectangle, and drawDiagram
 * places everything by that grid. Frets are drawn relative to the first row's fret, and whatever
 * falls outside the five rows is left out. The painter's state is saved and restored around the
 * drawing.
 */
#include "chords/ui/chord_diagram.h"

#include "chords/chord_naming.h"
#include "instruments/chord_reading.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace chordUi {

using tesk::chords::boolMember;
using tesk::chords::fingerAt;
using tesk::chords::fretList;
using tesk::chords::intMember;

DiagramGeometry diagramGeometry(const QRectF& rect, int strings, bool labels)
{
    const double width = rect.width();
    const double height = rect.height();
    // Fewer than two strings count as two, which keeps the division by gaps valid.
    const int gaps = std::max(strings, 2) - 1;
    const double reserve = labels ? -26 : -10;
    DiagramGeometry geometry;
    // The tighter direction sets the square cell. For 100 by 136 with six strings and labels,
    // height allows 74 / 5 = 14.8 and width 68 / 5 = 13.6, so the cell is 13.6 and the grid runs
    // from 20 to 88 across and 36 to 104 down.
    geometry.cell = std::min((height + reserve - 36) / 5, (width - 32) / gaps);
    const double gridWidth = geometry.cell * gaps;
    geometry.left = rect.x() + 20 + (width - 32) / 2 - gridWidth / 2;
    geometry.right = geometry.left + gridWidth;
    geometry.top = rect.y() + 36;
    geometry.bottom = geometry.top + 5 * geometry.cell;
    return geometry;
}

void drawDiagram(QPainter& painter, const QRectF& rect, const tesk::Json& chord, const QPalette& palette,
                 bool showFingering, const std::vector<int>& tuning, int capo)
{
    const std::vector<int> strings = fretList(chord, "strings");
    if (strings.empty())
        return;
    const int n = int(strings.size());
    const int firstFret = intMember(chord, "firstFret", 1);
    // A first fret of 0 or less is drawn as 1, since the rows are counted from here.
    const int base = std::max(firstFret, 1);
    const bool letters = showFingering && boolMember(chord, "show", true);
    // Room under the grid is reserved for finger letters or for note names, whichever the label
    // row will hold.
    const DiagramGeometry g = diagramGeometry(rect, n, letters || !tuning.empty());
    const bool large = rect.width() >= 140;
    const QColor text = palette.color(QPalette::Text);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(text);
    QFont font = painter.font();
    font.setPixelSize(large ? 13 : 10);
    font.setWeight(large ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    const double radius = large ? 7.5 : 4.3;

    painter.drawText(QRectF(rect.x(), rect.y(), rect.width(), 18), Qt::AlignCenter,
                     QString::fromStdString(tesk::chords::textMember(chord, "name")));

    painter.setPen(QPen(text, 0.8));
    for (int i = 0; i < n; ++i)
        painter.drawLine(QPointF(g.stringX(i), g.top), QPointF(g.stringX(i), g.bottom));
    for (int k = 0; k <= 5; ++k) {
        // The thick top line stands for the nut, so it appears only when the grid starts at the
        // first fret.
        painter.setPen(QPen(text, k == 0 && firstFret < 2 ? 2.0 : 0.8));
        painter.drawLine(QPointF(g.left, g.top + k * g.cell), QPointF(g.right, g.top + k * g.cell));
    }
    painter.setPen(text);
    painter.drawText(QRectF(rect.x(), g.top, 16, g.cell), Qt::AlignRight | Qt::AlignVCenter, QString::number(base));

    const auto barres = chord.is_object() ? chord.find("barres") : chord.end();
    if (chord.is_object() && barres != chord.end() && barres->is_array()) {
        QPen barrePen(text, large ? 15 : 6);
        barrePen.setCapStyle(Qt::RoundCap);
        for (const tesk::Json& barre : *barres) {
            const int fret = intMember(barre, "fret", 0);
            const int start = intMember(barre, "start", 1);
            const int end = intMember(barre, "end", 1);
            // Skips a barre outside the visible rows or naming a string the chord lacks; start and
            // end count strings from 1, while stringX counts from 0.
            if (fret < base || fret >= base + 5 || start < 1 || end < 1 || start > n || end > n)
                continue;
            // The half cell centres the barre between fret lines: with base 5, fret 7 lies 2.5
            // cells down, in the middle of the third row.
            const double y = g.top + (fret - base + 0.5) * g.cell;
            painter.setPen(barrePen);
            painter.drawLine(QPointF(g.stringX(start - 1), y), QPointF(g.stringX(end - 1), y));
        }
    }

    const bool sharp = boolMember(chord, "sharp", true);
    // The notes under the strings are spelled as the chord's degrees are (Bb in G minor, whatever the sharp flag).
    const bool defined = boolMember(chord, "newFormat", false) && chord.contains("root") && chord["root"].is_object();
    const tesk::chords::Definition definition = tesk::chords::fromJson(chord);
    const QString fingerLetters = QStringLiteral("T1234");
    for (int i = 0; i < n; ++i) {
        const int fret = strings[std::size_t(i)];
        const int finger = fingerAt(chord, std::size_t(i));
        const double x = g.stringX(i);
        if (fret > 0) {
            // A fret outside the rows gets no dot, but its label below is still drawn.
            if (fret >= firstFret && fret < base + 5) {
                const QPointF centre(x, g.top + (fret - base + 0.5) * g.cell);
                painter.setPen(Qt::NoPen);
                painter.setBrush(text);
                painter.drawEllipse(centre, radius, radius);
                painter.setBrush(Qt::NoBrush);
                // The finger number indexes "T1234", so 0 is T and 3 is 3; other values show no
                // letter.
                if (letters && finger >= 0 && finger <= 4) {
                    QFont letterFont = painter.font();
                    letterFont.setBold(true);
                    letterFont.setPixelSize(large ? 13 : 9);
                    // The inner save keeps the bold font and the background-coloured pen from
                    // reaching the labels and later strings.
                    painter.save();
                    painter.setFont(letterFont);
                    painter.setPen(palette.color(QPalette::Base));
                    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                                     Qt::AlignCenter, fingerLetters.mid(finger, 1));
                    painter.restore();
                }
            }
        } else {
            const double half = large ? 6.5 : 3.5;
            const QPointF mark(x, g.top - 13);
            painter.setPen(QPen(text, large ? 1.5 : 1.0));
            painter.setBrush(Qt::NoBrush);
            // An open string gets a ring and a negative fret a cross, both above the grid.
            if (fret == 0) {
                painter.drawEllipse(mark, half, half);
            } else {
                painter.drawLine(mark + QPointF(-half, -half), mark + QPointF(half, half));
                painter.drawLine(mark + QPointF(-half, half), mark + QPointF(half, -half));
            }
        }
        QString label;
        // Note names take precedence: once a tuning is given, finger letters stay inside the dots,
        // and a muted string has no label. Fret and capo are added, so these frets count from the
        // capo, unlike in soundingPitch: string 40, capo 2 and fret 3 name pitch 45.
        if (i < int(tuning.size()) && fret >= 0)
            label = defined ? pitchClassName(definition, fret + capo + tuning[std::size_t(i)])
                            : noteName(fret + capo + tuning[std::size_t(i)], sharp);
        else if (letters && tuning.empty() && finger >= 0 && finger <= 4)
            label = fingerLetters.mid(finger, 1);
        if (!label.isEmpty()) {
            painter.setPen(text);
            painter.drawText(QRectF(x - 10, g.bottom + 4, 20, 15), Qt::AlignCenter, label);
        }
    }
    painter.restore();
}

}
