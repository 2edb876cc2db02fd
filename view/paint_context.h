#pragma once
// What the painters of one measure box share: the row's staff geometry, the box's edges, the bar records, the
// beam layout and the per-row tie memory; and the small drawing helpers every painter uses.
#include "model/measure.h"
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/beams.h"
#include "view/layout_row.h"
#include "view/measure_box.h"
#include "view/row_bends.h"
#include "view/row_labels.h"
#include "view/row_trills.h"
#include "view/score_page.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <limits>
#include <map>
#include <vector>
#include <utility>

class QPainter;

namespace tesk::painting {

// The last note drawn per (voice, string) in a row: its head x and y (relative to the staff top) and the side its
// tie to the next note curves on.
struct TiedHead {
    QPointF head;
    bool below = false;
};
using TieMemory = std::map<std::pair<int, int>, TiedHead>;

struct RowContext {
    const LayoutRow* row = nullptr;
    const Track* track = nullptr;
    int trackIndex = 0;
    int rowIndex = 0;
    std::size_t systemFirst = 0;     // the row of the system's top staff (this row outside the multitrack view)
    bool firstRowOfTrack = false;    // "let ring throughout" goes here
    double staffTop = 0;
    double tabTop = 0;
    double s = 0;
    double t = 0;
    int n = 6;
    int transposition = 0;           // semitones the track's notation is shown transposed by
    double bottomLine = 0;           // tablature bottom when shown, else the staff bottom
    double staffEnd = std::numeric_limits<double>::infinity(); // where the staves end, which no mark runs past
    double staffStart = -std::numeric_limits<double>::infinity(); // where they start, which no mark starts before
    QColor ink;
    TieMemory ties;
    const StruckTies* struckTies = nullptr;  // the track's ties that hold nothing; none when null
    const TieTrills* tieTrills = nullptr;    // its held ties that start or carry on a trill; none when null
    std::vector<QRectF> linesOverStaff;  // vibrato lines drawn over the notation staff, before the bars
    RowLabels labels;
    // Whether the row draws the marks of the band over its top staff; not while it is painted to find the ink
    // they stand on.
    bool bandMarks = true;
    RowTrills trills;                    // the trill lines of the whole row, worked out before the bars
    RowBends bends;
};

// Whether a note of the row's track is a tie that holds the note before it on: drawn without its fret, tied to it.
inline bool heldTie(const RowContext& row, const Note& note)
{
    return isHeldTie(note, row.struckTies);
}

// Whether a note of the row's track is a tie held on from its own grace note: its grace is its attack.
inline bool tiedFromGrace(const RowContext& row, const Note& note)
{
    return row.track != nullptr && heldFromItsGrace(*row.track, note);
}

// Whether a note is written as a tie, its fret in parentheses or left out: it holds on the note before it or its
// own grace note.
inline bool writtenAsTie(const RowContext& row, const Note& note)
{
    return row.track != nullptr ? isWrittenAsTie(*row.track, note, row.struckTies) : heldTie(row, note);
}

// The y of a tablature string line (1 is the top line).
inline double stringLine(const RowContext& row, int string) { return row.tabTop + (string - 1) * row.t; }

struct BoxContext {
    const MeasureBox* box = nullptr;
    const Measure* bar = nullptr;
    const Measure* previous = nullptr; // null on the first bar
    const Measure* next = nullptr;     // null on the last bar
    bool firstInRow = false;
    bool lastInRow = false;
    const MeasureBox* nextBox = nullptr; // the next bar's box when it follows in the same row
    double nextX0 = 0;
    double x0 = 0;
    double x1 = 0;
    int endingMask = 0;
    int previousEndingMask = 0;
    const ScorePage::MeasureBeams* beams = nullptr;
    std::map<int, int> accidentals;     // staff step -> alteration in force in this bar
    int signsTick = -1;                 // the tick whose accidentals `signs` holds
    std::map<const Note*, QPointF> signs; // accidental origins of the notes starting at that tick
};

// The track row `row` of the page shows: its track in the multitrack view, else the page's current track.
int trackOfRow(const ScorePage& page, std::size_t row);
// Row `index` as its painters see it, with no labels placed yet; the page's track display must be the row's.
RowContext rowContext(ScorePage& page, std::size_t index);

// Box `index` of a row's boxes, whose bar the row's track has: its bars, edges and neighbour, and its beams.
BoxContext boxContext(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes, std::size_t index);

// The bar's beams, stems and tuplet groups, built on first use and kept in the page's cache.
const ScorePage::MeasureBeams& beamLayout(ScorePage& page, const Track& track, const Measure& bar,
                                          const MeasureBox& box, double xOrigin);

// Notes' ink opacity: v for the voice (inactive voice dimmed on screen) times d for the dynamic.
double voiceOpacity(const ScorePage& page, const Beat& beat);
double dynamicOpacity(const ScorePage& page, int velocity);

// The x of a beat's column in the box.
double beatX(const BoxContext& box, const Beat& beat);

// The x of a beat's note heads: its column, or to the right of the second voice's heads where a first-voice
// beat meets or crosses them at the same tick.
double headsX(ScorePage& page, const Track& track, const Measure& bar, const BoxContext& box, const Beat& beat);

// The stem x of a beat: its heads' x, the reference head's left and width, then snapped to device pixels.
double stemX(ScorePage& page, QPainter& painter, const Track& track, const Measure& bar, const BoxContext& box,
             const Beat& beat, bool up);

// Music-font glyph with its origin at (x, y).
void drawGlyph(QPainter& painter, const ScorePage& page, int code, double x, double y, double size);

// Tie shapes, filled in ink: a full tie between two points, and the flatter stub at a system edge.
// The clef of a row's notation staff: its glyph and where it is drawn, at the line's start.
struct ClefGlyph {
    int code = 0;
    QPointF origin;
};
ClefGlyph clefGlyph(const ScorePage& page, const RowContext& row);

void drawTie(QPainter& painter, const QColor& ink, bool below, double x0, double y0, double x1, double y1);
// The shapes they fill, for what must keep clear of them.
QPainterPath tieOutline(bool below, double x0, double y0, double x1, double y1);
QPainterPath tieStubOutline(bool below, double x0, double y0, double x1, double y1);
void drawTieStub(QPainter& painter, const QColor& ink, bool below, double x0, double y0, double x1, double y1);
// A slide line; with fixed ends it joins the two heights, else it crosses the midpoint at the slope.
void drawSlideLine(QPainter& painter, const QColor& ink, bool fixedEnds, double x0, double y0, double x1, double y1,
                   double startGap, double endGap, double slope);
// Half the width of a note's tablature label plus 0.6; `held`: the note is a tie that holds the note before it.
double tabFretHalfWidth(const QString& family, const Note& note, bool held);

// Beam bar of a level between two stem tips, filled in ink.
void drawBeamBar(QPainter& painter, const QColor& ink, bool up, int level, double x0, double y0, double x1, double y1);

// One beam bar of a group: a full bar between beats `from` and `to` (to = from + 1), or a partial one on beat
// `from` pointing toward beat `to`.
struct BeamSegment {
    std::size_t from = 0;
    std::size_t to = 0;
    int level = 1;
    bool partial = false;
};
std::vector<BeamSegment> beamSegments(const std::vector<const Beat*>& group);

using engraving::beamLevel;

}
