#pragma once
// What a painted page shows where a reader looks for a text: the texts it drew and every other ink, so that a test
// can tell which texts stand on ink that is not their own and which marks over a staff float above what they
// belong to.
#include "recording_paint_device.h"

#include <QFontMetricsF>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesk::testing {

// One piece of ink on a page: its box, its painted area where that is not its box, and what it is for a message.
struct Ink {
    QRectF box;
    std::size_t record = 0;
    PaintRecord::Kind kind = PaintRecord::Path;
    QPainterPath outline; // a path, circle or box as drawn, for its painted area
    bool filled = false;  // the outline's inside is painted
    bool stroked = false; // the outline's edge is painted, halfWidth to each side
    QLineF line;          // a straight line
    double halfWidth = 0;
    QString text;         // for texts
    bool music = false;   // a text in the music font: a glyph, not something a reader reads
    double baseline = 0;  // for texts: the y their glyphs stand on
    double size = 0;      // for texts: the font's size in page units, as drawn
    double space = 0;     // for texts: the advance of a space in their font, as drawn: the room between two words

    // Whether the ink covers any of the rectangle: the painted area of a path, circle or framed box, the width of
    // a line, the tight box of a text.
    bool meets(const QRectF& rect) const;
    // The highest point of the ink over the span [left, right], if the ink reaches into it.
    std::optional<double> topWithin(double left, double right) const;

private:
    const QPainterPath& strokeArea() const;
    mutable std::optional<QPainterPath> stroke_;
};

// The box a text covers: the tight box of its glyphs' outlines, which QFontMetricsF::tightBoundingRect gives only
// to the whole pixel of the font's size (up to a unit too wide for a bar number). The boxes are kept per font and
// text, which a corpus's pages repeat a great many times.
inline QRectF tightTextBox(const PaintRecord& record)
{
    struct Key {
        QString font;
        QString text;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& key) const { return qHash(key.font) ^ (qHash(key.text) * 31u); }
    };
    static thread_local std::unordered_map<Key, QRectF, Hash> boxes;
    Key key{record.font.key(), record.text};
    auto found = boxes.find(key);
    if (found == boxes.end()) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(0, 0), record.font, record.text);
        found = boxes.emplace(key, glyphs.boundingRect()).first;
    }
    const QPointF origin = record.transform.inverted().map(record.bounds.topLeft());
    return record.transform.mapRect(found->second.translated(origin));
}

// The advance of a space in a text's font, as drawn: the room a reader sees between two words of a line.
inline double wordSpaceOf(const PaintRecord& record)
{
    struct Hash {
        std::size_t operator()(const QString& key) const { return qHash(key); }
    };
    static thread_local std::unordered_map<QString, double, Hash> spaces;
    const QString key = record.font.key();
    auto found = spaces.find(key);
    if (found == spaces.end())
        found = spaces.emplace(key, QFontMetricsF(record.font).horizontalAdvance(QLatin1Char(' '))).first;
    return found->second * std::hypot(record.transform.m11(), record.transform.m12());
}

// The ink of a page's records: paper-coloured boxes (behind fret numbers), page frames, blank texts and anything
// drawn with neither pen nor brush are no ink.
inline std::vector<Ink> pageInk(const std::vector<PaintRecord>& records, const QColor& paper, const QString& music)
{
    std::vector<Ink> ink;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PaintRecord& r = records[i];
        if (r.opacity <= 0.01)
            continue;
        Ink item;
        item.record = i;
        item.kind = r.kind;
        const bool pen = r.pen.style() != Qt::NoPen && r.pen.color().alpha() > 0;
        const bool brush = r.brush.style() != Qt::NoBrush && r.brush.color().alpha() > 0;
        const double half = pen ? std::max(r.pen.widthF(), 0.5) / 2 * std::sqrt(std::abs(r.transform.determinant()))
                                : 0.0;
        item.halfWidth = half;
        item.stroked = pen;
        item.filled = brush;
        switch (r.kind) {
        case PaintRecord::Text:
            if (r.text.trimmed().isEmpty())
                continue;
            item.text = r.text;
            item.music = r.font.family() == music;
            item.box = tightTextBox(r);
            item.baseline = r.bounds.top();
            item.size = (r.font.pixelSize() > 0 ? r.font.pixelSize() : r.font.pointSizeF() * 96 / 72) *
                        std::hypot(r.transform.m11(), r.transform.m12());
            item.space = wordSpaceOf(r);
            break;
        case PaintRecord::Line:
            if (!pen)
                continue;
            item.line = r.line;
            item.box = r.bounds.adjusted(-half, -half, half, half);
            break;
        case PaintRecord::Path:
            if (!pen && !brush)
                continue;
            item.outline = r.outline;
            item.box = r.bounds.adjusted(-half, -half, half, half);
            break;
        case PaintRecord::Rect:
            if ((!pen && brush && r.brush.color() == paper) || r.bounds.width() > 300)
                continue;
            if (!pen && !brush)
                continue;
            item.outline.addRect(r.bounds);
            item.box = r.bounds.adjusted(-half, -half, half, half);
            break;
        case PaintRecord::Ellipse:
            if (!pen && !brush)
                continue;
            item.outline.addEllipse(r.bounds);
            item.box = r.bounds.adjusted(-half, -half, half, half);
            break;
        case PaintRecord::Polygon:
            if (!pen && !brush)
                continue;
            item.outline = r.outline;
            item.box = r.bounds.adjusted(-half, -half, half, half);
            break;
        case PaintRecord::Pixmap:
            item.box = r.bounds;
            break;
        }
        // What its clip leaves out of sight (a mark of a row on the page before) is no ink of this page.
        if (r.clipped && !r.clip.intersects(item.box))
            continue;
        ink.push_back(item);
    }
    return ink;
}

