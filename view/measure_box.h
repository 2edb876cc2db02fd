#pragma once
// One bar on one system: where the bar lies in its row and where each of its beats starts, as the system breaker
// leaves it for the rows, the hit tests and the painter.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

struct MeasureBox {
    int bar = 0;                 // bar index in the song
    double x = 0.0;              // left edge, from the start of the system (the page's systemLeft)
    double width = 0.0;          // full width of the bar
    double contentStart = 0.0;   // x of the first beat position, from the box's left edge
    std::map<int, double> positions; // beat start tick -> x from the box's left edge
    double contentEnd = 0.0;     // end of the stretchable content, from the box's left edge
    int endTick = 0;             // bar start + bar length
    std::vector<std::pair<int, int>> dottedTuplets; // (start tick, ticks) of the sounding dotted tuplet beats

    bool operator==(const MeasureBox&) const = default;
};

// Where a row's staves start, from the page's left: the left edge of its first bar. The row holds a bar.
inline double staffStartOf(const std::vector<MeasureBox>& boxes, double systemLeft)
{
    return systemLeft + boxes.front().x;
}

// Where a row's staves end, from the page's left: the right edge of its last bar. The row holds a bar.
inline double staffEndOf(const std::vector<MeasureBox>& boxes, double systemLeft)
{
    return systemLeft + boxes.back().x + boxes.back().width;
}

// Where a mark `width` wide that would start at `left` starts inside the staves from `staffStart` to `staffEnd`: set
// to the left so that it ends where they end, no further than where they start.
inline double leftInsideStaves(double left, double width, double staffStart, double staffEnd)
{
    return std::min(left, std::max(staffEnd - width, staffStart));
}
