// GPIF bend and whammy-bar curves (origin, middle plateau, destination) into model bend points.
#include "formats/gp/gpif_convert.h"

#include <algorithm>

namespace tesk::gp {

void appendBendPoint(Json& bend, double offset, double value)
{
    Json point = gpifTemplate("BendPoint");
    point["position"] = std::clamp(roundHalfAway(offset * 12 / 100), 0, 12);
    point["value"] = roundHalfAway(value / 25);
    bend["points"].push_back(std::move(point));
}

void convertGpifBend(Json& out, const GpifNode& element, const QString& prefix, bool whammy)
{
    const auto number = [&](const char* suffix, double fallback) {
        return gpifFloatProperty(element, prefix, QString::fromLatin1(suffix), fallback);
    };
    out = Json{{"$type", "BendEffect"},
               {"type", Json{{"$enum", "BendType"}, {"value", whammy ? 6 : 1}}},
               {"value", 0},
               {"points", Json::array()}};
    appendBendPoint(out, number("OriginOffset", 0), number("OriginValue", 0));
    const double middle = number("MiddleValue", 0);
    if (middle != 0 || gpifPresent(gpifProperty(element, prefix + QStringLiteral("MiddleValue")))) {
        const double first = number("MiddleOffset1", 50);
        const double second = number("MiddleOffset2", 50);
        appendBendPoint(out, first, middle);
        if (second != first)
            appendBendPoint(out, second, middle);
    }
    appendBendPoint(out, number("DestinationOffset", 100), number("DestinationValue", 0));
    auto& points = out["points"];
    std::stable_sort(points.begin(), points.end(), [](const Json& a, const Json& b) {
        return a["position"].get<int>() < b["position"].get<int>();
    });
}

}
