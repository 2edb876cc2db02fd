/*
 * Builds both halves of a located refusal from the same 0-based indexes: the text adds one to each
 * for the reader, while the SaveFailure keeps them unchanged.
 */
#include "formats/gp/save_refusal.h"

#include <utility>

namespace tesk::gp {

LocatedRefusal::LocatedRefusal(const std::string& message, SaveFailure place)
    : std::runtime_error(message), place(std::move(place))
{
}

std::string trackPlaceText(std::int64_t track, const Json& trackJson)
{
    // Stays empty when the track is no object or its name is missing or not a string, so track 0
    // then reads "Track 1 ()".
    std::string name;
    if (trackJson.is_object()) {
        const auto found = trackJson.find("name");
        if (found != trackJson.end() && found->is_string())
            name = found->get<std::string>();
    }
    return "Track " + std::to_string(track + 1) + " (" + name + ")";
}

std::string beatPlaceText(std::int64_t track, const Json& trackJson, std::int64_t bar, std::int64_t voice,
                          std::int64_t beat)
{
    return trackPlaceText(track, trackJson) + ", bar " + std::to_string(bar + 1) + ", voice "
        + std::to_string(voice + 1) + ", beat " + std::to_string(beat + 1);
}

SaveFailure beatPlace(std::int64_t track, std::int64_t bar, std::int64_t voice, std::int64_t beat, std::int64_t string)
{
    return SaveFailure{{"track", track}, {"bar", bar}, {"voice", voice}, {"beat", beat}, {"string", string}};
}

}
