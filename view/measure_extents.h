#pragma once
// How much room one measure needs above and below its staves: the per-measure answer that the row layout sums
// over a row. Distances in layout units, y growing downwards from the top line of the notation staff.
struct MeasureExtents {
    double top = 0.0;                   // lowest y reached above the staff (0 or negative)
    double bottom = 4 * 5.858267784118652; // highest y reached below; starts at four staff spaces
    double beatText = 0.0;
    double chord = 0.0;
    double fingering = 0.0;
    double tappedHarmonic = 0.0;
    double effectRowHeight = 0.0;
    double vibratoRow = 0.0;            // 12 for note vibrato, 14 for beat vibrato
    double tremoloDip = 0.0;
    double tremoloRise = 0.0;           // how far a tremolo bar over the tablature reaches over its top line
    double dipUnderStaff = 0.0;         // without the tablature, how low a tremolo bar's dip and what hangs under it reach
    double vibratoOverBend = 0.0;
    bool accent = false;
    bool effectRow = false;
    bool letRing = false;
    bool octaveUp = false;              // 8va or 15ma
    bool octaveDown = false;            // 8vb or 15mb
};
