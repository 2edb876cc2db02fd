#pragma once
// The chord that sounds at a tick, or over a range of ticks, across every pitched track of a compiled score:
// weighted pitch-class evidence scored against every root and chord type, a look-ahead that tells whether a
// bare fifth becomes major or minor, a hold that keeps the bar's chord under a passing melody note, and the
// choice of sharp or flat names. Nothing is cached; every call reads the score.
#include "instruments/chord_definition.h"
#include "model/score.h"

#include <cstdint>
#include <optional>

namespace tesk::chords {

// Single-tick mode (range false) looks at `first`; range mode at the beats starting in [first, last]. A chord
// is named over its lowest tone (a slash bass) when that is not the root; a single pitch class is no chord.
std::optional<Definition> recognizeChord(const Score& score, std::int64_t first, std::int64_t last, bool range);
// The chord with its plain fifth marked as left out when the sounding pitch classes (a 12-bit mask) lack it, so that
// its name says "(no5)" instead of suggesting a note nobody plays. Recognition names every chord so.
Definition fifthAsHeard(Definition chord, unsigned sounding);
// The pitch classes of the beats recognizeChord reads, as a 12-bit mask.
unsigned soundingPitchClasses(const Score& score, std::int64_t first, std::int64_t last, bool range);
// Whether a power chord heard at the tick turns out major (0) or minor (4) by the next onsets in its bar.
std::optional<int> powerChordThird(const Score& score, std::int64_t tick, int root);
// recognizeChord, keeping the chord of the bar start while the bass still holds its root under a new root that
// nothing supports (single-tick mode only).
std::optional<Definition> detectChord(const Score& score, std::int64_t first, std::int64_t last, bool range);
// What the notes and the key say of sharp (true) or flat names: the accidental of the earliest note on the root
// written with one (in a key without sharps or flats, only a letter the file or the user chose), else the key of
// the current track's bar at `first` when it has sharps or flats; none otherwise.
std::optional<bool> writtenRootSharp(const Score& score, int root, std::int64_t first, std::int64_t last, bool range,
                                     int currentTrack);
// Sharp names for a chord whose spelling nothing decides: roots on black keys by their usual names (C#, Eb, F#, Ab,
// Bb), a diminished chord's root as the leading tone it is (G#dim, D#dim).
bool usualRootSharp(const Definition& chord);
// True for sharp names in the key of the track's bar at the tick: a key of sharps or C, and outside the bars.
bool keySharp(const Track& track, std::int64_t tick);

// The chord with root and bass moved by the transposition, as a track shows its notes.
Definition transposedChord(Definition chord, int transposition);
// The chord as the user sees it: transposed, with sharp or flat names decided on the notes as written and the key,
// else on the shown root's usual name.
Definition shownChord(const Score& score, const Definition& chord, int transposition, std::int64_t first,
                      std::int64_t last, bool range, int currentTrack);

// What the status bar shows for the chord: "—" for none, else its name with root and bass moved by the
// transposition (names decided on the untransposed root).
QString chordLabelText(const Score& score, std::int64_t first, std::int64_t last, bool range, int transposition,
                       int currentTrack);

}
