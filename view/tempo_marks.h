#pragma once
// Tempo marks and accel./rall. lines on the rows: a mark at every tempo change that wins its tick, and for a
// gradual change a line over the ramp's length, continued across rows and closed by a mark with the tempo
// reached when the ramp runs its full length.
#include "model/score.h"
#include "playback/mix_lane.h"
#include "view/mix_changes.h"
#include "view/mix_icons.h"
#include "view/tempo_mark.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QColor;
class QPainter;

namespace tesk::mixing {

// The room between a tempo mark's name (or its note and number) and what follows it.
inline constexpr double nameGap = 6.375;
// The least room between two tempo marks side by side on one line.
inline constexpr double markGap = 8.0;

// A gradual tempo change.
struct TempoRamp {
    std::size_t change = 0; // index into the change list
    std::int64_t start = 0;
    std::int64_t end = 0;
    double from = 0.0;      // the tempo in force just before it
    double to = 0.0;
    bool complete = false;  // runs its full length, not cut short by the next tempo change
};

// The tempo "value" of a change, absent without one; a value that is not a number throws the JSON type error.
std::optional<double> tempoValue(const MixChange& change);

// Per change index: whether it is the last tempo change of its tick in list order (only these show).
std::vector<bool> tempoWinners(const std::vector<MixChange>& changes);

// The ramps of the winners in tick order; a ramp to the tempo already in force is none.
std::vector<TempoRamp> tempoRamps(const std::vector<MixChange>& changes, const std::vector<bool>& winners,
                                  const Lane& tempoLane);

// Whether a tempo change shows its mark at the score's first beat, which then plays that tempo from its start: the
// song's opening tempo mark, which would stand over it, gives way to it.
bool tempoMarkOpensTheScore(const std::vector<TempoMark>& marks, std::int64_t firstTick);

// The widths the closing mark of a ramp is fitted with.
struct TempoTextMetrics {
    std::function<double(const QString&)> boldWidth; // ScoreText role, bold, 12.75 px by default
    double boldAscent = 0.0;
    double wordSpace = 0.0;                          // a space in that font, which keeps two lines' marks apart
    double quarterWidth = 0.0;                       // the music font's quarter note at 4 mm
    double accelWidth = 0.0;                         // "accel." and "rall." in ScoreText italic, 11 px by default
    double rallWidth = 0.0;
};

// The metrics of the active ScoreText font and the music family.
TempoTextMetrics tempoTextMetrics(const QString& musicFamily);

// How wide a tempo mark is written: its name, then unless hidden its note and "= tempo".
double tempoMarkWidth(const TempoTextMetrics& metrics, const QString& name, bool hidden, int tempo);

struct TempoLayout {
    std::vector<TempoMark> marks;
    std::vector<TempoRampLine> lines;
};

// Marks and lines of every row; `rightEdge` is systemLeft + rowsWidth, which a closing mark never passes. No mark
// runs past the end of its row's staves.
TempoLayout layoutTempoMarks(const Score& score, const std::vector<MixChange>& changes, const Lane& tempoLane,
                             const std::vector<MarkRow>& rows, double systemLeft, double rightEdge,
                             const TempoTextMetrics& metrics);

// The plain tempo marks of each row too short for them side by side, set on their lines as the layout sets them
// (none for the other rows). The metrics are asked for only where a row has two marks or more.
std::vector<std::vector<TempoMark>> raisedTempoMarks(const Score& score, const std::vector<MixChange>& changes,
                                                     const Lane& tempoLane, const std::vector<MarkRow>& rows,
                                                     double systemLeft,
                                                     const std::function<TempoTextMetrics()>& metrics);

// Draws a tempo mark with its top-left at the origin: the tempo name, then unless hidden a quarter note and
// "= tempo".
void drawTempoMark(QPainter& painter, QPointF origin, const QString& name, bool hidden, int tempo,
                   const QString& musicFamily, const QColor& colour);

}
