#include "model/between_beats.h"

#include <array>
#include <string_view>
#include <utility>

namespace tesk {

namespace {

constexpr const char* handedOnKey = "_handedOnBy";

constexpr std::array<std::pair<HandingEdit, std::string_view>, 3> editNames{{
    {HandingEdit::TrackRemoval, "trackRemoval"},
    {HandingEdit::ClearBars, "clearBars"},
    {HandingEdit::Paste, "paste"},
}};

}

void noteHandingEdit(Json& change, HandingEdit edit)
{
    for (const auto& [each, name] : editNames)
        if (each == edit)
            change[handedOnKey] = std::string(name);
}

std::optional<HandingEdit> handingEdit(const Json& change)
{
    if (!change.is_object())
        return std::nullopt;
    const auto noted = change.find(handedOnKey);
    if (noted == change.end() || !noted->is_string())
        return std::nullopt;
    for (const auto& [edit, name] : editNames)
        if (noted->get_ref<const std::string&>() == name)
            return edit;
    return std::nullopt;
}

void placeOnItsBeat(Json& change)
{
    if (!change.is_object())
        return;
    for (const char* key : {"_gpifOffset", "_gpifLaterTempos", handedOnKey})
        change.erase(key);
}

}
