/*
 * Reads members of score json without failing on missing or mistyped ones. The typed readers look
 * a member up through memberOf and fall back to the caller's value when it is absent or of another
 * type; the readers for voices, beats and notes build on them.
 */
#include "editing/json_read.h"

#include "model/checked_numbers.h"
#include "model/ticks.h"

#include <algorithm>

namespace tesk::editing {

const Json* memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

Json* memberOf(Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const Json& memberOrNull(const Json& object, const char* key)
{
    // One shared null for all calls; being static, it stays valid after the return.
    static const Json none;
    const Json* member = memberOf(object, key);
    return member == nullptr ? none : *member;
}

std::int64_t integerOr(const Json& object, const char* key, std::int64_t fallback)
{
    const Json* member = memberOf(object, key);
    return member != nullptr && member->is_number() ? checked::integer(*member) : fallback;
}

std::int64_t enumOr(const Json& object, const char* key, std::int64_t fallback)
{
    const Json* member = memberOf(object, key);
    // The number must sit inside an object: {"status": {"value": 2}} gives 2, while {"status": 2}
    // gives the fallback.
    return member != nullptr ? integerOr(*member, "value", fallback) : fallback;
}

double numberOr(const Json& object, const char* key, double fallback)
{
    const Json* member = memberOf(object, key);
    return member != nullptr && member->is_number() ? member->get<double>() : fallback;
}

bool flagOr(const Json& object, const char* key, bool fallback)
{
    const Json* member = memberOf(object, key);
    // Numbers do not count as flags: a stored 1 gives the fallback, not true.
    return member != nullptr && member->is_boolean() ? member->get<bool>() : fallback;
}

namespace {

// One body serves const and mutable measures; the result is a const or a mutable pointer to match.
template <class Document>
auto* beatsOfVoice(Document& measure, int voice)
{
    auto* voices = memberOf(measure, "voices");
    // The negative check must precede the cast, which would turn -1 into a huge index.
    if (voices == nullptr || !voices->is_array() || voice < 0 || static_cast<std::size_t>(voice) >= voices->size())
        return decltype(voices)(nullptr);
    auto* beats = memberOf((*voices)[static_cast<std::size_t>(voice)], "beats");
    return beats != nullptr && beats->is_array() ? beats : nullptr;
}

}

Json* voiceBeats(Json& measure, int voice)
{
    return beatsOfVoice(measure, voice);
}

const Json* voiceBeats(const Json& measure, int voice)
{
    return beatsOfVoice(measure, voice);
}

int beatStatus(const Json& beat)
{
    return static_cast<int>(enumOr(beat, "status", 0));
}

std::int64_t beatTicks(const Json& beat)
{
    const Json* duration = memberOf(beat, "duration");
    return duration != nullptr ? wideDurationTicks(*duration) : 0;
}

void sortNotesByString(Json& beat)
{
    Json& notes = beat["notes"];
    // A note without a numeric string counts as string 0, so strings 3, none, 1 come out as none,
    // 1, 3.
    std::stable_sort(notes.begin(), notes.end(), [](const Json& a, const Json& b) {
        return integerOr(a, "string", 0) < integerOr(b, "string", 0);
    });
}

}
