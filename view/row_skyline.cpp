#include "view/row_skyline.h"

#include "view/engine_device.h"
#include "view/row_ink.h"
#include "view/score_page.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace tesk::layout {
namespace {

// What a text's outline depends on in its font: asked far more cheaply than the font's full key, which a row's
// many numbers and labels would ask again and again.
struct FontShape {
    QString family;
    double pointSize = 0;
    int pixelSize = 0;
    int weight = 0;
    int style = 0;
    int stretch = 0;
    int capitalization = 0;
    double letterSpacing = 0;
    double wordSpacing = 0;
    bool kerning = false;
    bool underline = false;
    bool overline = false;
    bool strikeOut = false;

    explicit FontShape(const QFont& font)
        : family(font.family()), pointSize(font.pointSizeF()), pixelSize(font.pixelSize()), weight(font.weight()),
          style(font.style()), stretch(font.stretch()), capitalization(font.capitalization()),
          letterSpacing(font.letterSpacing()), wordSpacing(font.wordSpacing()), kerning(font.kerning()),
          underline(font.underline()), overline(font.overline()), strikeOut(font.strikeOut())
    {
    }
    auto operator<=>(const FontShape& other) const
    {
        if (const auto order = QString::compare(family, other.family); order != 0)
            return order < 0 ? std::partial_ordering::less : std::partial_ordering::greater;
        return std::tie(pointSize, pixelSize, weight, style, stretch, capitalization, letterSpacing, wordSpacing,
                        kerning, underline, overline, strikeOut) <=>
               std::tie(other.pointSize, other.pixelSize, other.weight, other.style, other.stretch,
                        other.capitalization, other.letterSpacing, other.wordSpacing, other.kerning, other.underline,
                        other.overline, other.strikeOut);
    }
};

// A text at its origin: the box of its glyphs, from their outlines (the font metrics' tight box is whole pixels
// wide and counts the spaces a text starts with), and the box of its line, its glyphs' width and top down to the
// font's descent, so that texts of one font on one line share their bottom whatever letters they hold. Kept per
// font and text: a row draws the same numbers and labels many times.
struct TextBoxesAt {
    QRectF glyphs;
    QRectF line;
    double space = 0;
};

const TextBoxesAt& textBoxesAt(const QFont& font, const QString& text)
{
    static thread_local std::map<std::pair<FontShape, QString>, TextBoxesAt> boxes;
    std::pair key{FontShape(font), text};
    auto found = boxes.find(key);
    if (found == boxes.end()) {
        QPainterPath outline;
        outline.addText(QPointF(0, 0), font, text);
        const QRectF glyphs = outline.boundingRect();
        const QFontMetricsF metrics(font);
        const double descent = metrics.descent();
        const QRectF line(glyphs.left(), glyphs.top(), glyphs.width(), std::max(descent, glyphs.bottom()) - glyphs.top());
        found = boxes.emplace(std::move(key), TextBoxesAt{glyphs, line, metrics.horizontalAdvance(QLatin1Char(' '))})
                    .first;
    }
    return found->second;
}

// A paint engine that draws nothing and hands every piece of ink to a sink, in device coordinates: a box, a
// straight line, or a path's outline with the half width of the pen it is stroked with.
class InkSink : public QPaintEngine {
public:
    InkSink() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const auto flags = state.state();
        if (flags & DirtyTransform)
            transform_ = state.transform();
        if (flags & DirtyPen)
            pen_ = state.pen();
        if (flags & DirtyBrush)
            brush_ = state.brush();
    }

    void drawPath(const QPainterPath& path) override
    {
        if (!inked() && !filled())
            return;
        const double half = halfWidth();
        const QRectF reach = transform_.mapRect(path.controlPointRect()).adjusted(-half, -half, half, half);
        if (mayReach(reach))
            outline(path, transform_, filled() ? (inked() ? half : 0.0) : half, reach);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        if (!inked())
            return;
        for (int i = 0; i < count; ++i)
            line(transform_.map(lines[i]), halfWidth());
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF mapped(lines[i]);
            drawLines(&mapped, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        // A fill of the paper's colour without a pen hides what is under it and adds nothing.
        if (!inked() && (!filled() || brush_.color() == paper))
            return;
        const double half = inked() ? halfWidth() : 0.0;
        for (int i = 0; i < count; ++i)
            box(transform_.mapRect(rects[i]).adjusted(-half, -half, half, half));
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        if (!inked() && !filled())
            return;
        const double half = inked() ? halfWidth() : 0.0;
        box(transform_.mapRect(rect).adjusted(-half, -half, half, half));
    }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode != PolylineMode)
            path.closeSubpath();
        drawPath(path);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> list;
        for (int i = 0; i < count; ++i)
            list.append(QPointF(points[i]));
        drawPolygon(list.constData(), count, mode);
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { box(transform_.mapRect(rect)); }
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        if (item.text().trimmed().isEmpty())
            return;
        const QFont font = item.font();
        const TextBoxesAt& boxes = textBoxesAt(font, item.text());
        text({transform_.mapRect(boxes.line.translated(point)), transform_.mapRect(boxes.glyphs.translated(point)),
              true, font.family() != music, transform_.map(point).y(),
              boxes.space * std::hypot(transform_.m11(), transform_.m12())});
    }

    QColor paper = QColor(Qt::white);
    QString music;

