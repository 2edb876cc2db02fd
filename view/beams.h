#pragma once
// How the beats of a bar are joined by beams, where each beam lies (stems of one group ending on one straight
// line, sloped with the melody within limits), the per-bar cache of these results for painting, and the
// outline of one beam bar.
#include "model/score.h"
#include "view/measure_box.h"
#include "view/stem.h"
#include "view/tuplet_groups.h"

#include <QPolygonF>

#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace tesk::engraving {

// The start (ticks from the bar start) of the beam group holding offset: from the bar's beam list (eighths per
// group), then whole beat spans counted from the bar start.
int beamGroupStart(const Measure& bar, int offset);

// Eighths and shorter that are played, joined while they follow each other within one group of the grid,
// unless a beat breaks or forces its beam. A group may hold one beat.
BeatGroups beamGroups(const Measure& bar);

// Stems of one beam group with every tip on one straight beam. The box's positions give each beat's column;
// a beat without one is an inconsistency reported by std::out_of_range.
std::map<const Beat*, Stem> beamLine(const Track& track, const Measure& bar, const std::vector<const Beat*>& group,
                                     bool flat, double xOrigin, const MeasureBox& box, double staffSpace,
                                     int transposition);

// What painting needs of one bar's beams, stems and tuplets.
struct MeasureBeams {
    std::map<const Beat*, Stem> stems;
    std::set<const Beat*> beamed;      // beats of beam groups of two or more
    BeatGroups beamGroups;
    BeatGroups tupletGroups;
    std::vector<const Beat*> beats;    // non-empty beats in ascending start order
};

// The notes stand where the track's notation transposed by `transposition` semitones puts them.
MeasureBeams measureBeams(const Track& track, const Measure& bar, const MeasureBox& box, double xOrigin, bool flat,
                          double staffSpace, int transposition);

// MeasureBeams per compiled bar, keyed by the bar record's address; emptied whole when it would pass 2048 bars.
class BeamLayoutCache {
public:
    static constexpr std::size_t capacity = 2048;

    const MeasureBeams& get(const Track& track, const Measure& bar, const MeasureBox& box, double xOrigin, bool flat,
                            double staffSpace, int transposition);
    // The edit path drops the entry of a replaced bar record.
    void drop(const Measure* bar) { entries.erase(bar); }
    void clear() { entries.clear(); }
    std::size_t size() const { return entries.size(); }

private:
    std::map<const Measure*, MeasureBeams> entries;
};

// The beams a duration value carries: log2(value / 4) for values of 8 and more, else 0 (1 for eighths, 2 for
// sixteenths, ...).
int beamLevel(int durationValue);

// Beam bar `level` (1 = the main beam, further ones toward the note heads) between two stem tips: 3 units
// thick, 5 apart, reaching 0.425 past each stem.
QPolygonF beamBarPolygon(bool up, int level, double x0, double y0, double x1, double y1);

}
