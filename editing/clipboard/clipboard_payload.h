#pragma once
// The checks a clipboard payload passes before anything is edited. A packet comes from outside the window, from
// another editor or another program, so every member the paste reads is checked whole first: a damaged payload is
// refused with one plain sentence, and no paste reads past what the check vouched for.
#include "model/json.h"

#include <cstdint>

namespace tesk::editing {

// The largest tick range a "notes" payload may span: the longest bar.
inline constexpr std::int64_t longestNotesLength = 491520;
// The most strings a track holds, and the highest capo.
inline constexpr int mostStrings = 16;
inline constexpr int highestCapo = 36;

// A "notes" payload: at most two voices (each null or an array of beats that compile, with integer starts from 0
// to the length), sourceVoice 0 or 1, a boolean percussion flag, a length from 1 to the longest bar, at most 16
// source strings of pitch 0 to 127 and a capo from 0 to 36. Throws "The notes on the clipboard are damaged and
// cannot be pasted." otherwise.
void checkNotesPayload(const Json& payload);

// A "bars" payload: a boolean allTracks, 1 to 100,000 headers, and one measure array (more than one only for all
// tracks) as long as the headers, whose measures compile against those headers. Throws "The bars on the clipboard
// are damaged and cannot be pasted." otherwise.
void checkBarsPayload(const Json& payload);

}
