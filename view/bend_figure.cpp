#include "view/bend_figure.h"

#include "view/bend_notation.h"

#include <algorithm>
#include <cmath>

namespace tesk::bendNotation {

BendFigure bendFigure(const std::vector<BendPoint>& points, bool tremolo, double baseY, double x, double width)
{
    BendFigure figure;
    figure.top = baseY;
    if (points.empty())
        return figure;
    const double k = tremolo ? tremoloUnitsPerQuarterTone : bendUnitsPerQuarterTone;
    if (!tremolo && points.front().value != 0)
        figure.polygon << QPointF(x, baseY);
    for (const BendPoint& point : points) {
        const QPointF at(x + width * point.position / 12.0, baseY - point.value * k);
        figure.top = std::min(figure.top, at.y());
        figure.polygon << at;
    }
    // A bend's first point is the played pitch and carries no amount; a tremolo bar may start away from it.
    for (qsizetype i = tremolo ? 0 : 1; i < figure.polygon.size(); ++i) {
        const QPointF at = figure.polygon[i];
        if (i > 0 && levelSegment(figure.polygon[i - 1], at))
            continue;
        // Bounded before the conversion: point values come from files.
        const int amount = static_cast<int>(std::clamp(std::round((baseY - at.y()) / k), -1e9, 1e9));
        if (amount == 0)
            continue;
        AmountLabel label;
        label.text = amountText(amount, !tremolo);
        label.x = at.x();
        label.above = tremolo ? amount > 0 : at.y() < figure.polygon[i - 1].y();
        label.baseline = label.above ? at.y() - 5 : at.y() + 12;
        figure.labels.push_back(label);
    }
    return figure;
}

}
