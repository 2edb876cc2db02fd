#pragma once
// Where a tick of a bar is, as a musician counts the bar: for messages that name the time of something.
#include "model/json.h"

#include <QString>

#include <cstdint>

namespace tesk {

// The tick from the bar's start, in the note value of the time signature of the bar's MeasureHeader: "beat 4",
// "an eighth after beat 4", "11/20 of a quarter after beat 3".
QString placeInBeats(std::int64_t tickInBar, const Json& header);

}
