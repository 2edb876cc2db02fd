#pragma once
// The vertical geometry of one row (one track's staff group in one system): its staves and the bands of labels
// above and below them, in layout units with y growing downwards.
#include <cstdint>

struct LayoutRow {
    double top = 0.0;             // the previous row's bottom (+ 1 inside a multitrack system)
    double staffTop = 0.0;        // top line of the first staff: notation when shown, else the tablature
    double tabTop = 0.0;          // top line of the tablature
    double bottom = 0.0;
    double stackTop = 0.0;        // top of the label stack above the staves, minus 2
    double textLine = 0.0;        // top of the beat-text band (below the section marker)
    double chordLine = 0.0;       // top of the chord-name band, or the chord line below the staves
    double tempoLine = 0.0;       // bottom of the chord band (beat-text band with diagrams below) + 3
    double endingLine = 0.0;      // top of the alternate-ending and repeat-count band
    double directionLine = 0.0;   // top of the direction-sign band
    double fingeringHeight = 0.0; // tallest fingering stack of the row: a height, not a y
    double letRingLine = 0.0;     // y of the "let ring throughout" label
    double tripletFeelLine = 0.0; // top of the triplet-feel band
    double iconLine = 0.0;        // y of the mix-table icons
    double lyricsBaseline = 0.0;  // y from which the lyric lines hang
    double bandBottom = 0.0;      // the bottom of its band, without the room kept under a dip (see row_layout.h)
    double inkTop = 0.0;          // highest mark of the row (bar numbers aside when no label stands over them)
    double inkBottom = 0.0;       // lowest mark of the row
    double tabRoom = 0.0;         // room over the tablature, under the notation, that no mark needs
    double heldByNext = 0.0;      // of its room under a dip, how much the next system holds where it follows on
                                  // the same page (rows set onto pages system by system)
    std::uint64_t page = 0;       // index into the page's pages (0 outside paged layouts)
    int tempoLines = -1;          // the lines of tempo marks over the row that a page holds, where it cannot hold
                                  // all of them (-1: all); the marks of higher lines are left out

    bool operator==(const LayoutRow&) const = default;
};
