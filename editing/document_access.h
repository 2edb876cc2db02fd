#pragma once
// Checked steps into a score document for the commits: a position outside the document is refused with a
// sentence instead of reaching past an array.
#include "model/json.h"

#include <cstdint>

namespace tesk {
class Score;
struct Measure;
}

namespace tesk::editing {

// The most bars a score may hold.
inline constexpr int scoreBarLimit = 100000;

// "song" → "measureHeaders" and "song" → "tracks"; the library's error when the shape is wrong.
Json& headersOf(Json& document);
const Json& headersOf(const Json& document);
Json& tracksOf(Json& document);
const Json& tracksOf(const Json& document);

// The measure of a track at a bar; throws "Invalid measure position." when there is none.
Json& measureAt(Json& document, int track, int bar);
const Json& measureAt(const Json& document, int track, int bar);

// The compiled record of a track at a bar; the same refusal.
Measure& recordAt(Score& score, int track, int bar);

// The ticks of a bar of the header's time signature.
std::int64_t headerTicks(const Json& header);

// Throws "Cannot insert a bar at this position.".
[[noreturn]] void refuseInsertPosition();

}
