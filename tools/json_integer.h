#pragma once
// How the range tools and the retuning read numbers from a score: any JSON number (a floating value truncated
// toward zero) or a boolean (0 or 1); anything else makes the JSON library throw. And the grace and trill frets
// that follow a note when it moves.
#include "model/json.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tesk::editing {

std::int64_t jsonInteger(const Json& value);

// jsonInteger limited to what an int holds.
inline int jsonInt(const Json& value)
{
    return int(std::clamp<std::int64_t>(jsonInteger(value), INT_MIN, INT_MAX));
}

// The member read as above, or the fallback when it is missing or null.
std::int64_t jsonIntegerOr(const Json& object, const char* key, std::int64_t fallback);

// Calls visit on the note's "grace" and then its "trill" when its "effect" holds them as objects, passing over a
// grace marked dead, which neither moves nor limits a move.
template<typename Visit>
void forFollowingFrets(Json& note, Visit visit)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return;
    for (const char* key : {"grace", "trill"}) {
        const auto item = effect->find(key);
        if (item == effect->end() || !item->is_object())
            continue;
        if (jsonIntegerOr(*item, "isDead", 0) != 0)
            continue;
        visit(*item);
    }
}

}
