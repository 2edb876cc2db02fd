#include "view/row_ink.h"

#include "view/engine_device.h"
#include "view/score_page.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

#include <algorithm>
#include <limits>

namespace tesk::layout {
namespace {

// A paint engine that draws nothing and keeps only how high and how low anything went, in device coordinates.
class InkEngine : public QPaintEngine {
public:
    InkEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
        if (state.state() & DirtyPen)
            pen_ = state.pen();
    }

    // Most of a row's glyphs stand within what its staves and earlier marks already reach, which the box of their
    // control points shows at little cost; the exact outline box, the costly part of measuring a row, is worked
    // out only for the others.
    void drawPath(const QPainterPath& path) override
    {
        if (!withinReach(path.controlPointRect()))
            stroked(path.boundingRect());
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            stroked(QRectF(lines[i].p1(), lines[i].p2()).normalized());
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            stroked(QRectF(QLineF(lines[i]).p1(), QLineF(lines[i]).p2()).normalized());
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            stroked(rects[i]);
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            stroked(QRectF(rects[i]));
    }
    void drawEllipse(const QRectF& rect) override { stroked(rect); }
    void drawEllipse(const QRect& rect) override { stroked(QRectF(rect)); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        stroked(polygon.boundingRect());
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        stroked(polygon.boundingRect());
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { add(transform_.mapRect(rect)); }
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        // The glyphs' own outline boxes, not the font's line height: a fret number's white above and below is room
        // another staff's marks may use.
        const QRectF box = QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(point);
        add(transform_.mapRect(box));
    }

private:
    QRectF strokedBox(const QRectF& shape) const
    {
        const double half = pen_.style() == Qt::NoPen ? 0.0 : pen_.widthF() / 2.0;
        return transform_.mapRect(shape.adjusted(-half, -half, half, half));
    }
    void stroked(const QRectF& shape) { add(strokedBox(shape)); }
    // Whether a box holding the drawn shape lies between the highest and the lowest mark so far, a hair inside them
    // so that no rounding of the shape's own box can reach past them. Only under a transform without rotation,
    // which keeps the mapped box of the shape inside the mapped box holding it.
    bool withinReach(const QRectF& container) const
    {
        if (transform_.type() > QTransform::TxScale)
            return false;
        constexpr double hair = 1e-6;
        const QRectF box = strokedBox(container);
        return box.top() > top + hair && box.bottom() < bottom - hair;
    }
    void add(const QRectF& box)
    {
        top = std::min(top, box.top());
        bottom = std::max(bottom, box.bottom());
    }

    QTransform transform_;
    QPen pen_;
};

}

std::optional<RowInk> paintedRowInk(ScorePage& page, std::size_t index)
{
    if (index >= page.rows.size())
        return std::nullopt;
    InkEngine engine;
    EngineDevice device(engine);
    {
        QPainter painter(&device);
        const LayoutRow& row = page.rows[index];
        const QRectF everything(-1e6, row.top - 1e4, 2e6, row.bottom - row.top + 2e4);
        painting::paintRow(page, painter, index, everything, false);
    }
    if (engine.top > engine.bottom)
        return std::nullopt;
    return RowInk{engine.top, engine.bottom};
}

}
