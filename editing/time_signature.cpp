#include "editing/time_signature.h"

#include "model/defaults.h"
#include "model/timeline.h"

#include <stdexcept>

namespace tesk::editing {

void setTimeSignature(Json& document, int firstBar, int lastBar, int numerator, int denominator)
{
    Json& headers = document.at("song").at("measureHeaders");
    if (lastBar >= firstBar && (firstBar < 0 || static_cast<std::size_t>(lastBar) >= headers.size()))
        throw std::runtime_error("Cannot change the time signature of a bar outside the score.");
    for (int bar = firstBar; bar <= lastBar; ++bar) {
        Json& signature = headers.at(static_cast<std::size_t>(bar))["timeSignature"];
        if (!signature.is_object())
            signature = defaults().at("TimeSignature");
        signature["numerator"] = numerator;
        Json duration = defaults().at("Duration");
        duration["value"] = denominator;
        signature["denominator"] = std::move(duration);
        signature["beams"] = Json::array({2, 2, 2, 2});
    }
    stampTimeline(document);
}

}
