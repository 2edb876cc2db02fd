#pragma once
// Whether a tied note holds on the note before it or is struck again. A tie holds the note last struck on its
// string in its voice when that note, and the ties that held it since, reach the tie's beat without a gap (a beat
// that fills its bar's time signature reaches the next bar's start), when the tie stops its string at the same
// pitch and brings no grace note to be picked anew; a rest in the voice, or a bar that playback enters by a jump,
// leaves nothing to hold. A tie without a harmonic goes on sounding what the note it holds sounds, its harmonic
// included, as a guitarist lets a harmonic ring through the tie; a tie marked with the harmonic its note already
// sounds holds it too, but one that brings a harmonic of its own is picked (or touched) anew, as no held note
// turns into a harmonic. A trill a held tie brings that its note does not play yet starts at the tie; a held tie
// without a trill of its own lets the note go on trilling as it does, as a guitarist holds a trilled note through
// its tie the way he holds a vibrato. Playback and the MIDI export walk the bars as they sound, the page as they are
// written, all through this one chain, so that a tie is drawn exactly where the note is held, a new trill sign
// exactly where a trill starts and the trill's line over every tie it goes on through.
#include "model/score.h"

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace tesk {

class TieChain {
public:
    // A bar begins that ends at `barEnd` (where the next one starts) and whose time signature ends at
    // `signatureEnd`, in the walk's ticks. A bar reached by a jump continues nothing.
    void enterBar(std::int64_t barEnd, std::int64_t signatureEnd, bool enteredByJump);

    // A rest in the voice: nothing on its strings can be held past it.
    void rest(int voice);

    // The note a tie of the track starting at `start` holds on (the handle its strike was given), or -1 when the
    // tie holds nothing and is struck again.
    int heldNote(const Track& track, int voice, const Note& tie, std::int64_t start) const;

    // Whether a tie that holds its note on brings a trill that the note does not play yet (another trill fret or
    // step, or a trill where there was none): the trill starts at the tie. Asked before `hold`.
    bool startsTrill(int voice, const Note& tie) const;

    // Whether a tie without a trill of its own holds on a note that trills: the trill goes on through it. Asked
    // before `hold`, of a tie that holds its note on.
    bool carriesTrill(int voice, const Note& tie) const;

    // A note of the track struck on its string (handle: the caller's name for it, 0 or more), its beat ending at
    // `beatEnd`.
    void strike(const Track& track, int voice, const Note& note, int handle, std::int64_t beatEnd);

    // A tie that held its note on, its beat ending at `beatEnd`: the note reaches that far now, trilling as the tie
    // says where it brings a trill.
    void hold(int voice, const Note& tie, std::int64_t beatEnd);

    // The note last struck on the string that a rest or a jump has not ended since, -1 for none.
    int lastStruck(int voice, int string) const;

    bool operator==(const TieChain&) const = default;

private:
    static constexpr int stringSlots = 17; // strings 1..16, anything else in the last or first slot
    struct Slot {
        int note = -1;
        int harmonic = 0;           // the struck note's harmonic kind, 0 for none
        int trillFret = -1;         // the trill the held sound plays: the last one its note or a tie brought
        int trillDuration = 0;
        std::int64_t stopped = 0;
        std::int64_t sounding = 0;  // the pitch the struck note sounds
        std::int64_t reach = 0;     // where the beat of the note or of the tie that held it last ends
        std::int64_t barReach = -1; // and the next bar's start when that beat filled its bar
        bool operator==(const Slot&) const = default;
    };
    static std::size_t slotOf(int voice, int string);
    void reach(Slot& slot, std::int64_t beatEnd) const;

    std::array<Slot, 2 * stringSlots> slots_{};
    std::int64_t barEnd_ = 0;
    std::int64_t signatureEnd_ = 0;
};

// The tie notes of a track that hold nothing and are struck again.
using StruckTies = std::unordered_set<const Note*>;

// Whether a note is a tie that holds the note before it on, going by a track's struck ties (every tie without them).
inline bool isHeldTie(const Note& note, const StruckTies* struck)
{
    return note.type == 2 && (struck == nullptr || struck->empty() || struck->count(&note) == 0);
}
inline bool isHeldTie(const Note& note, const StruckTies& struck)
{
    return isHeldTie(note, &struck);
}

// Whether a tie carrying its own grace note is held on from that grace. The grace is picked anew, so such a tie
// never holds the note before it; where the grace sounds the tie's own pitch and leads into it without a hammer-on
// (a grace tied into its note, as files write a note picked early and held), the grace's attack is the note's one
// attack and the tie holds it on. Any other grace is followed by the tied note struck again. Playback, the page,
// ASCII tablature, the repair of ties after an edit and the .gp5 save all read such a tie by this.
bool heldFromItsGrace(const Track& track, const Note& note);

// The same for a note of a track's JSON (a "Track" object, its bars aside); false for a track or note the score
// model cannot compile.
bool heldFromItsGrace(const Json& track, const Json& note);

// Whether a note of the track is written as a tie, without an accidental and its fret in parentheses or left out:
// it holds on the note before it, or its own grace note.
inline bool isWrittenAsTie(const Track& track, const Note& note, const StruckTies* struck)
{
    return isHeldTie(note, struck) || heldFromItsGrace(track, note);
}

// The held ties of a track that mark a trill on the page: those at which a trill starts (TieChain::startsTrill)
// and those without a trill of their own that the held note trills on through (TieChain::carriesTrill).
struct TieTrills {
    StruckTies starts;
    StruckTies carried;
    bool operator==(const TieTrills&) const = default;
};

// The struck ties of a track walked as its bars are written, one after another; with `carries`, also the chain as
// it enters each bar; with `trills`, the held ties that mark a trill.
StruckTies struckTies(const Track& track, std::vector<TieChain>* carries = nullptr, TieTrills* trills = nullptr);

// The ties of `replacement` that would hold nothing in the place of the track's bar `bar`, the bars before it walked
// first as the page walks them: an edit that writes a tie asks it whether the tie holds anything.
StruckTies struckTiesIn(const Track& track, int bar, const Measure& replacement);

// Brings the struck ties, the ties that mark a trill and the carries of a track (from struckTies) up to date for `replacement` taking
// the place of the bar's record, which the track still holds: the bar anew, then the bars after it for as long as
// the chain entering them changes. Returns how many bars after `bar` were walked again; -1, touching nothing, when
// the carries do not fit the track.
int replaceTieBar(const Track& track, int bar, const Measure& replacement, StruckTies& struck,
                  std::vector<TieChain>& carries, TieTrills* trills = nullptr);

}
