#pragma once
// Strings and frets for notes that sound together: after the piano roll places or lengthens a note, no string may
// sound two notes at once in either voice of the track. The edited note and the notes overlapping it get new
// strings (pitches kept) at the lowest total cost, preferring to move the edited note; all other notes stay.
#include "pianoroll/apply/beat_structure.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tesk::pianoRoll {

// A string a note can take: its fret there, the open-pitch distance from its current string, and the cost.
struct StringCandidate {
    int string = 0;
    int fret = 0;
    int delta = 0;
    int cost = 0;
};

// One note of the search: when it sounds and where it may go, cheapest first.
struct StringSearchNote {
    long long start = 0;
    long long end = 0;
    std::vector<StringCandidate> candidates;
};

// The most search steps one assignment may take; a search that needs more finds no assignment.
inline constexpr long long stringSearchBudget = 400000;

// The lowest-cost choice of one candidate per note such that overlapping notes get different strings, as the
// plain depth-first search over the notes (fewest candidates first, each candidate list in order, pruning at the
// best cost so far) finds it: of equal costs the first found. Every note overlaps the target note. Answers at once
// when at some moment the sounding notes cannot have distinct strings, and searches the groups of notes that
// sound together on their own once the target's string is fixed; none when no assignment exists or the budget
// ran out. The result holds, per note, the index of its chosen candidate.
std::optional<std::vector<int>> chooseStrings(const std::vector<StringSearchNote>& notes, int target,
                                              long long budget = stringSearchBudget);

// The notes of a track as the assignment reads them, bar by bar, gathered once per document bar and again for a
// working bar only after it was marked changed; a batch of edits shares one.
class SoundingNotes {
public:
    struct Entry {
        int bar = 0;
        int voice = 0;
        int beat = 0;
        int note = 0;
        long long start = 0;
        long long end = 0;
        int string = 0;
        int fret = 0;
        int pitch = 0;
        int type = 0;
    };

    // A bar's notes; false when one of them has no valid string or a length that is not positive.
    bool collect(const Json& measures, const WorkingMeasures& working, const Track& track, int bar,
                 const std::vector<Entry>*& entries);
    // A working bar changed since it was collected.
    void invalidate(int bar);

private:
    struct Cached {
        bool valid = false;
        bool fresh = false;
        std::vector<Entry> entries;
    };
    std::vector<Cached> bars_;
};

// Checks the strings of the note at (bar, voice, beat, note) of the working bars against every note sounding
// with it and, on a clash, reassigns them (frets of grace notes and trills following). True with the note's
// string in `string` when the working bars hold a valid assignment; false, nothing changed, when none exists, when
// any note of the track has an invalid string or length, or when the note is not found. `sounding` may carry the
// gathered notes over several calls of one edit.
bool assignStringsForDuration(const Json& measures, WorkingMeasures& working, int bar, int voice, int beat, int note,
                              const Track& track, int maxFret, int& string, SoundingNotes* sounding = nullptr);

}
