#pragma once
// A voice of a measure as a short text ("4(1:12) r8 4.(2:x5)"), so that a table of cases reads at a glance.
#include "model/json.h"

#include <string>

namespace tesk::testing {

// A beat's duration: value, "." when dotted, "/enters:times" for a tuplet.
inline std::string durationText(const Json& duration)
{
    std::string text = std::to_string(duration.value("value", 0));
    if (duration.value("isDotted", false))
        text += ".";
    const Json tuplet = duration.value("tuplet", Json::object());
    const int enters = tuplet.value("enters", 1);
    const int times = tuplet.value("times", 1);
    if (enters != times)
        text += "/" + std::to_string(enters) + ":" + std::to_string(times);
    return text;
}

// A note: string ":" fret, the fret marked x (dead), t (tie) or in brackets (ghost).
inline std::string noteText(const Json& note)
{
    const int type = note.value("type", Json::object()).value("value", 0);
    std::string fret = std::to_string(note.value("value", 0));
    if (type == 3)
        fret = "x" + fret;
    else if (type == 2)
        fret = "t" + fret;
    if (note.value("effect", Json::object()).value("ghostNote", false))
        fret = "(" + fret + ")";
    return std::to_string(note.value("string", 0)) + ":" + fret;
}

// The beats of a voice: "_" for an empty beat, "r" and the duration for a rest, the duration and its notes.
inline std::string beatsText(const Json& measure, int voice)
{
    std::string text;
    for (const Json& beat : measure["voices"][static_cast<std::size_t>(voice)]["beats"]) {
        if (!text.empty())
            text += " ";
        const int status = beat["status"]["value"].get<int>();
        if (status == 0) {
            text += "_";
            continue;
        }
        if (status == 2) {
            text += "r" + durationText(beat["duration"]);
            continue;
        }
        text += durationText(beat["duration"]) + "(";
        bool first = true;
        for (const Json& note : beat["notes"]) {
            text += (first ? "" : ",") + noteText(note);
            first = false;
        }
        text += ")";
    }
    return text;
}

}
