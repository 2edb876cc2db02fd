#pragma once
// Tracks of chords for the benchmarks of the fingering and retuning tools: one voice of beats a quarter apart,
// each beat the notes a function gives for its index.
#include "model/json.h"

#include <functional>
#include <vector>

namespace tesk::bench {

inline Json benchNote(int string, int fret)
{
    return Json{{"string", string}, {"value", fret}, {"type", {{"$enum", "NoteType"}, {"value", 1}}}};
}

inline Json benchTrack(const std::vector<int>& tuning, int bars, int chordsPerBar,
                       const std::function<std::vector<Json>(int)>& chord)
{
    Json track = {{"strings", Json::array()}, {"fretCount", 24}, {"measures", Json::array()}};
    for (int open : tuning)
        track["strings"].push_back({{"value", open}});
    int index = 0;
    for (int bar = 0; bar < bars; ++bar) {
        Json beats = Json::array();
        for (int i = 0; i < chordsPerBar; ++i, ++index)
            beats.push_back({{"start", 960 + 3840 * bar + 960 * i}, {"notes", chord(index)}});
        track["measures"].push_back({{"voices", Json::array({Json{{"beats", beats}}, Json{{"beats", Json::array()}}})}});
    }
    return track;
}

}
