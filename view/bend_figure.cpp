// Bend and tremolo-bar figures through their turning points, over the notation or the tablature.
#include "view/bend_figure.h"

#include "view/bend_notation.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tesk::bendNotation {
namespace {

struct Turn {
    double position = 0;
    double value = 0;
};

// The points a reader sees turn: the played pitch in front of a bend that starts away from it, then every point
// but those inside a rise or a fall that goes on past them.
std::vector<Turn> turningPoints(const std::vector<BendPoint>& points, bool tremolo)
{
    std::vector<Turn> all;
    if (!tremolo && points.front().value != 0)
        all.push_back({0, 0});
    for (const BendPoint& point : points)
        all.push_back({static_cast<double>(point.position), static_cast<double>(point.value)});
    std::vector<Turn> turns;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && i + 1 < all.size()) {
            const double before = all[i].value - turns.back().value;
            const double after = all[i + 1].value - all[i].value;
            if ((before > 0 && after > 0) || (before < 0 && after < 0))
                continue;
        }
        turns.push_back(all[i]);
    }
    return turns;
}

BendFigure figureOf(const std::vector<BendPoint>& points, bool tremolo, double baseY, double x, double width,
                    const std::function<double(double)>& yOf)
{
    BendFigure figure;
    figure.top = baseY;
    if (points.empty())
        return figure;
    const std::vector<Turn> turns = turningPoints(points, tremolo);
    for (const Turn& turn : turns) {
        const QPointF at(x + width * turn.position / 12.0, yOf(turn.value));
        figure.top = std::min(figure.top, at.y());
        figure.polygon << at;
    }
    // A bend's first point is the played pitch and carries no amount; a tremolo bar may start away from it.
    for (qsizetype i = tremolo ? 0 : 1; i < figure.polygon.size(); ++i) {
        const QPointF at = figure.polygon[i];
        if (i > 0 && levelSegment(figure.polygon[i - 1], at))
            continue;
        // Bounded before the conversion: point values come from files.
        const int amount = static_cast<int>(std::clamp(std::round(turns[static_cast<std::size_t>(i)].value), -1e9, 1e9));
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

BendFigure bendFigure(const std::vector<BendPoint>& points, bool tremolo, double baseY, double x, double width)
{
    const double k = tremolo ? tremoloUnitsPerQuarterTone : bendUnitsPerQuarterTone;
    return figureOf(points, tremolo, baseY, x, width, [&](double value) { return baseY - value * k; });
}

double tabBendFloor(double tabTop)
{
    return tabTop - 12;
}

double tabTopOverBends(double tabTop, const Beat& beat)
{
    double top = tabTop;
    for (const Note& note : beat.notes)
        for (const BendPoint& point : note.bend)
            if (point.value > 0)
                top = std::min(top, tabBendPointY(tabBendFloor(tabTop), tabTop, point.value) - 2);
    return top;
}

double tabBendPointY(double floorY, double baseY, double value)
{
    if (value > 0)
        return floorY - value * tabBendUnitsPerQuarterTone;
    return baseY - value * tabBendUnitsPerQuarterTone;
}

BendFigure tabBendFigure(const std::vector<BendPoint>& points, double baseY, double floorY, double x, double width)
{
    return figureOf(points, false, baseY, x, width,
                    [&](double value) { return tabBendPointY(floorY, baseY, value); });
}

}
