#pragma once
// Small scores for the save tests, built from the model's default objects.
#include "model/defaults.h"
#include "model/json.h"

#include <string>
#include <utility>
#include <vector>

namespace tesk::gp::testing {

struct TestNote {
    int string;
    int fret;
};

class SaveScoreBuilder {
public:
    SaveScoreBuilder()
        : document_(editing::blankScore())
    {
    }

    // A further track with the given open-string pitches, string 1 first.
    SaveScoreBuilder& track(const std::string& name, const std::vector<int>& tuning)
    {
        Json track = editing::defaults().at("Track");
        track["name"] = name;
        track["number"] = static_cast<int>(song()["tracks"].size()) + 1;
        track["channel"]["channel"] = 2 * static_cast<int>(song()["tracks"].size());
        track["channel"]["effectChannel"] = 2 * static_cast<int>(song()["tracks"].size()) + 1;
        track["clefTranspose"] = 0;
        track["clefTransposeSecondary"] = 0;
        setTuning(track, tuning);
        for (std::size_t bar = 0; bar < song()["measureHeaders"].size(); ++bar)
            track["measures"].push_back(measure(bar));
        song()["tracks"].push_back(std::move(track));
        return *this;
    }

    SaveScoreBuilder& tuning(int track, const std::vector<int>& values)
    {
        setTuning(song()["tracks"][static_cast<std::size_t>(track)], values);
        return *this;
    }

    // Makes the score count bars in 4/4.
    SaveScoreBuilder& bars(int count)
    {
        Json& headers = song()["measureHeaders"];
        while (static_cast<int>(headers.size()) < count) {
            Json header = editing::defaults().at("MeasureHeader");
            header["number"] = static_cast<int>(headers.size()) + 1;
            header["start"] = 960 + 3840 * static_cast<int>(headers.size());
            headers.push_back(std::move(header));
            for (Json& track : song()["tracks"])
                track["measures"].push_back(measure(headers.size() - 1));
        }
        return *this;
    }

    // Appends a played quarter beat holding the given notes (an empty list gives a quarter rest).
    SaveScoreBuilder& beat(int track, int bar, int voice, const std::vector<TestNote>& notes)
    {
        Json beat = editing::defaults().at("Beat");
        beat["status"]["value"] = notes.empty() ? 2 : 1;
        for (const TestNote& note : notes) {
            Json object = editing::defaults().at("Note");
            object["string"] = note.string;
            object["value"] = note.fret;
            object["type"]["value"] = 1;
            beat["notes"].push_back(std::move(object));
        }
        Json& beats = voiceAt(track, bar, voice)["beats"];
        beat["start"] = song()["measureHeaders"][static_cast<std::size_t>(bar)]["start"].get<int>()
            + 960 * static_cast<int>(beats.size());
        beats.push_back(std::move(beat));
        return *this;
    }

    Json& voiceAt(int track, int bar, int voice)
    {
        return song()["tracks"][static_cast<std::size_t>(track)]["measures"][static_cast<std::size_t>(bar)]["voices"]
                     [static_cast<std::size_t>(voice)];
    }

    Json& beatAt(int track, int bar, int voice, int beat)
    {
        return voiceAt(track, bar, voice)["beats"][static_cast<std::size_t>(beat)];
    }

    Json& noteAt(int track, int bar, int voice, int beat, int note)
    {
        return beatAt(track, bar, voice, beat)["notes"][static_cast<std::size_t>(note)];
    }

    Json& song() { return document_["song"]; }
    Json& document() { return document_; }
    Json build() const { return document_; }

private:
    static Json measure(std::size_t headerIndex)
    {
        Json measure = editing::defaults().at("Measure");
        measure["headerIndex"] = headerIndex;
        return measure;
    }

    static void setTuning(Json& track, const std::vector<int>& tuning)
    {
        track["strings"] = Json::array();
        for (const int value : tuning) {
            Json string = editing::defaults().at("RivareString");
            string["number"] = static_cast<int>(track["strings"].size()) + 1;
            string["value"] = value;
            track["strings"].push_back(std::move(string));
        }
    }

    Json document_;
};

inline const std::vector<int> standardTuning{64, 59, 55, 50, 45, 40};

// Notes as a version 6-8 file writes them, in standard tuning: bar 1 in D major holds C#4 written Db4 and written
// C#4, F4 written F and G3 written F double sharp; bar 2 in F major holds A#3 written A#3 and written Bb3, and
// E4 written Fb4, then a rest. Steps count 7 per octave from C-1 (MIDI 60 is C4, step 28).
inline Json writtenSpellingScore()
{
    SaveScoreBuilder builder;
    builder.bars(2);
    builder.song()["measureHeaders"][0]["keySignature"]["value"] = Json::array({2, 0});
    builder.song()["measureHeaders"][1]["keySignature"]["value"] = Json::array({-1, 0});
    struct Written {
        int bar;
        int string;
        int fret;
        int step;
        int alteration;
    };
    const Written notes[] = {
        {0, 2, 2, 29, -1}, {0, 2, 2, 28, 1}, {0, 1, 1, 31, 0}, {0, 3, 0, 24, 2},
        {1, 3, 3, 26, 1},  {1, 3, 3, 27, -1}, {1, 1, 0, 31, -1},
    };
    int beat[2] = {0, 0};
    for (const Written& note : notes) {
        builder.beat(0, note.bar, 0, {{note.string, note.fret}});
        builder.noteAt(0, note.bar, 0, beat[note.bar]++, 0)["writtenPitch"] = {{"step", note.step},
                                                                              {"alteration", note.alteration}};
    }
    builder.beat(0, 1, 0, {});
    return builder.build();
}

}