// Whether the segment, widened by `half`, meets the rectangle.
inline bool lineMeets(const QLineF& line, double half, const QRectF& rect)
{
    const QRectF area = rect.adjusted(-half, -half, half, half);
    double t0 = 0, t1 = 1;
    const double dx = line.dx(), dy = line.dy();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {line.x1() - area.left(), area.right() - line.x1(), line.y1() - area.top(),
                         area.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(p[i]) < 1e-12) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

inline const QPainterPath& Ink::strokeArea() const
{
    if (!stroke_) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * halfWidth);
        stroke_ = stroker.createStroke(outline);
    }
    return *stroke_;
}

inline bool Ink::meets(const QRectF& rect) const
{
    if (!box.intersects(rect))
        return false;
    if (kind == PaintRecord::Line)
        return lineMeets(line, halfWidth, rect);
    if (outline.isEmpty())
        return true;
    return (filled && outline.intersects(rect)) || (stroked && strokeArea().intersects(rect));
}

inline std::optional<double> Ink::topWithin(double left, double right) const
{
    if (box.right() < left || box.left() > right)
        return std::nullopt;
    if (kind == PaintRecord::Line) {
        const double x0 = std::min(line.x1(), line.x2()) - halfWidth, x1 = std::max(line.x1(), line.x2()) + halfWidth;
        if (x1 < left || x0 > right)
            return std::nullopt;
        if (std::abs(line.dx()) < 0.01)
            return box.top();
        const auto yAt = [&](double x) {
            x = std::clamp(x, std::min(line.x1(), line.x2()), std::max(line.x1(), line.x2()));
            return line.y1() + (x - line.x1()) * line.dy() / line.dx();
        };
        return std::min(yAt(left), yAt(right)) - halfWidth;
    }
    if (outline.isEmpty())
        return box.top();
    QPainterPath slice;
    slice.addRect(QRectF(left, box.top() - 1, right - left, box.height() + 2));
    std::optional<double> top;
    for (const QPainterPath* area : {filled ? &outline : nullptr, stroked ? &strokeArea() : nullptr}) {
        if (area == nullptr)
            continue;
        const QPainterPath part = area->intersected(slice);
        if (!part.isEmpty())
            top = std::min(top.value_or(part.boundingRect().top()), part.boundingRect().top());
    }
    return top;
}

// Whether ink j is text i's own, not a meeting: the ring drawn round a number or letter (a fingering, a string),
// the slash and the two dots that make a segno with the "S" painted just before them. A filled disc over a text
// hides it, so that is a meeting.
inline bool ownInk(const std::vector<PaintRecord>& records, const std::vector<Ink>& ink, std::size_t i, std::size_t j)
{
    const Ink& text = ink[i];
    const Ink& other = ink[j];
    const bool ring = other.kind == PaintRecord::Ellipse && !other.filled;
    if (ring && other.box.contains(text.box.adjusted(0.3, 0.3, -0.3, -0.3)))
        return true;
    const std::size_t s = text.record;
    const bool segno = text.text == QStringLiteral("S") && s + 3 < records.size() &&
                       records[s + 1].kind == PaintRecord::Line && records[s + 2].kind == PaintRecord::Ellipse &&
                       records[s + 3].kind == PaintRecord::Ellipse;
    return segno && other.record > s && other.record <= s + 3;
}

// Whether a filled outline is one flat shape bounded by curves alone, as a tie or a slur is, rather than a glyph
// (a notehead too is one shape of curves, but about as high as wide).
inline bool tieShape(const QPainterPath& outline)
{
    const QRectF box = outline.boundingRect();
    if (outline.elementCount() < 4 || !outline.elementAt(0).isMoveTo() || box.width() < 3 * box.height())
        return false;
    for (int i = 1; i < outline.elementCount(); ++i) {
        const QPainterPath::Element element = outline.elementAt(i);
        if (element.isMoveTo() || (element.isLineTo() && i + 1 < outline.elementCount()))
            return false;
    }
    return true;
}

// A word for a piece of ink in a message: the text it reads, or what it is.
inline std::string inkName(const Ink& ink)
{
    switch (ink.kind) {
    case PaintRecord::Text: return ink.music ? "a glyph" : "\"" + ink.text.toStdString() + "\"";
    case PaintRecord::Line: return "a line";
    case PaintRecord::Path: return !ink.filled || tieShape(ink.outline) ? "a curve" : "a glyph";
    case PaintRecord::Polygon: return ink.filled ? "a glyph" : "a curve";
    case PaintRecord::Rect: return "a box";
    case PaintRecord::Ellipse: return "a circle";
    case PaintRecord::Pixmap: return "an icon";
    }
    return "ink";
}

