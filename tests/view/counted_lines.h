#pragma once
// How many lines a reader is asked to read where marks of one kind are too many for their row side by side, counted
// as a reader would set them by hand.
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

}
