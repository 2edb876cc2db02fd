#pragma once
// A tempo mark placed on a row, and the accel./rall. line of a gradual tempo change.
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tesk::mixing {

struct TempoMark {
    double x = 0.0;        // top-left of the mark
    double y = 0.0;
    int tempo = 0;         // beats per minute shown
    int tick = 0;
    QString name;          // the change's "tempoName"
    bool hidden = false;   // "hideTempo": the number is not shown
    std::int64_t page = 0;
    std::size_t row = 0;   // the row it stands over
    int ramp = -1;         // the ramp line it ends, by index into the lines, or -1
    int level = 0;         // the line it stands on over the row, 0 the lowest: more where the row is too short for
                           // all of its marks side by side

    bool operator==(const TempoMark&) const = default;
};

struct TempoRampLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    QString text;          // "accel." when the ramp rises, "rall." otherwise
    bool showText = false; // the ramp starts in this row; continuation rows draw the line only
    std::int64_t page = 0;
    std::size_t row = 0;   // the row it stands over

    bool operator==(const TempoRampLine&) const = default;
};

}
