#pragma once
// Playable fingerings of a chord on a tuning: five-fret windows up the neck, every combination of muted, open and
// fretted strings whose pitches are chord tones, kept when they sound every tone over the right bass and can be
// fingered, scored from the lowest position and easiest shape, without duplicates or shapes contained in fuller
// ones. A step budget bounds each search whatever the chord and tuning.
#include "instruments/chord_definition.h"
#include "model/json.h"

#include <vector>

namespace tesk::chords {

struct Voicing {
    int score = 0;
    // One per string, string 1 first: -1 muted, 0 open, n fretted (counted from the capo).
    std::vector<int> frets;
    // The first fret of the five-fret window it was found in.
    int window = 1;
};

// The search's accepted voicings in result order (before the cap of 240). Level 0 "Simple", 1 "Medium", any
// other "All".
std::vector<Voicing> findVoicings(const Definition& chord, const std::vector<int>& tuning, int capo, int level,
                                  int maxFret);

// Whether a fret shape (string 1 first, -1 muted, frets counted from the capo) is one the search at "All" keeps for
// the chord: its tones over its bass and nothing else, within the instrument's frets, a hand's span and four
// fingers. A shape that a fuller one contains counts too.
bool isVoicing(const Definition& chord, const std::vector<int>& tuning, int capo, const std::vector<int>& frets,
               int maxFret);
// The ready Chord object of a voicing as voicings() makes it, "firstFret" being the window the search meets it in.
Json voicingChord(const Definition& chord, const std::vector<int>& frets, int maxFret);

// At most 240 ready Chord objects of the voicings, each carrying the definition, its diagram with fingers and
// barres, and "firstFret" = its window.
std::vector<Json> voicings(const Definition& chord, const std::vector<int>& tuning, int capo, int level, int maxFret);

}
