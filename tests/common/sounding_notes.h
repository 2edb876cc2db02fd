#pragma once
// The notes of a track as a musician hears them: each beat's pitches (the open string plus the larger of fret and
// capo) with their frets, dead notes left out, for tests that check what a change made of every note.
#include "model/json.h"

#include <map>
#include <set>
#include <tuple>

namespace tesk::testing {

struct SoundingNote {
    int pitch = 0;
    int fret = 0;
    bool operator<(const SoundingNote& other) const
    {
        return std::tie(pitch, fret) < std::tie(other.pitch, other.fret);
    }
    bool operator==(const SoundingNote&) const = default;
};

using SoundingBeats = std::map<std::tuple<int, int, int>, std::multiset<SoundingNote>>;

// Every note of the document's track but dead ones, by (bar, voice, beat), with its pitch and fret.
inline SoundingBeats trackNotes(const Json& document, int track)
{
    const Json& played = document["song"]["tracks"][track];
    const int capo = played.value("offset", 0);
    SoundingBeats notes;
    const Json& measures = played["measures"];
    for (int bar = 0; bar < int(measures.size()); ++bar)
        for (int voice = 0; voice < 2; ++voice) {
            const Json& beats = measures[bar]["voices"][voice]["beats"];
            for (int beat = 0; beat < int(beats.size()); ++beat)
                for (const Json& note : beats[beat].value("notes", Json::array())) {
                    if (note["type"]["value"] == 3)
                        continue;
                    const int fret = note["value"].get<int>();
                    const int open = played["strings"][note["string"].get<int>() - 1]["value"].get<int>();
                    notes[{bar, voice, beat}].insert({open + std::max(fret, capo), fret});
                }
        }
    return notes;
}

// The pitches of each beat alone, moved by `shift` semitones.
inline std::map<std::tuple<int, int, int>, std::multiset<int>> beatPitches(const SoundingBeats& beats, int shift = 0)
{
    std::map<std::tuple<int, int, int>, std::multiset<int>> pitches;
    for (const auto& [place, notes] : beats)
        for (const SoundingNote& note : notes)
            pitches[place].insert(note.pitch + shift);
    return pitches;
}

}
