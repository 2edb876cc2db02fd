/*
 * Stands in for a real paint target: a QPainter opened on the device sends its state changes and
 * drawing calls to the engine the device owns. State changes update a running copy of the
 * painter's settings, and a drawing call maps its geometry through the current transform and
 * appends a record holding a snapshot of those settings. Records therefore sit in painting order
 * and pile up over successive painters on one device, since begin() clears nothing. Tests read
 * them back whole or filtered by kind.
 */
#pragma once
// A paint device whose engine draws nothing and logs every drawing call in device coordinates, with the pen,
// brush, opacity and clip in force, so painting tests can check what is drawn rather than pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QBrush>
#include <QFont>
#include <QPolygonF>
#include <QRectF>
#include <QTextItem>
#include <QTransform>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace tesk::testing {

struct PaintRecord {
    enum Kind { Path, Line, Rect, Ellipse, Polygon, Pixmap, Text };
    Kind kind = Path;
    QRectF bounds;               // device coordinates
    QLineF line;                 // for lines
    QString text;                // for text items
    QFont font;                  // for text items
    // Kept as the painter set it, not scaled to device units, and bounds leaves the stroke out.
    // With a scale of 3, an ordinary pen of width 2 covers 3 device units either side of the line,
    // so a test that needs the inked extent must widen the box itself through transform.
    QPen pen;
    QBrush brush;
    double opacity = 1.0;
    bool clipped = false;
    QRectF clip;                 // device bounds of the clip when clipped
    QTransform transform;        // the painter's full transform at the call
    QPainterPath outline;        // for paths and polygons, in device coordinates, when the engine keeps outlines
};

class RecordingPaintEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating any, so calls arrive in their original
    // form with the transform left for the engine to apply.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<PaintRecord> records;
    // Whether path records keep their outline, for tests that ask whether ink really meets an area rather than
    // its box; off, as most tests need only the boxes.
    bool keepOutlines = false;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only the flagged groups are read; the other copies keep their earlier values.
        const auto flags = state.state();
        // The transform comes before the clip, because a clip set in the same update is mapped
        // through transform_ below.
        if (flags & DirtyTransform)
            transform_ = state.transform();
        if (flags & DirtyPen)
            pen_ = state.pen();
        if (flags & DirtyBrush)
            brush_ = state.brush();
        if (flags & DirtyOpacity)
            opacity_ = state.opacity();
        if (flags & DirtyClipEnabled)
            clipped_ = state.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            if (state.clipOperation() == Qt::NoClip) {
                // clip_ keeps its old rectangle here, so a record's clip means something only when
                // clipped is true.
                clipped_ = false;
            } else {
                const QRectF area = (flags & DirtyClipPath) ? state.clipPath().boundingRect()
                                                            : QRectF(state.clipRegion().boundingRect());
                // Mapped at once, so later transform changes leave the clip where it was set. Only
                // the bounding box survives: a rotated or curved clip is recorded larger than it
                // is.
                const QRectF mapped = transform_.mapRect(area);
                // An intersecting clip narrows the one in force: x from 0 to 100 met by 50 to 150
                // leaves 50 to 100. With no clip in force there is nothing to narrow, and the new
                // area is taken whole.
                clip_ = state.clipOperation() == Qt::IntersectClip && clipped_ ? clip_.intersected(mapped) : mapped;
                clipped_ = true;
            }
        }
    }

    void drawPath(const QPainterPath& path) override
    {
        const QPainterPath mapped = transform_.map(path);
        PaintRecord& record = add(PaintRecord::Path, mapped.boundingRect());
        if (keepOutlines)
            record.outline = mapped;
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF mapped = transform_.map(lines[i]);
            // Normalizing gives a line drawn leftwards or upwards a box of non-negative size: (10,
            // 5) to (2, 5) becomes x 2 to 10 with height 0. QRectF::intersects is false for such a
            // flat box.
            PaintRecord& r = add(PaintRecord::Line, QRectF(mapped.p1(), mapped.p2()).normalized());
            r.line = mapped;
        }
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Integer shapes are converted and passed to the floating-point overload, so mapping
            // and recording happen in one place.
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(PaintRecord::Rect, transform_.mapRect(rects[i]));
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawEllipse(const QRectF& rect) override { add(PaintRecord::Ellipse, transform_.mapRect(rect)); }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        const QPolygonF mapped = transform_.map(polygon);
        PaintRecord& record = add(PaintRecord::Polygon, mapped.boundingRect());
        if (keepOutlines) {
            record.outline.addPolygon(mapped);
            record.outline.closeSubpath();
        }
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override
    {
        add(PaintRecord::Pixmap, transform_.mapRect(rect));
    }
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        // The box is only the mapped text origin, with no size; the extent has to be worked out
        // from the text, font and transform.
        PaintRecord& r = add(PaintRecord::Text, QRectF(transform_.map(point), QSizeF(0, 0)));
        r.text = item.text();
        r.font = item.font();
    }

private:
    // Every drawing call ends here. The returned reference lets the caller fill in fields special
    // to its kind, but holds only until the next add, as growing the vector may move the records.
    PaintRecord& add(PaintRecord::Kind kind, const QRectF& bounds)
    {
        PaintRecord record;
        record.kind = kind;
        record.bounds = bounds;
        record.pen = pen_;
        record.brush = brush_;
        record.opacity = opacity_;
        record.clipped = clipped_;
        record.clip = clip_;
        record.transform = transform_;
        records.push_back(record);
        return records.back();
    }

    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    double opacity_ = 1.0;
    bool clipped_ = false;
    QRectF clip_;
};

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(int width = 2000, int height = 3000) : width_(width), height_(height) {}
    ~RecordingPaintDevice() override = default;

    // The device keeps ownership of the engine, so it must outlive any painter opened on it.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<PaintRecord>& records() { return engine_.records; }
    void keepOutlines(bool keep) { engine_.keepOutlines = keep; }

    // Records of a kind matching a test.
    std::vector<PaintRecord> find(PaintRecord::Kind kind, const std::function<bool(const PaintRecord&)>& test = {})
    {
        std::vector<PaintRecord> found;
        for (const PaintRecord& record : engine_.records)
            if (record.kind == kind && (!test || test(record)))
                found.push_back(record);
        return found;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return width_;
        case PdmHeight: return height_;
        // Pixels to millimetres at 96 dpi, 25.4 / 96 in whole numbers, rounded down: 2000 pixels
        // give 529.
        case PdmWidthMM: return width_ * 254 / 960;
        case PdmHeightMM: return height_ * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        // Logical and physical resolution agree, so point sizes convert the same on any machine:
        // 12 points are 16 pixels.
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale, which yields a ratio of 1.
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int width_;
    int height_;
    // Mutable because paintEngine() is const yet must hand out an engine that can be written to.
    mutable RecordingPaintEngine engine_;
};

// Whether two numbers agree within a tolerance.
inline bool near(double a, double b, double tolerance = 0.05) { return std::abs(a - b) <= tolerance; }

}
