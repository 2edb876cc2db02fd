/*
 * Reads chord objects from JSON through tolerant accessors, so a missing or mistyped member falls
 * back to a default instead of throwing. A track's chords are filtered and stripped of repeats,
 * then given cells in centred rows; drawing works separately from one chord and a position. Layout
 * and drawing both build on the name's line height, the gap below it and five fret cells, so a
 * change to one of these measures must suit both. String lists run from right to left on the page:
 * index 0 is the rightmost line.
 */
#include "view/chord_diagram.h"

#include "model/font_roles.h"
#include "view/score_text.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace tesk::engraving {

namespace {

constexpr double nameMinimum = 11.338582677165354;  // 3 mm
constexpr double nameGap = 4.535433070866142;       // 1.2 mm
constexpr double gridPen = 0.9070866141732283;      // 0.24 mm
constexpr double barrePen = 3.85511811023622;
constexpr double nutPen = 3.174803149606299;        // 0.84 mm
constexpr int fretCells = 5;
constexpr double firstFretReach = 20.0;             // the first fret's number stands within this left of the grid

// The pointer leads into the given object and holds only while that object lives unchanged. Null
// stands for both a missing key and a value that is no object.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A number as an int, clamped so that no stored value can overflow the conversion.
int toInt(const Json& value, int fallback)
{
    if (!value.is_number())
        return fallback;
    const double number = value.get<double>();
    // clamp would let a NaN through, and converting that to int is undefined.
    if (std::isnan(number))
        return fallback;
    // The fraction is cut off, so 2.9 becomes 2.
    return static_cast<int>(std::clamp(number, -1000000.0, 1000000.0));
}

int intMember(const Json& object, const char* key, int fallback)
{
    const Json* value = member(object, key);
    return value != nullptr ? toInt(*value, fallback) : fallback;
}

// Only a real JSON boolean counts; a stored 0 or 1 gives the fallback.
bool boolMember(const Json& object, const char* key, bool fallback)
{
    const Json* value = member(object, key);
    return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

// Returns a copy, and a present value is handed back whatever its type.
Json memberOr(const Json& object, const char* key, Json fallback)
{
    const Json* value = member(object, key);
    return value != nullptr ? *value : fallback;
}

std::vector<int> frets(const Json& chord)
{
    std::vector<int> result;
    const Json* strings = member(chord, "strings");
    if (strings == nullptr || !strings->is_array())
        return result;
    // An unreadable entry becomes -1, a muted string, rather than being dropped, so the strings
    // after it keep their places.
    for (const Json& fret : *strings)
        result.push_back(toInt(fret, -1));
    return result;
}

// The ScoreText line height of names: its size x 96/72 x 1.15, or 3.45 mm when unset.
double nameLineHeight(double scoreTextSize)
{
    return scoreTextSize > 0 ? scoreTextSize * 96.0 / 72.0 * 1.15 : 13.039370078740156;
}

}

double chordNameWidth(const std::string& name)
{
    return scoreText::roleTextSize(QString::fromStdString(name), false, fonts::Role::ScoreText, chordNameSize).width();
}

// Example with six strings: half the grid is 14.17, so the dots reach 16.10 to each side. A first
// fret above 1 widens the left side to 34.17, and a wide name can widen either side further.
DiagramReach chordDiagramReach(const Json& chord, bool named)
{
    const std::size_t n = frets(chord).size();
    // Fewer than three strings count as one spacing. The test also keeps n - 1, which is unsigned,
    // from wrapping round when there are no strings.
    const double grid = (n < 3 ? diagramSpacing : static_cast<double>(n - 1) * diagramSpacing) / 2.0;
    DiagramReach reach{grid + diagramDotRadius, grid + diagramDotRadius};
    const Json* name = member(chord, "name");
    if (named && name != nullptr && name->is_string()) {
        const double half = chordNameWidth(name->get<std::string>()) / 2.0;
        reach.left = std::max(reach.left, half);
        reach.right = std::max(reach.right, half);
    }
    if (intMember(chord, "firstFret", 1) > 1)
        reach.left = std::max(reach.left, grid + firstFretReach);
    return reach;
}

bool hasChordDiagram(const Json& chord)
{
    if (!boolMember(chord, "newFormat", false))
        return false;
    const std::vector<int> strings = frets(chord);
    // An open string, fret 0, counts as played; a chord with nothing but muted strings gets no
    // diagram.
    return std::any_of(strings.begin(), strings.end(), [](int fret) { return fret >= 0; });
}

std::vector<Json> diagramChords(const Track& track)
{
    std::vector<Json> chords;
    std::set<std::string> seen;
    for (const Measure& bar : track.measures)
        for (const Beat& beat : bar.beats) {
            if (!hasChordDiagram(beat.chord))
                continue;
            const Json& chord = beat.chord;
            // The key fills absent members with their defaults, so a chord without "firstFret"
            // matches one that stores 1. Members outside the key don't set chords apart.
            Json key = Json::object();
            key["name"] = memberOr(chord, "name", "");
            key["strings"] = memberOr(chord, "strings", Json::array());
            key["firstFret"] = memberOr(chord, "firstFret", 1);
            key["barres"] = memberOr(chord, "barres", Json::array());
            key["fingerings"] = memberOr(chord, "fingerings", Json::array());
            key["show"] = memberOr(chord, "show", true);
            // insert reports whether the key was new. The first chord with a given key is kept
            // whole, including members the key leaves out.
            if (seen.insert(key.dump()).second)
                chords.push_back(chord);
        }
    return chords;
}

DiagramList layoutDiagramList(std::vector<Json> chords, int strings, double left, double contentWidth, double top,
                              double scoreTextSize)
{
    DiagramList list;
    if (chords.empty())
        return list;
    // Example with six strings: w is 44.35 and pitch 74.58. A content width of 700 then gives (700
    // + 30.24) / 74.58 = 9.79, so nine columns.
    const double w = 16.0 + diagramSpacing * (strings < 3 ? 1 : strings - 1);
    const double pitch = w + 30.236220472440948;
    // The last cell in a row needs no gap after it, so one gap is added before dividing. At least
    // one column remains on a narrow page, which also keeps the divisions by columns below valid.
    const int columns = std::max(1, static_cast<int>(std::floor((contentWidth + pitch - w) / pitch)));
    const double h = std::max(nameLineHeight(scoreTextSize), nameMinimum) + nameGap + fretCells * diagramSpacing +
                     12.0 + 8.0;
    const int count = static_cast<int>(chords.size());
    // Rounds up: 20 chords in nine columns make three rows, the last with two cells.
    const int gridRows = (count + columns - 1) / columns;
    for (int k = 0; k < count; ++k) {
        const int r = k / columns;
        const int c = k % columns;
        const int inRow = std::min(columns, count - r * columns);
        // x0 is the centre of the row's first cell, so half a cell width comes off below to get
        // the left edge. The last row is centred on its own, smaller count.
        const double x0 = left + (contentWidth - (inRow - 1) * pitch) / 2.0;
        list.cells.push_back({std::move(chords[static_cast<std::size_t>(k)]), x0 + c * pitch - w / 2.0,
                              top + 8.0 + r * h, w, h});
    }
    list.height = gridRows * h + 8.0;
    return list;
}

void drawChordDiagram(QPainter& painter, const Json& chord, double x, double y, const QColor& ink)
{
    const std::vector<int> strings = frets(chord);
    // Without strings not even the name is drawn. Leaving before save() keeps save and restore
    // paired.
    if (strings.empty())
        return;
    const int n = static_cast<int>(strings.size());
    const double d = diagramSpacing;
    const double r = diagramDotRadius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    const fonts::FontChoice& text = fonts::active[fonts::Role::ScoreText];
    painter.setFont(fonts::roleFont(fonts::Role::ScoreText, false, false, nameMinimum));
    painter.setPen(text.color.isValid() ? text.color : ink);
    // The same height as in layoutDiagramList, provided that function was given this role's size;
    // otherwise the grid would not fit its cell.
    const double line = std::max(nameLineHeight(text.size), nameMinimum);
    const Json* name = member(chord, "name");
    if (name != nullptr && name->is_string())
        painter.drawText(QRectF(x - 50.0, y - 2.0, 100.0, line + 3.0), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(name->get<std::string>()));

    const double m = n < 3 ? d : (n - 1) * d;
    const double top = y + line + nameGap;
    const double left = x - m / 2.0;
    const int firstFret = intMember(chord, "firstFret", 1);
    // g is the fret of the top cell; a missing, zero or negative first fret counts as 1. The grid
    // shows frets g to g + 4.
    const int g = firstFret >= 2 ? firstFret : 1;
    const double markY = top - nameGap;

    QPen pen(ink, gridPen, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    for (int i = 0; i < n; ++i) {
        const int fret = strings[static_cast<std::size_t>(i)];
        // Index 0 gets the rightmost line: with six strings it lies at left + 5d and index 5 at
        // left.
        const double cx = left + (n - 1 - i) * d;
        if (fret < 0) {
            painter.drawLine(QPointF(cx - r, markY - r), QPointF(cx + r, markY + r));
            painter.drawLine(QPointF(cx - r, markY + r), QPointF(cx + r, markY - r));
        } else if (fret == 0) {
            painter.setBrush(Qt::NoBrush);
            // Dots sit in the middle of their cell: with g = 5, fret 7 lies at top + 2.5d, in the
            // third cell. A fret outside the five cells draws nothing.
            painter.drawEllipse(QPointF(cx, markY), r, r);
        } else if (fret >= g && fret < g + fretCells) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(QPointF(cx, top + (fret - g + 0.5) * d), r, r);
            // The dot was filled without an outline, so the pen must come back: the next string
            // may need a cross or a circle.
            pen = QPen(ink, gridPen, Qt::SolidLine, Qt::SquareCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
        }
    }

    const Json* barres = member(chord, "barres");
    if (barres != nullptr && barres->is_array()) {
        painter.setPen(QPen(ink, barrePen, Qt::SolidLine, Qt::RoundCap));
        for (const Json& barre : *barres) {
            // Barres number strings from 1, starting at the right, unlike the list index. With six
            // strings, 1 to 6 spans from left + 5d to left. A missing fret reads as 0, which lies
            // below g and drops the barre.
            const int fret = intMember(barre, "fret", 0);
            const int start = intMember(barre, "start", 1);
            const int end = intMember(barre, "end", 1);
            if (fret < g || fret >= g + fretCells || start <= 0 || end <= 0 || start > n || end > n)
                continue;
            const double yb = top + (fret - g + 0.5) * d;
            painter.drawLine(QPointF(left + (n - start) * d, yb), QPointF(left + (n - end) * d, yb));
        }
    }

    painter.setPen(QPen(ink, gridPen, Qt::SolidLine, Qt::FlatCap));
    for (int k = 0; k <= fretCells; ++k)
        painter.drawLine(QPointF(left, top + k * d), QPointF(left + m, top + k * d));
    for (int i = 0; i < n; ++i)
        painter.drawLine(QPointF(left + i * d, top), QPointF(left + i * d, top + fretCells * d));
    // The thick nut belongs to the top of the neck, so a diagram starting higher up gets its first
    // fret's number instead.
    if (firstFret < 2) {
        painter.setPen(QPen(ink, nutPen, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(left, top), QPointF(left + m, top));
    }

    painter.setFont(fonts::roleFont(fonts::Role::None, false, false, 8.0));
    painter.setPen(ink);
    // The number's box ends 4 units left of the grid. Its left edge, firstFretReach away, is the
    // reach that chordDiagramReach reserves.
    if (firstFret > 1)
        painter.drawText(QRectF(left - firstFretReach, top - 1.0, 16.0, 10.0), Qt::AlignRight | Qt::AlignTop,
                         QString::number(firstFret));

    const Json* fingerings = member(chord, "fingerings");
    if (boolMember(chord, "show", true) && fingerings != nullptr && fingerings->is_array()) {
        static const QString letters = QStringLiteral("T1234");
        // The list may be shorter or longer than the strings; the smaller count keeps both lookups
        // in range.
        const int count = std::min(n, static_cast<int>(fingerings->size()));
        for (int i = 0; i < count; ++i) {
            // The value indexes the letters: 0 gives T, 1 to 4 give their own digit. Open and
            // muted strings get no finger, even when one is stored.
            const int v = intMember((*fingerings)[static_cast<std::size_t>(i)], "value", -1);
            if (v < 0 || v > 4 || strings[static_cast<std::size_t>(i)] <= 0)
                continue;
            painter.drawText(QRectF(left + (n - 1 - i) * d - 4.0, top + fretCells * d + 2.0, 8.0, 10.0),
                             Qt::AlignHCenter | Qt::AlignTop, QString(letters[v]));
        }
    }
    painter.restore();
}

}
