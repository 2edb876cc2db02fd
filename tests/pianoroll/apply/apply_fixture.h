#pragma once
// Small scores and readings for the tests of the piano roll's edit application.
#include "model/json.h"
#include "model/score.h"
#include "model/ticks.h"
#include "tests/model/score_builder.h"

#include <string>
#include <vector>

namespace tesk::testing {

// A beat as "<ticks>" for a rest or "<ticks>:<string>/<fret>[~],..." for notes, "~" marking a tie: enough to
// read a voice's rhythm and notes at a glance.
inline std::string beatText(const Json& beat)
{
    std::string text = std::to_string(tesk::editing::durationTicks(beat["duration"]));
    if (beat["status"]["value"] == 2)
        return text + "r";
    text += ":";
    bool first = true;
    for (const Json& note : beat["notes"]) {
        if (!first)
            text += ",";
        first = false;
        text += std::to_string(note["string"].get<int>()) + "/" + std::to_string(note["value"].get<int>());
        if (note["type"]["value"] == 2)
            text += "~";
    }
    return text;
}

inline std::vector<std::string> voiceText(const Json& measure, int voice = 0)
{
    std::vector<std::string> texts;
    for (const Json& beat : measure["voices"][static_cast<std::size_t>(voice)]["beats"])
        texts.push_back(beatText(beat));
    return texts;
}

inline std::vector<int> voiceStarts(const Json& measure, int voice = 0)
{
    std::vector<int> starts;
    for (const Json& beat : measure["voices"][static_cast<std::size_t>(voice)]["beats"])
        starts.push_back(beat["start"].get<int>());
    return starts;
}

inline Json withLength(Json note, double percent)
{
    note["durationPercent"] = percent;
    return note;
}

inline Json typed(Json note, int type)
{
    note["type"]["value"] = type;
    return note;
}

}
