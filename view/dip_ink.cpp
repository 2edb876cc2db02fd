#include "view/dip_ink.h"

#include <algorithm>
#include <limits>

namespace tesk::painting {

namespace {

// Half the width of the pen a tremolo bar is drawn with.
constexpr double penHalf = 0.4;

// The lowest y of the segment from a to b over [left, right], or minus infinity where it does not reach over it.
double lowestOver(const QPointF& a, const QPointF& b, double left, double right)
{
    const double from = std::max(std::min(a.x(), b.x()), left);
    const double to = std::min(std::max(a.x(), b.x()), right);
    if (from > to)
        return -std::numeric_limits<double>::infinity();
    if (a.x() == b.x())
        return std::max(a.y(), b.y());
    const auto at = [&](double x) { return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()); };
    return std::max(at(from), at(to));
}

}

double dipInkOver(const RowBends& bends, double left, double right)
{
    double lowest = -std::numeric_limits<double>::infinity();
    for (const auto& [beat, figures] : bends.beats) {
        bool tremolo = false;
        for (const BendFigureGroup& group : figures.groups) {
            if (!group.tremolo)
                continue;
            tremolo = true;
            for (const bendNotation::BendFigure& figure : group.figures)
                for (qsizetype i = 1; i < figure.polygon.size(); ++i)
                    lowest = std::max(lowest, lowestOver(figure.polygon[i - 1], figure.polygon[i], left, right) +
                                                  penHalf);
        }
        // A beat's amounts are written together: over a tremolo bar's beat the lowest are the bar's.
        if (tremolo)
            for (const WrittenAmount& amount : figures.amounts)
                if (amount.box.right() > left && amount.box.left() < right)
                    lowest = std::max(lowest, amount.box.bottom());
    }
    return lowest;
}

}
