#include "view/layout_page_setup.h"

#include "view/document_lookup.h"

#include <algorithm>
#include <cmath>

namespace tesk::layout {

namespace {

// A number member of an object, or the fallback when the object, the key or a finite number is missing.
double number(const Json* object, const char* key, double fallback)
{
    if (object == nullptr || !object->is_object())
        return fallback;
    const auto found = object->find(key);
    if (found == object->end() || !found->is_number())
        return fallback;
    const double value = found->get<double>();
    return std::isfinite(value) ? value : fallback;
}

using lookup::member;

}

PageGeometry pageGeometry(const Json& song)
{
    const Json* setup = member(&song, "pageSetup");
    const Json* size = member(setup, "pageSize");
    const Json* margin = member(setup, "pageMargin");

    PageGeometry page;
    page.pageScale = std::clamp(number(setup, "scoreSizeProportion", 1.0), 0.5, 1.5);
    const double u = unitsPerMillimetre / page.pageScale;
    // Margins are limited by the clamped page size, so a size of 0 or less cannot leave an inverted range.
    const double sizeX = std::clamp(number(size, "x", 210.0), 50.0, 2000.0);
    const double sizeY = std::clamp(number(size, "y", 297.0), 50.0, 2000.0);
    page.width = std::round(u * sizeX);
    page.height = std::round(u * sizeY);
    page.leftMargin = std::round(u * std::clamp(number(margin, "left", 10.0), 0.0, 0.4 * sizeX));
    page.rightMargin = std::round(u * std::clamp(number(margin, "right", 10.0), 0.0, 0.4 * sizeX));
    page.topMargin = std::round(u * std::clamp(number(margin, "top", 15.0), 0.0, 0.4 * sizeY));
    page.bottomMargin = std::round(u * std::clamp(number(margin, "bottom", 10.0), 0.0, 0.4 * sizeY));
    return page;
}

}
