#pragma once
// Scores for the chord tests: beats given as sounding pitches (each on its own string) or as fret shapes on a
// standard-tuned guitar, on top of the playback tests' score builder.
#include "model/score.h"
#include "tests/playback/test_score.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace tesk::testing {

class ChordFixture {
public:
    explicit ChordFixture(int tracks = 1, int bars = 2)
        : score(tracks, bars)
    {
    }

    // Every string of the track tuned to one pitch, so that any pitch above it lies on any string.
    ChordFixture& flatTuning(int track, int pitch)
    {
        for (Json& string : score.song()["tracks"][track]["strings"])
            string["value"] = pitch;
        return *this;
    }

    int openPitch(int track, int string)
    {
        return score.song()["tracks"][track]["strings"][string - 1]["value"].get<int>();
    }

    // A beat sounding the pitches, the highest on string 1, the next on string 2, and so on.
    Json& pitches(int track, int bar, int voice, int value, std::vector<int> list)
    {
        std::sort(list.begin(), list.end(), std::greater<>());
        Json& beat = score.beat(track, bar, voice, value);
        beat["notes"] = Json::array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int string = int(i) + 1;
            beat["notes"].push_back(TestScore::note(string, list[i] - openPitch(track, string)));
        }
        return beat;
    }

    // A beat of a fret shape, string 1 first, -1 for a muted string.
    Json& shape(int track, int bar, int voice, int value, const std::vector<int>& frets)
    {
        Json& beat = score.beat(track, bar, voice, value);
        beat["notes"] = Json::array();
        for (std::size_t i = 0; i < frets.size(); ++i) {
            if (frets[i] >= 0)
                beat["notes"].push_back(TestScore::note(int(i) + 1, frets[i]));
        }
        return beat;
    }

    Json& rest(int track, int bar, int voice, int value) { return score.beat(track, bar, voice, value, 2); }

    Score build() const { return score.build(); }

    TestScore score;
};

// Standard tuning's open pitches, string 1 first.
inline const std::vector<int>& standardGuitar()
{
    static const std::vector<int> tuning = {64, 59, 55, 50, 45, 40};
    return tuning;
}

// A one-bar score whose first beat plays a fret shape (string 1 first, -1 muted) on a six-string track of that
// tuning, the shape played from a capo at the given fret.
inline Score shapeUnderCapo(const std::vector<int>& shapeFrets, const std::vector<int>& tuning, int capo)
{
    ChordFixture fixture(1, 1);
    for (std::size_t string = 0; string < tuning.size(); ++string)
        fixture.score.song()["tracks"][0]["strings"][string]["value"] = tuning[string];
    fixture.score.song()["tracks"][0]["offset"] = capo;
    std::vector<int> frets = shapeFrets;
    for (int& fret : frets) {
        if (fret > 0)
            fret += capo;
    }
    fixture.shape(0, 0, 0, 1, frets);
    return fixture.build();
}

// What a fret shape sounds on a tuning: its pitch classes as a 12-bit mask and its lowest pitch (128 for none).
struct ShapeSound {
    unsigned classes = 0;
    int lowest = 128;
};

inline ShapeSound shapeSound(const std::vector<int>& frets, const std::vector<int>& tuning)
{
    ShapeSound sound;
    for (std::size_t i = 0; i < frets.size() && i < tuning.size(); ++i) {
        if (frets[i] < 0)
            continue;
        const int pitch = tuning[i] + frets[i];
        sound.classes |= 1u << (pitch % 12);
        sound.lowest = std::min(sound.lowest, pitch);
    }
    return sound;
}

}
