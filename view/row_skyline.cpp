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

#include <cmath>
#include <map>
#include <tuple>

namespace tesk::layout {
namespace {

// The box of a text's glyphs at its origin, from their outlines (the font metrics' tight box is whole pixels wide
// and counts the spaces a text starts with), kept per font and text: a row draws the same numbers and labels many
// times.
QRectF glyphBox(const QFont& font, const QString& text)
{
    static thread_local std::map<std::tuple<QString, QString>, QRectF> boxes;
    const std::tuple key{font.key(), text};
    auto found = boxes.find(key);
    if (found == boxes.end()) {
        QPainterPath glyphs;
        glyphs.addText(QPointF(0, 0), font, text);
        found = boxes.emplace(key, glyphs.boundingRect()).first;
    }
    return found->second;
}

// The box of a text's line at its origin: its glyphs' width and top, down to the font's descent, so that texts of
// one font on one line share their bottom whatever letters they hold.
QRectF lineBox(const QFont& font, const QString& text)
{
    const QRectF glyphs = glyphBox(font, text);
    const double descent = QFontMetricsF(font).descent();
    return QRectF(glyphs.left(), glyphs.top(), glyphs.width(), std::max(descent, glyphs.bottom()) - glyphs.top());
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
        text(transform_.mapRect(glyphBox(item.font(), item.text()).translated(point)),
             transform_.mapRect(lineBox(item.font(), item.text()).translated(point)));
    }

    QColor paper = QColor(Qt::white);

protected:
    virtual bool mayReach(const QRectF& reach) const = 0;
    virtual void box(const QRectF& box) = 0;
    // A text: the box of its glyphs, and the box of its line down to the font's descent.
    virtual void text(const QRectF& glyphs, const QRectF&) { box(glyphs); }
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

class SkylineSink : public InkSink {
public:
    explicit SkylineSink(Skyline& skyline) : skyline(skyline) {}

protected:
    // Most of a row's ink lies inside its staves, under what the skyline already holds: such a shape is passed
    // over on its box alone, without working out its outline.
    bool mayReach(const QRectF& reach) const override
    {
        return skyline.wouldRise(reach.left(), reach.right(), reach.top());
    }
    void box(const QRectF& box) override { skyline.raise(box); }
    void line(const QLineF& line, double half) override { skyline.raise(line, half); }
    void outline(const QPainterPath& path, const QTransform& transform, double half, const QRectF&) override
    {
        skyline.raise(path, transform, half);
    }

private:
    Skyline& skyline;
};

// What one mark draws: its texts standing on their lines, so that marks of one kind on one line keep it.
class BoxSink : public InkSink {
public:
    std::vector<InkBox> boxes;

protected:
    bool mayReach(const QRectF&) const override { return true; }
    void box(const QRectF& box) override { boxes.push_back({box, box}); }
    void text(const QRectF& glyphs, const QRectF& line) override { boxes.push_back({line, glyphs}); }
    void line(const QLineF& line, double half) override
    {
        box(QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half));
    }
    void outline(const QPainterPath&, const QTransform&, double, const QRectF& reach) override { box(reach); }
};

void paintInto(InkSink& sink, const std::function<void(QPainter&)>& draw)
{
    EngineDevice device(sink);
    QPainter painter(&device);
    draw(painter);
}

}

void raiseOver(Skyline& skyline, const QColor& paper, const std::function<void(QPainter&)>& draw)
{
    SkylineSink sink(skyline);
    sink.paper = paper;
    paintInto(sink, draw);
}

Skyline skylineUnderMarks(ScorePage& page, std::size_t index, double left, double right, double floor)
{
    Skyline skyline(left, right, floor);
    if (index >= page.rows.size())
        return skyline;
    raiseOver(skyline, page.paperColor, [&](QPainter& painter) {
        const LayoutRow& row = page.rows[index];
        const QRectF span(left, row.top - 1e4, right - left, row.bottom - row.top + 2e4);
        painting::paintRow(page, painter, index, span, false, painting::BandMarks::None);
    });
    return skyline;
}

std::vector<InkBox> inkBoxes(const std::function<void(QPainter&)>& draw)
{
    BoxSink sink;
    paintInto(sink, draw);
    return std::move(sink.boxes);
}

}
