#pragma once
// The highest ink over each stretch of one staff, in slices one unit wide: what a mark set over the staff stands
// on. Marks are dropped onto it one after another, each as low as the ink under its own width lets it, and each
// then joins it, so that a later mark stands over an earlier one wherever they share a stretch.
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <vector>

namespace tesk::layout {

class Skyline {
public:
    Skyline() = default;
    // A staff spanning [left, right] whose marks may come down to `floor` and no lower where nothing stands over
    // it; outside the span nothing stands either.
    Skyline(double left, double right, double floor);

    // The highest ink over [left, right]: the floor where nothing rises above it.
    double top(double left, double right) const;
    // The floor marks come down to where nothing stands over the staff.
    double floor() const { return floor_; }

    // Ink reaching up to y over [left, right].
    void raise(double left, double right, double y);
    void raise(const QRectF& box) { raise(box.left(), box.right(), box.top()); }
    // A straight line drawn with a pen `halfWidth` either side of it.
    void raise(const QLineF& line, double halfWidth);
    // The outline of a filled shape, or of a stroke `halfWidth` either side of a curve, as its polygons.
    void raise(const QList<QPolygonF>& outline, double halfWidth);

    // Whether any slice of [left, right] lies lower than y: whether ink reaching up to y there could change it.
    bool wouldRise(double left, double right, double y) const;

private:
    std::size_t slice(double x) const;

    double left_ = 0;
    double floor_ = 0;
    std::vector<double> tops_;
};

// The ink over a staff piece by piece, asked how high it reaches over a span to a fraction of a unit, where the
// skyline knows it only to its slice: how far a mark stands over the ink under it as a reader measures it. Only
// ink reaching up to `upTo` or higher is kept.
class InkPieces {
public:
    explicit InkPieces(double upTo = 1e300) : upTo_(upTo) {}

    // The highest the ink reaches over [left, right], or `floor` where none reaches into it.
    double top(double left, double right, double floor) const;

    void raise(const QRectF& box);
    void raise(const QLineF& line, double halfWidth);
    void raise(const QList<QPolygonF>& outline, double halfWidth);

private:
    // A box is its top edge; a shape, each edge of its outline; each with the span its pen reaches over.
    struct Piece {
        QLineF line;
        double halfWidth = 0;
        double left = 0;
        double right = 0;
    };

    double upTo_;
    std::vector<Piece> pieces_;
};

}
