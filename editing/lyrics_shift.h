#pragma once
// Keeps the lyrics lines and a clipboard score's bar range on their bars when a bar is inserted or removed.
#include "model/json.h"

namespace tesk::editing {

// Call after the header of the 0-based bar was inserted (inserted true) or removed, so that the new bar count
// bounds the numbers. Lines with text that start after the bar move with it; every stored number is clamped to
// the bars there are. Lines without text, and a song without a clipboard range, are left alone.
void shiftLyricsLines(Json& song, int bar, bool inserted);

// The same for a run of `count` bars inserted from the 0-based bar on, or removed from it on: what as many calls
// for single bars would give, in one pass.
void shiftLyricsLines(Json& song, int bar, int count, bool inserted);

}
