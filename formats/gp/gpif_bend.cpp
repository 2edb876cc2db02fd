// GPIF bend and whammy-bar curves (origin, middle plateau, destination) into model bend points.
#include "formats/gp/gpif_convert.h"

#include <algorithm>
#include <functional>

namespace tesk::gp {

namespace {

// The curve from its seven numbers, each named by its suffix ("OriginOffset", ...) with its default; the
// middle plateau counts when its amount is not 0 or is stated at all.
Json bendCurve(bool whammy, const std::function<double(const char*, double)>& number, bool middleStated)
{
    Json out = Json{{"$type", "BendEffect"},
                    {"type", Json{{"$enum", "BendType"}, {"value", whammy ? 6 : 1}}},
                    {"value", 0},
                    {"points", Json::array()}};
    appendBendPoint(out, number("OriginOffset", 0), number("OriginValue", 0));
    const double middle = number("MiddleValue", 0);
    if (middle != 0 || middleStated) {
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
    return out;
}

// The attribute of a "Whammy" element that holds the number of a suffix: the suffix with a lower-case first letter.
QString whammyAttribute(const char* suffix)
{
    QString name = QString::fromLatin1(suffix);
    name[0] = name[0].toLower();
    return name;
}

}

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
    out = bendCurve(whammy, number, gpifPresent(gpifProperty(element, prefix + QStringLiteral("MiddleValue"))));
}

void convertGpifWhammy(Json& out, const GpifNode& whammy)
{
    const auto number = [&](const char* suffix, double fallback) {
        return gpifDouble(whammy.attributes.value(whammyAttribute(suffix)).trimmed(), fallback);
    };
    out = bendCurve(true, number, !whammy.attributes.value(whammyAttribute("MiddleValue")).isNull());
}

}
