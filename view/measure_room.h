#pragma once
// The room one measure needs above and below its staves: stems and beams, tuplet marks, ties, rests, tapping
// marks, finger numbers, the effect row over the tablature, vibrato lines, beat texts, chord names or diagrams
// and octave signs. The row layout sums these over a row; the cache keeps them across relayouts while the
// measure's columns, its place at a row end and its vibrato flags stay the same.
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/effect_lines.h"
#include "view/measure_box.h"
#include "view/measure_extents.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tesk::engraving {

// How far over a head the tie it curves above reaches.
inline constexpr double tieRoom = 13.25;

// What the room of a measure depends on besides the measure: the shown track's display and the role fonts.
struct MeasureRoomSettings {
    bool showNotation = true;
    bool showTab = true;
    bool diagramsInScore = false;
    bool diagramsAreBelow = false;
    bool forceHorizontal = false;
    QString musicFont;
    double staffSpace = 5.858267784118652;
    double tabLineSpacing = 9.070866584777832;
    int transposition = 0;       // semitones the track's notation is shown transposed by
    int beatTextPointSize = 0;   // 0: no size set
    int scoreTextPointSize = 0;
    // The box of a note head (code, diamond, duration value) around its origin, as a page's cache of heads holds
    // it; when empty, measured from the music font each time.
    std::function<QRectF(int code, bool diamond, int durationValue)> headBox;

    // The point sizes of the active font set.
    static MeasureRoomSettings withActiveFonts();
};

// One byte per beat in compiled order: note vibrato + 2 x beat vibrato; a beat missing from the flags counts 0.
std::vector<std::uint8_t> vibratoSignature(const Measure& bar, const VibratoFlags& flags);

// The room of one measure of the track placed in `box`; lastInRow tells whether the measure ends its row (a tie
// into the next row's first bar needs room). `struck`: the track's ties that hold nothing, which take no tie;
// `trills`: its held ties that start or carry on a trill. A beat under a trill's line takes the room of the line's
// height, which stands over what the whole line runs over, in the track's other bars too (trill_lines.h).
MeasureExtents measureExtents(const Track& track, const Measure& bar, const MeasureBox& box, bool lastInRow,
                              const VibratoFlags& flags, const StruckTies& struck, const MeasureRoomSettings& settings,
                              const TieTrills* trills = nullptr);

// Extents per measure record, with what they were computed from.
class MeasureRoomCache {
public:
    const MeasureExtents& get(const Track& track, const Measure& bar, const MeasureBox& box, bool lastInRow,
                              const VibratoFlags& flags, const StruckTies& struck, std::uint64_t buildNumber,
                              const MeasureRoomSettings& settings);
    // The edit path drops the entry of a replaced measure record; a layout from scratch drops them all.
    void drop(const Measure* bar) { entries.erase(bar); }
    void clear() { entries.clear(); }
    std::size_t size() const { return entries.size(); }

private:
    struct Entry {
        MeasureExtents extents;
        std::map<int, double> positions;
        std::vector<std::uint8_t> signature;
        std::uint64_t buildNumber = 0;
        bool lastInRow = false;
    };
    std::map<const Measure*, Entry> entries;
};

}
