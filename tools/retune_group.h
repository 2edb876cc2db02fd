#pragma once
// The notes of one tick that the retuning places together, each with the places it may take: what the placement
// passes of the retuning and the choice of a chord's shape across the strings share.
#include "model/json.h"

#include <utility>
#include <vector>

namespace tesk::editing::retuning {

// A track's open strings and capo: a fret sounds at open + max(fret, capo).
struct Fretboard {
    std::vector<long long> open;
    long long capo = 0;
};

struct RetuneNote {
    Json* note = nullptr;
    int bar = 0;
    int voice = 0;
    // The notes of one lane share out the strings of a tick, one note a string: every voice where notes of every
    // voice share the strings, else each voice its own.
    int lane = 0;
    int oldString = 0;
    long long oldFret = 0;
    long long pitch = 0;
    long long oldOpenPitch = 0;
    bool known = false;
    bool dead = false;
    // A tie that holds nothing: placed as the note it sounds, not where the note before it went.
    bool struckTie = false;
    // A natural harmonic: `pitch` is what it sounds, which only a node of a string gives.
    bool naturalHarmonic = false;
    // The ticks it sounds from and to (its beat's length).
    long long start = 0;
    long long end = 0;
    // The highest fret the note (and its grace and trill) may take, and the last fret of the neck, past which a
    // place is only taken where no other will do.
    int lastFret = 255;
    int neckFret = 255;
    // A note a pitch tool did not move: where notes must go, it keeps its place before a moved note does.
    bool unmoved = false;
    // An unmoved note beside notes a pitch tool moved, which the user did not ask to move: it stays where it is
    // when its chord still lies under one hand there. A retuning asks every note to follow the new strings.
    bool leftAlone = false;
};

struct RetuneCandidate {
    int string = 0;
    int fret = 0;
    long long pitch = 0;  // what it sounds
    long long fretShift = 0;
    int octaveSteps = 0;
    bool beyondNeck = false;
};

// Lane and string: within one tick a slot holds one note.
using Slot = std::pair<int, int>;

struct TickGroup {
    std::vector<RetuneNote> notes;
    std::vector<std::vector<RetuneCandidate>> candidates;
    // The candidate each note takes, -1 for none (the note is removed).
    std::vector<int> choice;

    Slot slotOf(std::size_t note, int candidate) const
    {
        return {notes[note].lane, candidates[note][std::size_t(candidate)].string};
    }
};

}
