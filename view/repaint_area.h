#pragma once
// What a relayout that kept its caches changed on the page: the bands of rows to repaint, found by comparing the
// layout the page showed with the new one, so that a one-bar edit repaints its system instead of the whole view.
#include "view/chord_diagram_cell.h"
#include "view/layout_row.h"
#include "view/measure_box.h"
#include "view/mix_icon.h"
#include "view/row_reach.h"
#include "view/tempo_mark.h"

#include <QRectF>

#include <map>
#include <vector>

class ScorePage;

namespace tesk::layout {

// The layout results a page showed before a relayout, and what the edit marked on it.
struct ShownLayout {
    bool usable = false;                 // false: repaint everything
    std::vector<LayoutRow> rows;
    std::vector<std::vector<MeasureBox>> measureRows;
    std::vector<int> rowTracks;
    std::vector<QRectF> pages;
    std::vector<ChordDiagramCell> chordDiagrams;
    std::vector<mixing::MixIcon> mixMarkers;
    std::vector<mixing::TempoMark> tempoMarks;
    std::vector<mixing::TempoRampLine> tempoRampLines;
    double rowsWidth = 0.0;
    double layoutHeight = 0.0;
    double firstTempoY = 0.0;            // the place of the song's opening tempo mark
    std::vector<int> staleBars;          // bars of the shown track the edit made the pass space anew
    int cursorBar = -1;                  // the bar of the cursor the last paint drew
    std::map<std::size_t, RowReach> reaches; // how far the rows' ink reached, where it was asked
};

// Takes the page's layout results before a pass that keeps its caches (the pass rebuilds them all), when a part of
// the page can be repainted after it: one track shown, no lists marked stale, no selection, no playhead.
ShownLayout takeShownLayout(ScorePage& page);

// The areas in layout units that must be repainted after the pass: the rows whose bars moved or changed and the
// rows of the stale bars, of their neighbours (ties and slides cross the bar line) and of the old and new cursor,
// each as far as its ink reached before and reaches now. Empty when everything must be: the rows or pages moved, or
// a mark, diagram or icon outside the rows changed. The page keeps the reach of every other row as it was.
std::vector<QRectF> repaintAreas(const ShownLayout& before, ScorePage& after);

// Whether row `index` stands where it stood before the pass, with the same bars, marks over the rows and opening
// tempo mark's place, and no bar the edit made the pass space anew in it or beside it: what is placed over it
// stands where it stood.
bool rowAsShown(const ShownLayout& before, const ScorePage& after, std::size_t index);

// Whether row `index` as shown held a bar the edit made the pass space anew: then, wherever the rows come to stand,
// that row does not stand as shown.
bool rowHeldStaleBar(const ShownLayout& before, std::size_t index);

}
