/*
 * Draws the tuning's name, the numbered strings with their open notes in columns and the capo
 * line, and works out the height they need. The height and the drawing follow the same steps
 * separately: two text sizes for a name or one without, a line for every row of strings, and one
 * more text size for a capo. A change to one has to be made in the other, or the legend no longer
 * fits its room. Text and string numbers go through nativeText first, with a painter fallback when
 * it reports that it drew nothing.
 */
#include "view/tuning_legend.h"

#include "model/font_roles.h"
#include "model/tuning_library.h"
#include "view/music_outline.h"
#include "view/score_text.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace tesk::scoreTuning {

namespace {

constexpr double defaultTextSize = 10.204724311828613; // 2.7 mm
constexpr double numberSize = 45.35433006286621;       // 12 mm
constexpr double numberRight = 20.862991828918457;
constexpr double circleRadius = 5.0;

// The ScoreText size in units, or 2.7 mm when unset.
double textSize()
{
    const int size = fonts::active[fonts::Role::ScoreText].size;
    // Points are turned into units of 1/96 inch: a size of 12 gives 12 * 96 / 72 = 16.
    return size > 0 ? size * 96.0 / 72.0 : defaultTextSize;
}

QString noteName(int midi)
{
    static const std::array<const char*, 12> names = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The second modulo keeps the index in range for negative numbers: -1 % 12 is -1, which
    // becomes 11, "B". A value of 64 gives 4, "E".
    return QString::fromLatin1(names[static_cast<std::size_t>(((midi % 12) + 12) % 12)]);
}

struct LabelStyle {
    QString family;
    bool bold = false;
    bool italic = false;
    double size = defaultTextSize;
    QColor colour;
};

void drawLabel(QPainter& painter, const LabelStyle& style, const QString& text, bool centred, double x, double y)
{
    QSizeF size = nativeText::measure(text, style.family, style.bold, style.italic, style.size, 10000.0);
    // Text that can't be measured still gets a box with some area, so the drawing below has room
    // to work in.
    if (size.width() <= 0 || size.height() <= 0)
        size = QSizeF(240.0, 1.5 * style.size);
    // With `centred`, y is the middle of the text; otherwise it is the bottom edge. The box is at
    // least 240 wide, and the text starts at its left edge in either case.
    const QRectF box(x, centred ? y - size.height() / 2 : y - size.height(), std::max(size.width() + 1, 240.0),
                     size.height() + 1);
    if (nativeText::draw(painter, text, style.family, style.bold, style.italic, Qt::AlignLeft | Qt::AlignTop,
                         style.size, box.x(), box.y(), box.width(), box.height(), false, style.colour))
        return;
    // The fallback keeps the box and colour, but takes its font from the ScoreText role instead of
    // the style's family and weight.
    painter.save();
    painter.setFont(fonts::roleFont(fonts::Role::ScoreText, false, false, defaultTextSize));
    painter.setPen(style.colour);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// Strings 8 and up have no character of their own: a circle with the number in it, like the font's.
void drawCircledNumber(QPainter& painter, int string, double right, double y, const QColor& colour)
{
    // `right` is the circle's right edge, so the circle lines up with the right-aligned glyphs of
    // the lower strings.
    const QPointF centre(right - circleRadius, y);
    painter.save();
    painter.setPen(QPen(colour, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, circleRadius, circleRadius);
    // Two digits get a smaller size to fit the same circle.
    QFont font = fonts::roleFont(fonts::Role::None, false, false, string >= 10 ? 6.0 : 7.5);
    painter.setFont(font);
    painter.drawText(QRectF(centre.x() - circleRadius, y - circleRadius, 2 * circleRadius, 2 * circleRadius),
                     Qt::AlignCenter, QString::number(string));
    painter.restore();
}

}

QString tuningName(const Track& track)
{
    const QString stock = tuningLibrary::stockName(track.tuning);
    return stock.isEmpty() ? tuningLibrary::userLabel(track.tuning) : stock;
}

std::pair<double, double> legendHeight(const Track& track, bool shown)
{
    const double b = textSize();
    double c = 0.0;
    // Strings fill two columns, with the odd one going to the first: 6 strings take (6 + 1) / 2 =
    // 3 lines and 7 take 4.
    if (shown)
        c = ((track.stringCount + 1) / 2) * legendLine + (tuningName(track).isEmpty() ? b : 2 * b);
    const double e = track.offset != 0 ? c + b : c;
    // The first value is 0 when neither tuning nor capo is shown; the second includes the margin
    // even then.
    return {e > 0 ? e + legendMargin : 0.0, e + legendMargin};
}

char16_t stringNumberCode(int string)
{
    // String 3 gives 'n' + 2 = 'p'. Zero and negative numbers give 0 as well.
    return string >= 1 && string <= 7 ? static_cast<char16_t>(u'n' + (string - 1)) : 0;
}

void draw(QPainter& painter, const Track& track, bool showTuning, const QString& musicFamily, QPointF origin,
          const QColor& /*paper*/, const QColor& defaultColour)
{
    const fonts::FontChoice& role = fonts::active[fonts::Role::ScoreText];
    LabelStyle style;
    style.size = textSize();
    style.bold = role.bold > 0;
    style.italic = role.italic > 0;
    // The role's colour applies to the labels alone; the string numbers are drawn in
    // defaultColour.
    style.colour = role.color.isValid() ? role.color : defaultColour;
    style.family = role.family.isEmpty() ? QString::fromLatin1(fonts::defaultFamily) : role.family;
    double x = origin.x();
    double y = origin.y();
    if (showTuning) {
        const QString name = tuningName(track);
        if (!name.isEmpty()) {
            drawLabel(painter, style, name, true, x, y);
            y += 2 * style.size;
        } else {
            y += style.size;
        }
        // The smaller of the two counts keeps the index inside the tuning list. The rows still
        // follow stringCount, so a shorter list leaves the columns and the reserved height
        // unchanged.
        const int count = std::min<int>(track.stringCount, static_cast<int>(track.tuning.size()));
        const int rows = (track.stringCount + 1) / 2;
        for (int i = 0; i < count && rows > 0; ++i) {
            // With 6 strings and 3 rows, index 4 lands in column 4 / 3 = 1 and row 4 % 3 = 1, the
            // middle of the second column. The loop's test on rows prevents a division by zero.
            const double columnX = x + (i / rows) * legendColumn;
            const double lineY = y + (i % rows) * legendLine;
            const char16_t code = stringNumberCode(i + 1);
            if (code == 0) {
                drawCircledNumber(painter, i + 1, columnX + numberRight, lineY, defaultColour);
            } else {
                const QString glyph{QChar(code)};
                if (!nativeText::drawAt(painter, glyph, musicFamily, Qt::AlignRight | Qt::AlignVCenter, defaultColour,
                                        numberSize, columnX + numberRight, lineY)) {
                    const QPainterPath outline = engraving::musicOutline(musicFamily, glyph, numberSize);
                    const QRectF box = outline.boundingRect();
                    painter.save();
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(defaultColour);
                    // Shifts the outline by its own bounds, so that its right edge and vertical
                    // centre fall where the aligned glyph would have been.
                    painter.drawPath(outline.translated(columnX + numberRight - box.right(), lineY - box.center().y()));
                    painter.restore();
                }
            }
            // Centred on the string number's line, beside the number it names.
            drawLabel(painter, style, QStringLiteral("= ") + noteName(track.tuning[static_cast<std::size_t>(i)]),
                      true, columnX + 24.862991828918457, lineY);
        }
        y += rows * legendLine;
    }
    // Under the string list, the capo takes the line kept for it rather than the last string's.
    if (track.offset != 0)
        drawLabel(painter, style, QStringLiteral("Capo. %1").arg(track.offset), false, x,
                  showTuning ? y + style.size : y);
}

}
