#pragma once
// Chord diagrams: which chords get one, the distinct diagrams of a track laid out as a centred grid under the
// title, and the drawing of one diagram (name, open and muted marks, dots, barres, grid, nut, first fret and
// fingerings).
#include "model/json.h"
#include "model/score.h"
#include "view/chord_diagram_cell.h"

#include <string>
#include <vector>

class QColor;
class QPainter;

namespace tesk::engraving {

inline constexpr double diagramSpacing = 5.669291338582677; // 1.5 mm between strings and frets
inline constexpr double diagramDotRadius = 1.92755905511811;
// The default pixel size of a chord's name written over its beat (3 mm).
inline constexpr double chordNameSize = 11.338582677165354;

// The width of a chord's name as the page writes it over its beat.
double chordNameWidth(const std::string& name);

// A chord object in the new format with at least one played string.
bool hasChordDiagram(const Json& chord);

// The track's distinct chords with a diagram, in bar and beat order; two chords count as the same when their
// name, strings, first fret, barres, fingerings and "show" agree.
std::vector<Json> diagramChords(const Track& track);

struct DiagramList {
    std::vector<ChordDiagramCell> cells;
    double height = 0.0; // rows x cell height + 8, 0 without diagrams
};

// The grid under the title: as many columns as fit the content width, every grid row centred. `scoreTextSize`
// is the ScoreText role size in points (0 when unset).
DiagramList layoutDiagramList(std::vector<Json> chords, int strings, double left, double contentWidth, double top,
                              double scoreTextSize);

// How far a diagram drawn centred on a beat reaches to the beat's left and right: its grid with the marks over
// its outer strings, its name when written, and the number of its first fret left of the grid.
struct DiagramReach {
    double left = 0.0;
    double right = 0.0;
};
DiagramReach chordDiagramReach(const Json& chord, bool named);

// Draws one diagram centred on x with its name's top at y, in the page's ink so that it stays visible on dark
// paper; the name takes the ScoreText colour when one is set.
void drawChordDiagram(QPainter& painter, const Json& chord, double x, double y, const QColor& ink);

}
