#pragma once
// What a note sounds as the pitch tools move it, read as playback plays it, harmonic included, and what must
// change with the note so that it sounds an interval away. Pinch and semi harmonics sound an octave above the
// fretted note wherever it goes; an artificial harmonic keeps its interval above the fretted note, its pitch class
// following the fret; a tapped one keeps its distance above the fretted fret, its tapped fret following as a grace
// note's does; a natural harmonic sounds only where its string is touched at a node, so it needs a string and a
// node whose harmonic gives the new pitch, which the placement after the tool finds.
#include "model/json.h"

#include <optional>
#include <vector>

namespace tesk::editing {

// Whether the note carries a natural harmonic.
bool isNaturalHarmonic(const Json& note);

// The pitch the note sounds at `fret` on a string whose open pitch is `open`, under `capo`, its harmonic included.
long long soundAt(const Json& note, long long open, long long capo, long long fret);

// The frets above the capo, up to `lastFret` and lowest first, where a natural harmonic on a string of open pitch
// `open` sounds `sound`: the nodes a guitarist touches.
std::vector<int> naturalHarmonicFrets(long long open, long long capo, long long sound, int lastFret);

// The interval above its open string of the highest natural harmonic a node gives.
int highestNaturalHarmonic();

// Moves what the note sounds on its string of the track by `semitones`: its fret (counted from the capo where it
// lies below it) and its harmonic, an artificial harmonic's pitch class spelled as it was, a natural harmonic asked
// to sound the new pitch (askedHarmonicSound), which the placement gives a node. A tapped fret, a grace and a trill
// are the caller's: they follow the fret (forFollowingFrets). The walk has checked the note's string.
void moveNoteSound(Json& note, const Json& track, long long semitones);

// The pitch a pitch tool asked a natural harmonic to sound, until the placement has found a node for it.
std::optional<long long> askedHarmonicSound(const Json& note);
void clearAskedHarmonicSound(Json& note);

}
