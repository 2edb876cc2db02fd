/*
 * Answers how high ink reaches over a stretch of x, with y growing downwards, so "higher" is a
 * smaller value and raising takes the minimum. Skyline keeps one height per slice one unit wide,
 * which makes each query a scan of the slices touched. InkPieces keeps the lines themselves and
 * computes the height on demand. Both break an outline into edges through forEachEdge and feed
 * these to their line version of raise.
 */
#include "view/skyline.h"

#include <algorithm>
#include <cmath>

namespace tesk::layout {

namespace {

// Each edge of an outline; a lone point as a line of no length.
template <typename Edge>
void forEachEdge(const QList<QPolygonF>& outline, const Edge& edge)
{
    for (const QPolygonF& polygon : outline) {
        if (polygon.size() == 1)
            edge(QLineF(polygon.front(), polygon.front()));
        for (qsizetype i = 1; i < polygon.size(); ++i)
            edge(QLineF(polygon[i - 1], polygon[i]));
    }
}

}

// The ends are rounded outwards: 10.3 to 14.2 becomes 10 to 15, five slices, each starting at the
// floor. There is at least one slice even when right is not beyond left.
Skyline::Skyline(double left, double right, double floor)
    : left_(std::floor(left)), floor_(floor),
      tops_(static_cast<std::size_t>(std::max(std::ceil(right) - std::floor(left), 1.0)), floor)
{
}

// Positions outside are clamped to the end slices, so callers first turn away ranges that miss the
// skyline altogether, and an empty one, for which size() - 1 would wrap around.
std::size_t Skyline::slice(double x) const
{
    const double at = std::floor(x - left_);
    return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(tops_.size() - 1)));
}

// Needs left <= right. The slice that holds right is included, so with left_ = 10 the range 10 to
// 12 looks at three slices.
double Skyline::top(double left, double right) const
{
    if (tops_.empty() || right < left_ || left >= left_ + static_cast<double>(tops_.size()))
        return floor_;
    const auto from = tops_.begin() + static_cast<std::ptrdiff_t>(slice(left));
    const auto to = tops_.begin() + static_cast<std::ptrdiff_t>(slice(right)) + 1;
    return *std::min_element(from, to);
}

// The comparison is strict: ink that only reaches the present height changes nothing.
bool Skyline::wouldRise(double left, double right, double y) const
{
    if (tops_.empty() || right < left_ || left >= left_ + static_cast<double>(tops_.size()))
        return false;
    const auto from = tops_.begin() + static_cast<std::ptrdiff_t>(slice(left));
    const auto to = tops_.begin() + static_cast<std::ptrdiff_t>(slice(right)) + 1;
    return std::any_of(from, to, [&](double top) { return top > y; });
}

void Skyline::raise(double left, double right, double y)
{
    // The last test is negated so that NaN is refused as well.
    if (tops_.empty() || right < left_ || left >= left_ + static_cast<double>(tops_.size()) || !(y < floor_ + 1e9))
        return;
    const std::size_t to = slice(right);
    for (std::size_t i = slice(left); i <= to; ++i)
        tops_[i] = std::min(tops_[i], y);
}

void Skyline::raise(const QLineF& line, double halfWidth)
{
    const double x1 = std::min(line.x1(), line.x2());
    const double x2 = std::max(line.x1(), line.x2());
    if (tops_.empty() || x2 + halfWidth < left_ || x1 - halfWidth >= left_ + static_cast<double>(tops_.size()))
        return;
    // A vertical line would divide by a dx of zero below, so it is entered as a box around its
    // upper end.
    if (x2 - x1 < 1e-9) {
        raise(x1 - halfWidth, x2 + halfWidth, std::min(line.y1(), line.y2()) - halfWidth);
        return;
    }
    // Within each slice the line is highest at one of the slice's edges (or of the line's ends inside it).
    const auto yAt = [&](double x) {
        x = std::clamp(x, x1, x2);
        return line.y1() + (x - line.x1()) * line.dy() / line.dx();
    };
    const std::size_t to = slice(x2 + halfWidth);
    for (std::size_t i = slice(x1 - halfWidth); i <= to; ++i) {
        const double a = left_ + static_cast<double>(i);
        // The slice is widened by halfWidth because the pen's thickness also reaches sideways. For
        // a line from (0, 10) to (10, 0) with half width 1, slice 4 looks at x = 3 and 6, finds 7
        // and 4, and is raised to 3.
        const double y = std::min(yAt(a - halfWidth), yAt(a + 1 + halfWidth)) - halfWidth;
        tops_[i] = std::min(tops_[i], y);
    }
}

void Skyline::raise(const QList<QPolygonF>& outline, double halfWidth)
{
    // The highest point of a filled shape at any x lies on its outline, so its edges are all it takes.
    forEachEdge(outline, [&](const QLineF& edge) { raise(edge, halfWidth); });
}

double InkPieces::top(double left, double right, double floor) const
{
    double top = floor;
    for (const Piece& piece : pieces_) {
        // A piece's left and right already include its half width, and ranges that just touch
        // count as overlapping.
        if (piece.right < left || piece.left > right)
            continue;
        const QLineF& line = piece.line;
        double y = std::min(line.y1(), line.y2());
        if (std::abs(line.dx()) > 1e-9) {
            // A sloping line is highest at one end of the span it shares with [left, right].
            const double x1 = std::min(line.x1(), line.x2());
            const double x2 = std::max(line.x1(), line.x2());
            const auto yAt = [&](double x) {
                x = std::clamp(x, x1, x2);
                return line.y1() + (x - line.x1()) * line.dy() / line.dx();
            };
            // The line from (0, 10) to (10, 0) asked for 2 to 5 gives 8 and 5, so 5 counts. The
            // clamp keeps a range reaching past the line from extrapolating it.
            y = std::min(yAt(left), yAt(right));
        }
        top = std::min(top, y - piece.halfWidth);
    }
    return top;
}

void InkPieces::raise(const QRectF& box)
{
    // Only a box's top edge can matter. Ink that stays below upTo_ is dropped, so top() is
    // complete only for floors at or above that height.
    if (box.top() <= upTo_)
        pieces_.push_back({QLineF(box.left(), box.top(), box.right(), box.top()), 0, box.left(), box.right()});
}

void InkPieces::raise(const QLineF& line, double halfWidth)
{
    if (std::min(line.y1(), line.y2()) - halfWidth <= upTo_)
        pieces_.push_back({line, halfWidth, std::min(line.x1(), line.x2()) - halfWidth,
                           std::max(line.x1(), line.x2()) + halfWidth});
}

void InkPieces::raise(const QList<QPolygonF>& outline, double halfWidth)
{
    forEachEdge(outline, [&](const QLineF& edge) { raise(edge, halfWidth); });
}

}
