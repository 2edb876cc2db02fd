#pragma once
// The vertical geometry of one row (one track's staves in one system) from what its bars need: the label bands
// above the staves (markers, beat texts, chords, tempo, triplet feel, endings, directions), the room of notes,
// stems and effects around the staves, the lyrics and the tablature below.
#include "model/measure.h"
#include "view/layout_row.h"
#include "view/measure_extents.h"

#include <cstdint>

namespace tesk::layout {

inline constexpr double rowStaffSpace = 5.858267784118652;
inline constexpr double rowTabLineSpacing = 9.070866584777832;
inline constexpr double staffHeight = 4 * rowStaffSpace;

// Everything a row's bars ask for, gathered bar by bar.
struct RowFacts {
    double tripletGap = 0.0;   // 24 when the triplet feel changes in the row
    bool markerRow = false;    // a section marker over a row that opens its system
    double directionGap = 0.0; // 24 for direction signs, 40 for "Fine" with a from-direction
    double repeatGap = 0.0;    // 32 for a repeat count above 1, 18 under an alternate-ending bracket
    MeasureExtents extents;    // maxima (top: minimum) over the row's bars
    bool letRing = false;      // also the track's "autoLetRing"
    int tempoRow = 0;          // tempo row height of the row's tick range (0, 16 or 29)
    double tempoOver = 0.0;    // room for the lines of tempo marks over the first, the row too short for all of
                               // them side by side
    bool icon = false;         // the row shows a mix-table icon
    double iconOver = 0.0;     // room for the lines of icons past the first, the row too short for all of them side
                               // by side
    int lyricLines = 0;
    double numberRoom = 0.0;   // how far over the notation staff the row's bar numbers reach, with a gap
    bool palmMute = false;     // a note is palm muted: without the tablature its label stands under the notation
};

// Folds one bar into the facts: `previous` is the bar before it in the song (null for the first bar),
// `endingMask` its alternate-ending bracket mask, `opensSystem` whether the row is the first of its system.
void addBar(RowFacts& facts, const Measure& bar, const Measure* previous, const MeasureExtents& extents,
            int endingMask, bool opensSystem);

// The track display and the fonts the stack depends on.
struct RowStyle {
    bool showNotation = true;
    bool showTab = true;
    bool showRhythm = false;
    bool diagramsBelowStaff = false;
    int strings = 6;
    double scoreTextExtra = 0.0;             // growth of a large ScoreText font beyond 4 mm
    double markerSize = 11.716535568237305;  // Markers role size in units
    double lyricLine = 14.04;                // height of one lyric line
};

// The row's stack relative to its top, before it is placed on a page.
struct RowStack {
    double gap = 0.0;
    double stack = 0.0;        // bands above the room of the notes
    double markerHeight = 0.0;
    double tempoBand = 0.0;
    double aboveNotation = 0.0;
    double belowNotation = 0.0;
    double staffTop = 0.0;
    double tabTop = 0.0;
    double baseline = 0.0;     // lyrics baseline
    double height = 0.0;
    double inkTop = 0.0;       // how far down from the top the row's highest mark starts (bar numbers aside)
    double inkBottom = 0.0;    // how far down the lowest mark reaches
    double tabRoom = 0.0;      // room over the tablature, under the notation, that no mark needs
    double iconLine = 0.0;     // top of the mix-table icons' own band
    double leastHeight = 0.0;  // the height of the band itself, without the room kept under a dip
    double dipInk = 0.0;       // how far down a dip under the notation alone reaches with its amount and labels (0: none)
};

// The stack of a row with a gap above it (0, 2 or 12).
RowStack stackRow(const RowFacts& facts, const RowStyle& style, double gap);

// Removes the gap, as when the row moves to the top of a new page.
void dropGap(RowStack& stack);

// The row's record with its top at `top`.
LayoutRow placeRow(const RowStack& stack, const RowFacts& facts, const RowStyle& style, double top,
                   std::uint64_t page);

// How far marks reach beyond what the row's extents measure, taking the clearance below into account: the pad
// over the highest head; an accidental before the highest note (a flat reaches 10 over its centre, and may take
// part of the clearance, never all of it); a sharp before the lowest (8 under its centre, the same way); a fret
// number, beyond its line.
inline constexpr double inkPadAbove = 2.0;
inline constexpr double accidentalOver = 5.0;
inline constexpr double accidentalUnder = 4.0;
inline constexpr double fretNumberReach = 6.0;
inline constexpr double barNumberHeight = 8.0;

// The band a row keeps for its mix-table icons (14 high), and how far down in it they stand.
inline constexpr double iconBand = 18.0;
inline constexpr double iconInset = 2.0;

// The least room between the lowest mark of a staff and the highest of the next one, in a system set closer.
inline constexpr double staffClearance = 6.0;

// Moves every y of a row by dy; the fingering height is a height and stays.
void shiftRow(LayoutRow& row, double dy);

// Moves a row's tablature, and what hangs from it, up by dy into its unused room over the tablature.
void raiseTablature(LayoutRow& row, double dy);

}
