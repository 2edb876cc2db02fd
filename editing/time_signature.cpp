/*
 * Writes a numerator and denominator into a bar header's JSON, copying the denominator from the
 * default duration so that no member of the previous one survives.
 */
#include "editing/time_signature.h"

#include "model/defaults.h"

namespace tesk::editing {

void writeTimeSignature(Json& header, int numerator, int denominator)
{
    Json& signature = header["timeSignature"];
    if (!signature.is_object())
        signature = defaults().at("TimeSignature");
    signature["numerator"] = numerator;
    Json duration = defaults().at("Duration");
    duration["value"] = denominator;
    signature["denominator"] = std::move(duration);
    signature["beams"] = Json::array({2, 2, 2, 2});
}

}
