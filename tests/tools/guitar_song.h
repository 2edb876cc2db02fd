#pragma once
// Guitar songs for the placement tests: a score builder's notes on a 24-fret guitar of a given tuning, the whole
// track transposed as the Transpose walk moves it, and the places of a voice's notes read back.
#include "common/melody_song.h"
#include "tests/model/score_builder.h"
#include "tools/pitch_scope.h"

#include <initializer_list>
#include <vector>

namespace tesk::testing {

inline const std::vector<int> standardTuning{64, 59, 55, 50, 45, 40};

// A note of the builder's kind, tied to the note before it on its string.
inline Json tieNote(int string, int fret)
{
    Json tied = note(string, fret);
    tied["type"]["value"] = 2;
    return tied;
}

inline Json quarter(std::initializer_list<Json> notes)
{
    return beat(duration(4), notes);
}

// The song of a document whose only track is a 24-fret guitar tuned, string 1 first, as given.
inline Json guitarSong(ScoreBuilder& builder, const std::vector<int>& tuning)
{
    Json document = builder.document();
    Json& track = document["song"]["tracks"][0];
    track["fretCount"] = 24;
    track["strings"] = Json::array();
    for (std::size_t string = 0; string < tuning.size(); ++string)
        track["strings"].push_back({{"number", int(string) + 1}, {"value", tuning[string]}});
    return document["song"];
}

// Every note of a voice as (string, fret), beat by beat, bar by bar.
inline std::vector<TabBeat> voicePlaces(const Json& song, int voice)
{
    std::vector<TabBeat> places;
    for (const Json& measure : song["tracks"][0]["measures"])
        for (const Json& beat : measure["voices"][voice]["beats"]) {
            TabBeat notes;
            for (const Json& note : beat["notes"])
                notes.emplace_back(note["string"].get<int>(), note["value"].get<int>());
            places.push_back(notes);
        }
    return places;
}

// The song with every note of the whole track raised by `semitones`.
inline Json transposedWholeTrack(const Json& song, int semitones)
{
    Json moved = song;
    editing::PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = int(song["measureHeaders"].size()) - 1;
    editing::walkPitchScope(moved, scope, [semitones](Json& note, const Json& track) {
        editing::transposeNote(note, track, semitones);
    });
    return moved;
}

}
