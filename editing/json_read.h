#pragma once
// Tolerant reads of score-document members for the editing functions: a missing or mistyped member gives the
// caller's default instead of an error, and a voice that is not there gives none.
#include "model/json.h"

#include <cstdint>

namespace tesk::editing {

// The member of an object, or nullptr.
const Json* memberOf(const Json& object, const char* key);
Json* memberOf(Json& object, const char* key);
// The member of an object, or a null value.
const Json& memberOrNull(const Json& object, const char* key);

// A numeric member as an integer (saturating), else the fallback.
std::int64_t integerOr(const Json& object, const char* key, std::int64_t fallback);
// The "value" of an enumeration member such as "status" or "type", else the fallback.
std::int64_t enumOr(const Json& object, const char* key, std::int64_t fallback);
// A numeric member as a double, else the fallback.
double numberOr(const Json& object, const char* key, double fallback);
// A boolean member, else the fallback.
bool flagOr(const Json& object, const char* key, bool fallback);

// The "beats" array of a measure's voice, or nullptr when the measure has no such voice.
Json* voiceBeats(Json& measure, int voice);
const Json* voiceBeats(const Json& measure, int voice);

// The values of a beat's "status" and of a note's "type".
inline constexpr int emptyBeatStatus = 0;
inline constexpr int playedBeatStatus = 1;
inline constexpr int restBeatStatus = 2;
inline constexpr int normalNoteType = 1;
inline constexpr int tiedNoteType = 2;
inline constexpr int deadNoteType = 3;

// A beat's "status" value (0 empty, 1 played, 2 rest); 0 when it has none.
int beatStatus(const Json& beat);

// The ticks of a beat's "duration"; 0 without one.
std::int64_t beatTicks(const Json& beat);

// Orders a beat's notes by string, keeping the order of notes on one string.
void sortNotesByString(Json& beat);

}
