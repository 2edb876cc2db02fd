#pragma once
// Scores the panel tests read: tracks with a chosen tuning, capo, banjo or drum flag, built from the model's
// defaults, and the compiled track of one of them.
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/score.h"
#include "tests/model/score_builder.h"

namespace tesk::testing {

// A note of the given type (3 a dead note).
inline Json typedNote(int string, int fret, int type)
{
    Json result = note(string, fret);
    result["type"]["value"] = type;
    return result;
}

// Sets a track's strings, string 1 first, and its capo and flags.
inline void shapeTrack(Json& track, std::initializer_list<int> tuning, int capo = 0, bool banjo = false,
                       bool percussion = false)
{
    track["strings"] = Json::array();
    int number = 1;
    for (const int pitch : tuning) {
        Json string = kind("RivareString");
        string["number"] = number++;
        string["value"] = pitch;
        track["strings"].push_back(std::move(string));
    }
    track["offset"] = capo;
    track["isBanjoTrack"] = banjo;
    track["isPercussionTrack"] = percussion;
}

// A compiled track made by hand, for the widgets that read only its strings.
inline Track handMadeTrack(std::vector<int> tuning, int capo = 0, bool banjo = false, bool percussion = false,
                           bool twelveString = false)
{
    Track track;
    track.stringCount = static_cast<int>(tuning.size());
    track.tuning = std::move(tuning);
    track.offset = capo;
    track.isBanjoTrack = banjo;
    track.isPercussionTrack = percussion;
    track.is12StringedRivareTrack = twelveString;
    return track;
}

inline constexpr std::initializer_list<int> standardTuning{64, 59, 55, 50, 45, 40};
inline constexpr std::initializer_list<int> banjoTuning{62, 59, 55, 50, 67};

}
