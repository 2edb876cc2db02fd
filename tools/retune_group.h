#pragma once
// The notes of one tick that the retuning places together, each with the places it may take: what the placement
// passes of the retuning and the choice of a chord's shape across the strings share.
#include "model/hand_span.h"
#include "model/json.h"

#include <algorithm>
#include <climits>
#include <compare>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tesk::editing::retuning {

// A track's open strings and capo: a fret sounds at open + max(fret, capo).
struct Fretboard {
    std::vector<long long> open;
    long long capo = 0;

    // A fret counted from where the capo stops the strings, as the hand finds it: 0 for a string the capo stops.
    int handFret(int fret) const { return int(std::max<long long>(fret, capo) - std::max(0LL, capo)); }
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
    bool tied = false;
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
    // A slide or hammer-on joins a note to the next one of its voice on its string: the string the note it comes
    // from was placed on (0 when it comes from none, or that note is not placed yet), and the pitch of the note
    // it goes to (-1 for none), which the string it takes must hold too.
    int linkedString = 0;
    int linkedSteps = 0;  // the octaves that note was shifted by
    long long linkTargetPitch = -1;
    // It slides or hammers on into the next note of its voice on its string, if that starts as it ends.
    bool joinsNext = false;
    // Finger positioning keeps it where it is: a tie or the note a tie holds, a dead note, a note outside the bars.
    bool fixed = false;
    // Finger positioning: the finger that stops it bends, shakes or slides it (a slide into it too), which no open
    // string allows: it goes on no open string but where it was on one.
    bool fingered = false;

    bool heldTie() const { return tied && !struckTie; }
    // Struck, neither tied nor dead: a note a slide or hammer-on can go to.
    bool struck() const { return !tied && !dead; }
};

struct RetuneCandidate {
    int string = 0;
    int fret = 0;
    long long pitch = 0;  // what it sounds
    long long fretShift = 0;
    int octaveSteps = 0;
    bool beyondNeck = false;
    bool leftAloneShifted = false;
    // A slide or hammer-on this place would part from its note: the note it comes from lies on another string,
    // or the note it goes to has no place on this one.
    bool leavesLinkedString = false;
    bool losesLinkTarget = false;
    // Finger positioning: what the place costs the hand on its own (notePositionCost).
    int position = 0;

    int linkBreaks() const { return (leavesLinkedString ? 1 : 0) + (losesLinkTarget ? 1 : 0); }
};

// Lane and string: within one tick a slot holds one note.
using Slot = std::pair<int, int>;

// What sets one placement of notes above another, compared part by part in this order: notes lost (one the tool
// did not move weighs more), octaves shifted, notes the tool left alone shifted by them, slides and hammer-ons
// parted from their notes, frets spread beyond one hand span in a beat, notes shifted onto a pitch another note of
// their beat sounds (the two heard as one), notes shifted by octaves (of two ways to shift as far, the one that
// moves fewer notes), pairs of notes of a beat whose strings lie the wrong way round for their pitches (a guitarist
// moves a note the tool left alone to another string sooner than he plays a chord across its strings), notes left
// alone that fitted where they were moved, notes beyond the neck (a beat beyond it takes the shape a hand plays
// there, as on the neck), finger positioning's cost of the hand positions (a pitch tool's is 0), and the string
// changes and their distance. Every part only grows as notes are placed, so a partial placement that already costs
// as much as the best one found can be dropped.
struct ShapeCost {
    int removed = 0;
    int octaveSteps = 0;
    int leftAloneShifted = 0;
    int linkBreaks = 0;
    int pastHandSpan = 0;
    int merged = 0;
    int shiftedNotes = 0;
    int crossings = 0;
    int displaced = 0;
    int beyondNeck = 0;
    int position = 0;
    int stringChanges = 0;
    int stringDistance = 0;

    auto operator<=>(const ShapeCost&) const = default;
};

// A placed note of a beat as the pairs it forms with the others are judged: what it sounds, on which open string,
// what it was to sound and whether it was shifted by octaves.
struct SoundingPlace {
    long long pitch = 0;
    long long open = 0;
    long long wanted = 0;
    bool shifted = false;
};

// What two notes of a beat add to a placement's cost: strings the wrong way round for their pitches, and a note
// shifted onto the other's pitch, so that two notes meant apart are heard as one.
inline void addPair(ShapeCost& cost, const SoundingPlace& a, const SoundingPlace& b)
{
    if ((a.pitch - b.pitch) * (a.open - b.open) < 0)
        ++cost.crossings;
    if (a.pitch == b.pitch && a.wanted != b.wanted && (a.shifted || b.shifted))
        ++cost.merged;
}

struct TickGroup {
    std::vector<RetuneNote> notes;
    // Finger positioning: the beat lies outside the bars positioned; or it stays as it was, as it does there and
    // where no placement holds all its notes. The next beat's hand position is not measured from it.
    bool outside = false;
    bool leftAsItWas = false;
    std::vector<std::vector<RetuneCandidate>> candidates;
    // The candidate each note takes, -1 for none (the note is removed).
    std::vector<int> choice;

    Slot slotOf(std::size_t note, int candidate) const
    {
        return {notes[note].lane, candidates[note][std::size_t(candidate)].string};
    }
};

// The hand's lowest and highest stopped frets so far.
struct HandReach {
    int low = INT_MAX;
    int high = INT_MIN;

    HandReach with(int fret) const
    {
        return fret < 0 ? *this : HandReach{std::min(low, fret), std::max(high, fret)};
    }
    int pastHandSpan() const { return high < low ? 0 : std::max(0, high - low - handSpan); }
};

// Finger positioning's cost of a placement, in twentieths of a fret, frets counted from the capo (handFret): each
// fret a note takes 16 (an open string none) and a change of string 1; for each beat, 160 for each fret between
// its lowest fret above the nut and its highest, and 40 for each fret that lowest one lies from the one of the
// beat before (the reference), 0 standing for a beat played on open strings. So the hand stays low on the neck,
// narrow and where it was.
inline int notePositionCost(int fret, bool changesString)
{
    return 16 * fret + (changesString ? 1 : 0);
}

struct FretSpan {
    int lowest = 0;  // the lowest fret above the nut, 0 while there is none
    int highest = 0;

    FretSpan with(int fret) const
    {
        return {fret > 0 && (lowest == 0 || fret < lowest) ? fret : lowest, std::max(highest, fret)};
    }
    int cost(int reference) const { return 160 * (highest - lowest) + 40 * std::abs(lowest - reference); }
};

// The frets a group's choice takes.
inline FretSpan fretSpanOf(const TickGroup& group, const Fretboard& board)
{
    FretSpan span;
    for (std::size_t n = 0; n < group.notes.size(); ++n)
        if (group.choice[n] >= 0)
            span = span.with(board.handFret(group.candidates[n][std::size_t(group.choice[n])].fret));
    return span;
}

}
