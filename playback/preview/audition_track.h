#pragma once
// What the auditions of a track read of it: whether it is a percussion track and its channel object's numbers,
// each checked, so that a damaged track is heard with defaults rather than read out of bounds.
#include "model/json.h"

namespace tesk::preview {

// The member as an int when it is an integer of a sensible size, else the fallback.
inline int auditionTrackInt(const Json& object, const char* key, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return fallback;
    const std::int64_t value = found->get<std::int64_t>();
    return value >= -1000000 && value <= 1000000 ? int(value) : fallback;
}

inline bool isAuditionPercussion(const Json& track)
{
    if (!track.is_object())
        return false;
    const auto percussion = track.find("isPercussionTrack");
    return percussion != track.end() && percussion->is_boolean() && percussion->get<bool>();
}

// The track's "channel" object, or an empty one.
inline const Json& auditionChannel(const Json& track)
{
    static const Json empty = Json::object();
    if (!track.is_object())
        return empty;
    const auto found = track.find("channel");
    return found != track.end() ? *found : empty;
}

}
