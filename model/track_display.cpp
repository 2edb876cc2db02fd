/*
 * Reads a track's tablature flag from its JSON, answering true wherever a step towards it is
 * missing or mistyped.
 */
#include "model/track_display.h"

namespace tesk {

bool showsTablature(const Json& track)
{
    if (!track.is_object())
        return true;
    const auto settings = track.find("settings");
    if (settings == track.end() || !settings->is_object())
        return true;
    const auto flag = settings->find("tablature");
    return flag == settings->end() || !flag->is_boolean() || flag->get<bool>();
}

}
