#pragma once
// A save refused at a place of the score the user can go to: the sentence begins with the place ("Track 2
// (Bass), bar 5, voice 1, beat 3: ...") and the place travels beside it as a SaveFailure, so that the window
// offers "Go to location".
#include "formats/gp/save_result.h"
#include "model/json.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tesk::gp {

class LocatedRefusal : public std::runtime_error {
public:
    LocatedRefusal(const std::string& message, SaveFailure place);

    // {"track", "bar", "voice", "beat", "string"}: 0-based indexes, the note's string number; -1 where the
    // refusal names no such part.
    SaveFailure place;
};

// "Track 2 (Bass)": 1-based number and the track's "name" (empty when it has none).
std::string trackPlaceText(std::int64_t track, const Json& trackJson);

// "Track 2 (Bass), bar 5, voice 1, beat 3".
std::string beatPlaceText(std::int64_t track, const Json& trackJson, std::int64_t bar, std::int64_t voice,
                          std::int64_t beat);

SaveFailure beatPlace(std::int64_t track, std::int64_t bar, std::int64_t voice, std::int64_t beat,
                      std::int64_t string = -1);

}
