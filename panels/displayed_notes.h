#pragma once
// What the instrument panels show of one track at one tick: the notes sounding there ("current"), the second set
// the shared display mode adds ("highlighted": the rest of the bar, the next onset or a scale), the keys a track
// can reach, the same notes as string and fret positions for the fretboard, and the names the panels give them.
#include "model/score.h"
#include "panels/note_names.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tesk::keyboard {

// The display modes both panels offer; 3 is not used.
inline constexpr int modeBeat = 1;
inline constexpr int modeBeatAndBar = 2;
inline constexpr int modeBeatAndNext = 4;
inline constexpr int modeBeatAndScale = 5;

// Degree lists (semitones above the root) in scale-library order.
using ScaleTable = std::vector<std::vector<int>>;

// A string and a fret as written in the note, string 1 the highest.
using Position = std::pair<int, int>;

// The capo that acts on a string: a five-string banjo's short fifth string ignores a capo below its fret 5.
int capoOnString(const Track& track, int string);

// The pitch a panel shows for a note, with the transposition: the drum note on a percussion track, else the open
// string plus the larger of fret and capo. None for an empty note, a negative fret that is not a dead note, a
// string the track lacks, or a pitch outside 0..127.
std::optional<int> notePitch(const Track& track, const Note& note, int transpose);

// The index of the bar holding the tick; none before the first bar or at or past the end of the bar found.
std::optional<std::size_t> barAt(const Track& track, std::int64_t tick);

// The degree list of a scale index; null for an index outside the table.
const std::vector<int>* scaleDegrees(const ScaleTable& scales, int scaleIndex);

// Every pitch 0..127 of the scale on the root; empty for an index outside the table.
std::set<int> scalePitches(int scaleRoot, int scaleIndex, const ScaleTable& scales);

// The 12-bit pitch-class set of the scale on the root; 0 for an index outside the table.
int scaleMask(int scaleRoot, int scaleIndex, const ScaleTable& scales);

struct Shown {
    std::set<int> current;
    std::set<int> highlighted;
};

// The current pitches at the tick (with range, every beat still sounding there; without, the beats starting
// there) and the highlighted ones of the mode, both in shown pitch. Empty sets outside the track's bars.
Shown displayedNotes(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex, bool range,
                     int transpose, const ScaleTable& scales);

// The same with the degree lists of the scale library.
Shown displayedNotes(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex, bool range,
                     int transpose);

// The keys the track can reach: every key on a percussion track, else each string from its open pitch (or capo)
// up to the fret count (at most 255; the open strings only for a negative count).
std::set<int> playableNotes(const Track& track, int fretCount, int transpose);

// The names of the pitch classes at the tick: in the scale mode the scale's notes as the scale spells them, every
// other one by the key of the track's bar there (the key as written, whatever the transposition, as the page
// spells the notes).
NoteNames noteNames(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex,
                    const ScaleTable& scales);

struct FretboardShown {
    std::set<Position> current;
    std::set<Position> highlighted;
    std::set<int> scale;
    // The labels' names by shown pitch class.
    NoteNames names = namesInKey(true);
};

// The fretboard's positions at the tick: current ones only when the track is audible, the highlighted positions
// of modes 2 and 4, the scale pitches of mode 5, and the names of the notes. Nothing on a percussion track or
// outside the track's bars.
FretboardShown fretboardNotes(const Track& track, std::int64_t tick, int mode, int scaleRoot, int scaleIndex,
                              bool playing, bool audible, const ScaleTable& scales);

}
