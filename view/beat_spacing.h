#pragma once
// The natural horizontal layout of every bar of a track: fixed room (measure_width), beat positions from the
// durations by a power law over both voices, pushed apart where notes, accidentals, fret numbers, strokes,
// grace notes, lyrics, bends, trills, wah marks and chord diagrams need room, with tuplet runs evened out.
// Results are kept per bar in a SpacingCache so that an edit respaces only the bars it touched.
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/bar_spacing.h"

#include <QString>

#include <map>
#include <set>
#include <utility>

// A pseudo-beat that reserves room where the user is about to append a note: it joins the beats of the
// append bar as a rest of the next note's length.
struct AppendCursor {
    int voice = 0;
    int start = 0;
    int ticks = 0;
    int status = 2;
};

namespace tesk::engraving {

// Everything the spacing of a track's bars depends on besides the bars themselves.
struct SpacingInputs {
    bool notation = true;                            // the notation staff is shown
    const AppendCursor* appendCursor = nullptr;      // joins bar appendBar when given
    int appendBar = -1;
    bool inScoreDiagrams = false;                    // chord diagrams drawn in the score need room
    bool chordNames = false;                         // chord names drawn over their beats need room
    const std::map<int, double>* lyricWidths = nullptr;  // beat start tick -> widest syllable there
    const StruckTies* struckTies = nullptr;              // ties that hold nothing: they take accidentals
    QString musicFont;
    int transposition = 0;  // semitones the track's notation is shown transposed by
    int spacing = 100;      // "NoteSpacing" percentage, clamped to 50..200
    int progressive = 100;  // "ProgressiveScaling" percentage, clamped to 0..300
};

// The natural layout of one bar.
BarSpacing spaceBar(const Track& track, int bar, const SpacingInputs& inputs);

// The first stage of spaceBar alone: start room and the positions the durations give over both voices, before
// anything pushes them apart.
BarSpacing nominalSpacing(const Track& track, int bar, const SpacingInputs& inputs);

// Brings the cache in line with the inputs (a change of spacing or progressive empties it, a change of the bar
// count resizes it and marks every bar) and respaces every bar whose flag is 0.
void spaceTrackBars(const Track& track, const SpacingInputs& inputs, SpacingCache& cache);

// Spaces runs of tuplet beats (start, ticks) evenly at the run's widest gap, shifting later positions and
// contentEnd by what the runs grew.
void equalizeTupletSpacing(std::map<int, double>& positions, double& contentEnd,
                           const std::set<std::pair<int, int>>& tuplets);

}
