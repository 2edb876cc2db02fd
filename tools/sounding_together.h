#pragma once
// Notes of several beats that sound together (a note held under another voice's beats, the last beat of an
// overfull bar with the next bar's first, a tie and the notes struck beside it, the two notes of a slide or
// hammer-on) placed as one: the placement of them all that loses, shifts and strains the fewest (ShapeCost summed
// over their beats), two of them on one string only where the score had them there.
#include "tools/retune_group.h"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace tesk::editing::retuning {

// A search stops after this many partial placements and keeps the best found by then.
inline constexpr std::size_t togetherStateLimit = 20000;

// One note of the beats placed together, in the order of its beat.
struct TogetherNote {
    std::size_t group = 0;  // its beat among them, from 0
    std::size_t index = 0;  // its place in that beat's notes
    // The note among them that a held tie continues, and the one a slide or hammer-on comes from; -1 for none.
    int tieOrigin = -1;
    int linkOrigin = -1;
    // The note it slides or hammers to is placed with it, so its place is judged there.
    bool targetAmongThem = false;
    // A note left alone that fits on its own string as it was.
    bool fitsInPlace = false;
};

// At most this many notes are placed together; the beats after them are placed one by one again.
inline constexpr std::size_t togetherNoteLimit = 24;

// Tells each note that slides or hammers on into the next note of its voice on its string the pitch of that note
// (RetuneNote::linkTargetPitch). The groups are a track's beats in the order they sound.
void findLinkTargets(std::vector<TickGroup>& groups);

// The end of the run of beats from `first` that sound together: each one after it starts while a note before it
// in the run still sounds, holds one of their notes on by a tie or takes one's slide or hammer-on; at most
// togetherNoteLimit notes.
std::size_t togetherEnd(const std::vector<TickGroup>& groups, std::size_t first);

// The notes of the groups, with the ties and links among them; fitsInPlace read from the groups' candidates (false
// for a note without any yet).
std::vector<TogetherNote> togetherNotes(const std::vector<TickGroup>& groups);

// Whether placing beats one by one cost something that placing them together may spare: a note lost, shifted by
// octaves or beyond the neck, a slide or hammer-on parted from its note, a hand stretched past its span, two notes
// heard as one, strings against the pitches.
bool worthPlacingTogether(const ShapeCost& cost);

// A fret stopped by a note placed before the groups, from `start` until `end` (-1: an open string).
struct HeldFret {
    long long start = 0;
    long long end = 0;
    int fret = -1;
};

// The cost of the placement the groups' choices make; nothing where two notes sounding together share a string
// the score did not have them share, a held tie leaves the place of its note, or a note has no place though
// `removable` is false. With a reference, finger positioning's cost: each beat's hand position counts, the first
// measured from the reference (chord_shape.h, choosePosition).
std::optional<ShapeCost> togetherCost(const std::vector<TickGroup>& groups, const std::vector<TogetherNote>& notes,
                                      const Fretboard& board, bool removable, const std::vector<HeldFret>& held,
                                      std::optional<int> reference = std::nullopt);

// Searches the groups' candidates for a placement cheaper than `bound` (none: any placement at all) and writes it
// into the groups' choices; false when it finds none. A beat's hand span takes in the frets still held then, by
// notes of earlier groups and by `held`. With a reference, finger positioning's search, which looks for a cheaper
// hand position too.
bool placeTogether(std::vector<TickGroup>& groups, const std::vector<TogetherNote>& notes, const Fretboard& board,
                   bool removable, const std::optional<ShapeCost>& bound, const std::vector<HeldFret>& held,
                   std::optional<int> reference = std::nullopt);

}