// A coarse grid over the page, so that each text is compared with the ink near it only.
class InkGrid {
public:
    explicit InkGrid(const std::vector<Ink>& ink) : ink_(ink), seen_(ink.size(), 0)
    {
        for (std::size_t i = 0; i < ink.size(); ++i)
            for (const long long cell : cells(ink[i].box))
                grid_[cell].push_back(i);
    }

    // The ink whose box meets the rectangle, each once, in painting order.
    std::vector<std::size_t> near(const QRectF& rect) const
    {
        ++pass_;
        std::vector<std::size_t> found;
        for (const long long cell : cells(rect)) {
            const auto it = grid_.find(cell);
            if (it == grid_.end())
                continue;
            for (const std::size_t i : it->second)
                if (seen_[i] != pass_ && ink_[i].box.intersects(rect)) {
                    seen_[i] = pass_;
                    found.push_back(i);
                }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The ink meeting the rectangle, each once, in painting order.
    std::vector<std::size_t> meeting(const QRectF& rect) const
    {
        std::vector<std::size_t> found = near(rect);
        std::erase_if(found, [&](std::size_t i) { return !ink_[i].meets(rect); });
        return found;
    }

private:
    static constexpr double size = 24;
    static std::vector<long long> cells(const QRectF& box)
    {
        std::vector<long long> list;
        const long long x0 = static_cast<long long>(std::floor(box.left() / size));
        const long long x1 = static_cast<long long>(std::floor(box.right() / size));
        const long long y0 = static_cast<long long>(std::floor(box.top() / size));
        const long long y1 = static_cast<long long>(std::floor(box.bottom() / size));
        for (long long y = y0; y <= y1; ++y)
            for (long long x = x0; x <= x1; ++x)
                list.push_back(y * 1000003 + x);
        return list;
    }

    const std::vector<Ink>& ink_;
    std::unordered_map<long long, std::vector<std::size_t>> grid_;
    mutable std::vector<unsigned> seen_;
    mutable unsigned pass_ = 0;
};

// The places where a text (not a glyph of the music font) meets ink that is not its own: its tight box, less 0.3 on
// each side, meets the ink. Two texts meet when both boxes so shrunk overlap; each such pair is given once, the
// text painted first leading.
inline std::vector<std::pair<std::size_t, std::size_t>> textMeetings(const std::vector<PaintRecord>& records,
                                                                     const std::vector<Ink>& ink, const InkGrid& grid)
{
    const auto reads = [&](std::size_t i) { return ink[i].kind == PaintRecord::Text && !ink[i].music; };
    const auto shrunk = [&](std::size_t i) { return ink[i].box.adjusted(0.3, 0.3, -0.3, -0.3); };
    std::vector<std::pair<std::size_t, std::size_t>> meetings;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const QRectF box = shrunk(i);
        if (!reads(i) || box.isEmpty())
            continue;
        for (const std::size_t j : grid.meeting(box))
            if (j != i && !ownInk(records, ink, i, j) && (!reads(j) || (j > i && box.intersects(shrunk(j)))))
                meetings.emplace_back(i, j);
    }
    return meetings;
}

// The pairs of texts (not glyphs of the music font) that read as one without meeting: side by side less than a
// word space apart (a space in the later one's font, as the words of a sentence stand), sharing most of their
// height (more than half of the shorter one's). Each pair is given once, the text painted first leading.
inline std::vector<std::pair<std::size_t, std::size_t>> textsReadingAsOne(const std::vector<Ink>& ink,
                                                                          const InkGrid& grid)
{
    const auto reads = [&](std::size_t i) { return ink[i].kind == PaintRecord::Text && !ink[i].music; };
    const auto shrunk = [&](std::size_t i) { return ink[i].box.adjusted(0.3, 0.3, -0.3, -0.3); };
    double widest = 0;
    for (std::size_t i = 0; i < ink.size(); ++i)
        if (reads(i))
            widest = std::max(widest, ink[i].space);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const QRectF& box = ink[i].box;
        if (!reads(i) || box.isEmpty())
            continue;
        for (const std::size_t j : grid.near(box.adjusted(-widest, 0, widest, 0))) {
            const QRectF& other = ink[j].box;
            if (j <= i || !reads(j) || other.isEmpty() || shrunk(i).intersects(shrunk(j)))
                continue;
            const double shared = std::min(box.bottom(), other.bottom()) - std::max(box.top(), other.top());
            const double apart = std::max(box.left() - other.right(), other.left() - box.right());
            const double space = box.left() >= other.left() ? ink[i].space : ink[j].space;
            if (shared > std::min(box.height(), other.height()) / 2 && apart < space)
                pairs.emplace_back(i, j);
        }
    }
    return pairs;
}

}
