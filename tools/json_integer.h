#pragma once
// How the range tools and the retuning read numbers from a score: any JSON number (a floating value truncated
// toward zero) or a boolean (0 or 1); anything else makes the JSON library throw. And the grace, trill and tapped
// harmonic frets that follow a note when it moves.
#include "model/json.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace tesk::editing {

std::int64_t jsonInteger(const Json& value);

// jsonInteger limited to what an int holds.
inline int jsonInt(const Json& value)
{
    return int(std::clamp<std::int64_t>(jsonInteger(value), INT_MIN, INT_MAX));
}

// The member read as above, or the fallback when it is missing or null.
std::int64_t jsonIntegerOr(const Json& object, const char* key, std::int64_t fallback);

// Whether a harmonic of a note's effect (read as compiled: natural when it names no type) is a tapped harmonic,
// whose fret is where the right hand touches the string.
inline bool isTappedHarmonic(const Json& item)
{
    return jsonIntegerOr(item, "type", 1) == 3;
}

// The fret of a grace, a trill or a tapped harmonic: a tapped harmonic without one is touched at fret 12.
inline std::int64_t followingFret(const Json& item)
{
    return jsonIntegerOr(item, "fret", isTappedHarmonic(item) ? 12 : 0);
}

// Calls visit on the note's "grace", its "trill" and its tapped "harmonic" when its "effect" holds them as
// objects, passing over a grace marked dead, which neither moves nor limits a move: each is a fret that keeps its
// distance from the note's fret when the note moves, so that a tapped harmonic goes on sounding the same partial.
template<typename Visit>
void forFollowingFrets(Json& note, Visit visit)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return;
    for (const char* key : {"grace", "trill", "harmonic"}) {
        const auto item = effect->find(key);
        if (item == effect->end() || !item->is_object())
            continue;
        if (jsonIntegerOr(*item, "isDead", 0) != 0)
            continue;
        if (std::string_view(key) == "harmonic" && !isTappedHarmonic(*item))
            continue;
        visit(*item);
    }
}

}