protected:
    virtual bool mayReach(const QRectF& reach) const = 0;
    virtual void box(const QRectF& box) = 0;
    // A text: the box of its line down to the font's descent, and the box of its glyphs.
    virtual void text(const InkBox& text) { box(text.glyphs); }
    virtual void line(const QLineF& line, double half) = 0;
    virtual void outline(const QPainterPath& path, const QTransform& transform, double half, const QRectF& reach) = 0;

private:
    bool inked() const { return pen_.style() != Qt::NoPen && pen_.color().alpha() > 0; }
    bool filled() const { return brush_.style() != Qt::NoBrush && brush_.color().alpha() > 0; }
    double halfWidth() const
    {
        const double scale = std::sqrt(std::abs(transform_.determinant()));
        return std::max(pen_.widthF(), 0.5) / 2 * (pen_.isCosmetic() ? 1.0 : scale);
    }

    QTransform transform_;
    QPen pen_;
    QBrush brush_;
};

class GroundSink : public InkSink {
public:
    explicit GroundSink(Ground& ground) : ground(ground) {}

protected:
    // Most of a row's ink lies inside its staves, under what the skyline already holds: such a shape is passed
    // over on its box alone, without working out its outline.
    bool mayReach(const QRectF& reach) const override
    {
        return ground.ink.wouldRise(reach.left(), reach.right(), reach.top());
    }
    void box(const QRectF& box) override { ground.raise(box); }
    void text(const InkBox& text) override
    {
        ground.raise(text.glyphs);
        if (text.words)
            ground.texts.raise(text.glyphs);
    }
    void line(const QLineF& line, double half) override { ground.raise(line, half); }
    void outline(const QPainterPath& path, const QTransform& transform, double half, const QRectF&) override
    {
        ground.raise(path.toSubpathPolygons(transform), half);
    }

private:
    Ground& ground;
};

// What one mark draws: its texts standing on their lines, so that marks of one kind on one line keep it.
class BoxSink : public InkSink {
public:
    std::vector<InkBox> boxes;

protected:
    bool mayReach(const QRectF&) const override { return true; }
    void box(const QRectF& box) override { boxes.push_back({box, box}); }
    void text(const InkBox& text) override { boxes.push_back(text); }
    void line(const QLineF& line, double half) override
    {
        box(QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half));
    }
    // A shape by its outline's box: the box of its control points reaches past the curves of a glyph.
    void outline(const QPainterPath& path, const QTransform& transform, double half, const QRectF&) override
    {
        box(transform.map(path).boundingRect().adjusted(-half, -half, half, half));
    }
};

void paintInto(InkSink& sink, const std::function<void(QPainter&)>& draw)
{
    EngineDevice device(sink);
    QPainter painter(&device);
    draw(painter);
}

}

double TextBoxes::topUnder(double left, double right, double from, double to, double floor) const
{
    double top = floor;
    for (const QRectF& box : boxes_)
        if (box.right() > left && box.left() < right && box.top() >= from && box.top() < to)
            top = std::min(top, box.top());
    return top;
}

double TextBoxes::topBeside(double left, double right, double top, double bottom) const
{
    double highest = std::numeric_limits<double>::infinity();
    for (const QRectF& box : boxes_)
        if (box.right() > left && box.left() < right && box.bottom() > top && box.top() < bottom)
            highest = std::min(highest, box.top());
    return highest;
}

void raiseOver(Ground& ground, const QColor& paper, const QString& musicFamily,
               const std::function<void(QPainter&)>& draw)
{
    GroundSink sink(ground);
    sink.paper = paper;
    sink.music = musicFamily;
    paintInto(sink, draw);
}

Ground groundUnderMarks(ScorePage& page, std::size_t index, double left, double right, double floor)
{
    if (index >= page.rows.size())
        return {Skyline(left, right, floor), {}, InkPieces()};
    // Under a mark over the top staff nothing lies higher than the staff's top line but what rises over it.
    Ground ground{Skyline(left, right, floor), {}, InkPieces(page.rows[index].staffTop + 1)};
    raiseOver(ground, page.paperColor, page.musicFontFamily, [&](QPainter& painter) {
        const LayoutRow& row = page.rows[index];
        const QRectF span(left, row.top - 1e4, right - left, row.bottom - row.top + 2e4);
        painting::paintRow(page, painter, index, span, false, painting::BandMarks::None);
    });
    return ground;
}

std::vector<InkBox> inkBoxes(const QString& musicFamily, const std::function<void(QPainter&)>& draw)
{
    BoxSink sink;
    sink.music = musicFamily;
    paintInto(sink, draw);
    return std::move(sink.boxes);
}

}
