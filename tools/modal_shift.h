#pragma once
// The modal shift's music: a pitch whose degree above a root belongs to one scale moves to the degree at the same
// position of another scale on that root, in the same octave; and the count of the notes of a scope that belong to
// a scale. Pitches are read as they sound: the open string plus the larger of fret and capo, a harmonic at its own
// pitch, plus the track's displayed transposition. A note the move takes below the lowest string is left to the
// placement after it, which asks about it as about any note no string holds.
#include "model/json.h"
#include "tools/pitch_scope.h"

#include <vector>

namespace tesk::editing {

struct ModalMapping {
    int root = 0;               // pitch class 0..11
    std::vector<int> source;    // degrees of the current scale, semitones above the root
    std::vector<int> target;    // degrees of the target scale
};

// The mapped pitch; unchanged when its degree is not in the source scale or the target has no degree at that
// position.
int shiftedPitch(int pitch, const ModalMapping& mapping);

// The sounding pitch of a fret on a string of the track, with the track's transposition added.
int displayedPitch(const Json& track, const Json& note, int fret, int transposition);

// Moves the note by the interval the mapping moves what it sounds, its harmonic with it (tools/harmonic_sound.h),
// and its grace and trill each by the mapping of its own pitch, on the note's own string.
void shiftNote(Json& note, const Json& track, const ModalMapping& mapping, int transposition);

// Shifts every note of the scope (Root, current and target scale as in ModalMapping) in the working copy of a
// song; returns the touched tracks for the refingering.
std::vector<int> shiftScope(Json& song, const PitchScope& scope, const std::vector<int>& transpositions, int root,
                            const std::vector<int>& source, const std::vector<int>& target);

struct MatchCount {
    long long matching = 0;
    long long total = 0;
};

// How many notes of the scope sound a degree of the scale on the root, of how many visited (dead notes neither
// count nor move; grace notes and trills are not counted). A null scale matches no note.
MatchCount countMatchingNotes(const Json& song, const PitchScope& scope, const std::vector<int>& transpositions,
                              int root, const std::vector<int>* scale);
// The same over the notes read once (scopeNotes), as a dialog counts on every change.
MatchCount countMatchingNotes(const ScopeNotes& notes, const PitchScope& scope, const std::vector<int>& transpositions,
                              int root, const std::vector<int>* scale);

}
