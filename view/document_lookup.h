#pragma once
// Reading the song and its tracks out of a score's document without throwing: a missing or mistyped member
// is simply absent, so a page can still be laid out and painted from what is there.
#include "model/json.h"
#include "model/score.h"

#include <cstddef>

namespace tesk::lookup {

// The member of an object, or null when the object is null, not an object or lacks the key.
inline const Json* member(const Json* object, const char* key)
{
    if (object == nullptr || !object->is_object())
        return nullptr;
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

// The member itself, or a null value when the object lacks it.
inline const Json& memberValue(const Json& object, const char* key)
{
    static const Json none;
    const Json* found = member(&object, key);
    return found != nullptr ? *found : none;
}

inline const Json* songJson(const Score& score) { return member(&score.document, "song"); }

// The document object of a track, or null when the song has no such track.
inline const Json* trackJson(const Score& score, int track)
{
    const Json* tracks = member(songJson(score), "tracks");
    if (tracks == nullptr || !tracks->is_array() || track < 0 || static_cast<std::size_t>(track) >= tracks->size())
        return nullptr;
    return &(*tracks)[static_cast<std::size_t>(track)];
}

}
