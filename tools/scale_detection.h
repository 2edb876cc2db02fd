#pragma once
// Which scale a passage is in: the pitched notes of a scope weigh by their length, by where the passage ends and
// by how low they lie; every root with every eligible library scale is rated against that weight, best first.
// Pitches are read as they sound (open string plus the larger of fret and capo) plus the track's displayed
// transposition.
#include "model/json.h"
#include "scales/scale_library.h"
#include "tools/pitch_scope.h"

#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace tesk::editing {

struct NoteWeights {
    std::array<double, 12> duration{}; // by pitch class
    std::array<double, 12> ending{};   // of the last two beats of each voice in the scope's last bar
    std::array<double, 12> low{};      // of the notes within an octave and a half of their track's lowest note
    double lowTotal = 0;

    double total() const;
};

// The notes that can weigh, read from a song once so that every change of the analysis' settings only walks
// plain lists: per track, each counted note (neither tied nor dead, on one of the track's strings) with its beat.
struct WeighedNote {
    int bar = 0;
    int voice = 0;
    std::int64_t start = 0;
    double weight = 0;     // of its beat: 4 for a whole note, 1 for a quarter, dotted half as much again
    bool lastTwo = false;  // its beat is one of the last two of its voice in its bar
    long long pitch = 0;   // as it sounds, before the track's transposition
};

struct WeighedTrack {
    bool percussion = false;
    std::vector<WeighedNote> notes; // in bar, voice and beat order
};

using WeighedSong = std::vector<WeighedTrack>;

// Reads the song's notes; a song whose shape cannot be read throws the JSON library's error.
WeighedSong weighedNotes(const Json& song);

// Gathers the weight of the scope's notes: the cursor's track or all of them (percussion never), the bars and, for
// a selection, its ticks and its voice (both voices for all tracks or whole bars). Tied and dead notes add
// nothing. The scope's PitchScope::Kind only matters for the selection's ticks and voice.
NoteWeights gatherNoteWeights(const WeighedSong& song, const PitchScope& scope, const std::vector<int>& transpositions);
inline NoteWeights gatherNoteWeights(const Json& song, const PitchScope& scope, const std::vector<int>& transpositions)
{
    return gatherNoteWeights(weighedNotes(song), scope, transpositions);
}

// What a display transposition means to the reader: "Sounding pitch", or "Written pitch: sounds 2 semitones
// lower" for a track shown two semitones above its sound.
QString pitchFrameText(int transposition);

struct ScaleCandidate {
    double score = 0;
    double inScale = 0;        // share of the weight inside the scale, 0..1
    double rootConfidence = 0; // 0..1
    QString name;              // root name, a blank, scale name
    QString notes;             // the scale's note names from the root up, joined by ", "
    int root = 0;
    int scaleIndex = 0;
};

// Every root with every library scale of 5 to 9 degrees (only the seven church modes when diatonicOnly), best
// first; equal scores keep library order, then roots C to B. Empty when the weights are all zero. Only the best
// `spelled` candidates get their name and notes: spelling is most of the cost, and a list shows only the best.
std::vector<ScaleCandidate> rateScales(const NoteWeights& weights, const scaleLibrary::Library& library, bool diatonicOnly,
                                       std::size_t spelled = std::numeric_limits<std::size_t>::max());

// A share as the results show it: percent rounded, halves away from zero, with "%".
QString percentText(double share);

}
