#pragma once
// How many lines a reader is asked to read where marks of one kind are too many for their row side by side, counted
// as a reader would set them by hand: on the lowest line that holds each, or line after line.
#include <vector>

namespace tesk::testing {

// Each mark, in the order they are played, on the lowest line whose marks still stand side by side, `gap` apart,
// inside the `room` with it right of the last of them; a mark wider than the room on a line of its own.
inline int countedLines(const std::vector<double>& widths, double gap, double room)
{
    std::vector<std::vector<double>> lines;
    for (const double width : widths) {
        bool placed = false;
        for (std::vector<double>& line : lines) {
            double used = 0;
            for (const double w : line)
                used += w + gap;
            if (line.front() <= room && width <= room && used + width <= room) {
                line.push_back(width);
                placed = true;
                break;
            }
        }
        if (!placed)
            lines.push_back({width});
    }
    return static_cast<int>(lines.size());
}

// How many lines the marks take running on line after line, as a sentence runs on: each on the line of the marks
// played before it while that line still holds it side by side, `gap` apart, inside the `room`, else on the next; a
// mark wider than the room on a line of its own.
inline int linesRunningOn(const std::vector<double>& widths, double gap, double room)
{
    int lines = 0;
    double used = 0; // how far the marks of the last line reach, past the room once a wide mark stands there
    for (const double width : widths) {
        if (lines == 0 || used > room || width > room || used + gap + width > room) {
            ++lines;
            used = width;
        } else {
            used += gap + width;
        }
    }
    return lines;
}

}
