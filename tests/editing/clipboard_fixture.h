#pragma once
// Clipboard payloads and measures for the clipboard tests, written and read as short texts: a beat is its length,
// its notes as string/fret (or "r" for a rest) and its start.
#include "editing/clipboard/note_clipboard.h"
#include "model/defaults.h"
#include "tests/model/score_builder.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tesk::testing {

// "4", "8.", "4/3:2" for a Duration.
inline std::string lengthText(const Json& d)
{
    std::string text = std::to_string(d.at("value").get<int>());
    if (d.at("isDotted").get<bool>())
        text += ".";
    const int enters = d.at("tuplet").at("enters");
    if (enters != 1)
        text += "/" + std::to_string(enters) + ":" + std::to_string(d.at("tuplet").at("times").get<int>());
    return text;
}

// Each beat as its length, then "r" for a rest or its notes as string/fret, then "@" and its start.
inline std::string voiceText(const Json& measure, int voice)
{
    std::string text;
    for (const Json& beat : measure["voices"][static_cast<std::size_t>(voice)]["beats"]) {
        text += text.empty() ? "" : " ";
        text += lengthText(beat["duration"]) + ":";
        if (beat["status"]["value"] == 2) {
            text += "r";
        } else {
            std::string notes;
            for (const Json& note : beat["notes"])
                notes += (notes.empty() ? "" : ",") + std::to_string(note["string"].get<int>()) + "/"
                       + std::to_string(note["value"].get<int>());
            text += notes;
        }
        text += "@" + std::to_string(beat["start"].get<long long>());
    }
    return text;
}

// Each beat's notes in a voice of a bar as "pitch@string/fret" in the order the bar keeps them, "~" before a tie,
// the pitch the open string plus the larger of fret and capo, "x" for a dead note; a rest as "".
inline std::vector<std::string> soundingBeats(const Json& document, int track, int bar, int voice = 0)
{
    const Json& played = document["song"]["tracks"][static_cast<std::size_t>(track)];
    const int capo = played["offset"];
    std::vector<std::string> beats;
    for (const Json& each : played["measures"][static_cast<std::size_t>(bar)]["voices"][static_cast<std::size_t>(voice)]["beats"]) {
        std::string text;
        for (const Json& sounding : each["notes"]) {
            const int string = sounding["string"];
            const int fret = sounding["value"];
            const int pitch = played["strings"][static_cast<std::size_t>(string - 1)]["value"].get<int>() + std::max(fret, capo);
            const int type = sounding["type"]["value"];
            text += std::string(text.empty() ? "" : " ") + (type == 2 ? "~" : "")
                  + (type == 3 ? std::string("x") : std::to_string(pitch)) + "@" + std::to_string(string) + "/"
                  + std::to_string(fret);
        }
        beats.push_back(text);
    }
    return beats;
}

inline Json tuningOf(std::initializer_list<int> pitches)
{
    Json result = Json::array();
    int number = 1;
    for (const int pitch : pitches) {
        Json string = kind("RivareString");
        string["number"] = number++;
        string["value"] = pitch;
        result.push_back(std::move(string));
    }
    return result;
}

inline Json standard() { return tuningOf({64, 59, 55, 50, 45, 40}); }

// A payload of the beats of each voice, with starts already relative.
inline Json payloadOf(std::vector<std::vector<Json>> voices, long long length, Json sourceStrings = standard(),
                      int sourceVoice = 0, int capo = 0)
{
    Json copied = Json::array();
    for (const auto& voice : voices) {
        Json beats = Json::array();
        for (const Json& each : voice)
            beats.push_back(each);
        copied.push_back(std::move(beats));
    }
    return {{"voices", copied},   {"sourceVoice", sourceVoice},     {"percussion", false},
            {"length", length}, {"sourceStrings", sourceStrings}, {"sourceCapo", capo}};
}

inline Json startingAt(Json beat, long long start)
{
    beat["start"] = start;
    return beat;
}

// A destination track of the given strings and capo, and an empty 4/4 bar starting at tick 960.
struct Destination {
    Json track;
    Json measure = kind("Measure");
    explicit Destination(Json tuning, int capo = 0, int frets = 24)
    {
        track = tesk::editing::blankScore()["song"]["tracks"][0];
        track["strings"] = std::move(tuning);
        track["offset"] = capo;
        track["fretCount"] = frets;
        track["measures"] = Json::array();
    }
    int paste(const Json& payload, int voice = 0, long long tick = 960)
    {
        return tesk::editing::pasteNotes(measure, track, 960, voice, tick, payload);
    }
};

// A score whose one track has the given strings, capo and frets, and one empty 4/4 bar starting at tick 960, for a
// paste that keeps the notes' pitches; `measure` is the bar as the paste leaves it.
struct PitchDestination {
    Json document;
    Json measure;
    explicit PitchDestination(Json tuning, int capo = 0, int frets = 24)
    {
        ScoreBuilder builder;
        builder.bar();
        Json& track = builder.song()["tracks"][0];
        track["strings"] = std::move(tuning);
        track["offset"] = capo;
        track["fretCount"] = frets;
        document = builder.document();
        measure = document["song"]["tracks"][0]["measures"][0];
    }
    std::optional<int> paste(const Json& payload, const tesk::editing::KeptNotesPlacement& place = {}, int voice = 0,
                             long long tick = 960)
    {
        return tesk::editing::pasteNotesKeepingPitches(measure, document, 0, 0, voice, tick, payload, place);
    }
    // The bar's beats in the voice as soundingBeats writes them.
    std::vector<std::string> sounding(int voice = 0) const
    {
        Json pasted = document;
        pasted["song"]["tracks"][0]["measures"][0] = measure;
        return soundingBeats(pasted, 0, 0, voice);
    }
};

}

