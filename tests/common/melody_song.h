#pragma once
// Songs written as melodies for the scale tools' tests: each note a sounding MIDI pitch, placed on a six-string
// guitar in standard tuning at the fret that sounds it (the open string plus the larger of fret and capo).
#include "model/json.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace tesk::testing {

struct MelodyNote {
    int pitch = 60;
    int value = 4;        // 1 whole, 2 half, 4 quarter, 8 eighth ...
    bool dotted = false;
    int type = 1;         // 1 normal, 2 tie, 3 dead
};

// One bar per inner list; voice 2 of every bar holds one empty beat.
using Melody = std::vector<std::vector<MelodyNote>>;

inline const std::vector<int>& melodyTuning()
{
    static const std::vector<int> tuning = {64, 59, 55, 50, 45, 40};
    return tuning;
}

inline Json melodyNote(int string, int fret, int type = 1)
{
    return Json{{"string", string}, {"value", fret}, {"type", {{"$enum", "NoteType"}, {"value", type}}}};
}

// The highest string that sounds the pitch at or above the capo; throws when none does.
inline Json placedMelodyNote(int pitch, int capo, int type = 1)
{
    for (int string = 1; string <= 6; ++string) {
        const int fret = pitch - melodyTuning()[std::size_t(string - 1)];
        if (fret >= capo && fret <= 24)
            return melodyNote(string, fret, type);
    }
    throw std::runtime_error("no string sounds pitch " + std::to_string(pitch));
}

inline Json melodyTrack(const Melody& bars, int capo = 0, bool percussion = false)
{
    Json track = {{"strings", Json::array()}, {"measures", Json::array()}, {"offset", capo},
                  {"isPercussionTrack", percussion}};
    for (const int open : melodyTuning())
        track["strings"].push_back({{"value", open}});
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        long long start = 960 + 3840 * (long long)bar;
        Json beats = Json::array();
        for (const MelodyNote& note : bars[bar]) {
            beats.push_back({{"start", start},
                             {"duration", {{"value", note.value}, {"isDotted", note.dotted}}},
                             {"notes", Json::array({placedMelodyNote(note.pitch, capo, note.type)})}});
            start += 3840 / note.value * (note.dotted ? 3 : 2) / 2;
        }
        const Json second = {{"beats", Json::array({Json{{"start", 960 + 3840 * (long long)bar},
                                                         {"duration", {{"value", 1}, {"isDotted", false}}},
                                                         {"notes", Json::array()}}})}};
        track["measures"].push_back({{"voices", Json::array({Json{{"beats", beats}}, second})}});
    }
    return track;
}

inline Json melodySong(std::vector<Json> tracks)
{
    Json song = {{"tracks", Json::array()}, {"measureHeaders", Json::array()}};
    std::size_t bars = 0;
    for (Json& track : tracks) {
        bars = std::max(bars, track["measures"].size());
        song["tracks"].push_back(std::move(track));
    }
    for (std::size_t bar = 0; bar < bars; ++bar)
        song["measureHeaders"].push_back(Json::object());
    return song;
}

// Tablature of one voice: per bar, per quarter-note beat, the notes as (string, fret).
using TabBeat = std::vector<std::pair<int, int>>;
using TabBars = std::vector<std::vector<TabBeat>>;

// A guitar of the given number of frets in standard tuning, its bars written as tablature, voice 2 empty.
inline Json tabTrack(const TabBars& bars, int fretCount)
{
    Json track = {{"strings", Json::array()}, {"measures", Json::array()}, {"offset", 0}, {"fretCount", fretCount}};
    for (const int open : melodyTuning())
        track["strings"].push_back({{"value", open}});
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        const long long start = 960 + 3840 * (long long)bar;
        Json beats = Json::array();
        for (std::size_t beat = 0; beat < bars[bar].size(); ++beat) {
            Json notes = Json::array();
            for (const auto& [string, fret] : bars[bar][beat])
                notes.push_back(melodyNote(string, fret));
            beats.push_back({{"start", start + 960 * (long long)beat},
                             {"duration", {{"value", 4}, {"isDotted", false}}},
                             {"status", {{"$enum", "BeatStatus"}, {"value", 1}}},
                             {"notes", std::move(notes)}});
        }
        const Json voices = Json::array({Json{{"beats", beats}}, Json{{"beats", Json::array()}}});
        track["measures"].push_back({{"voices", voices}});
    }
    return track;
}

// Voice 1 of a track read back as tablature.
inline TabBars tabOf(const Json& track)
{
    TabBars bars;
    for (const Json& measure : track.at("measures")) {
        auto& beats = bars.emplace_back();
        for (const Json& beat : measure.at("voices").at(0).at("beats")) {
            auto& notes = beats.emplace_back();
            for (const Json& note : beat.at("notes"))
                notes.emplace_back(note.at("string").get<int>(), note.at("value").get<int>());
        }
    }
    return bars;
}

}
