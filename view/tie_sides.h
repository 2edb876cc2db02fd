#pragma once
// Which side of its note each tie of a beat curves on, from the heights of the beat's heads, its stem and the
// voices of the bar. Shared by the measure room and the painter.
#include <vector>

namespace tesk::engraving {

// For heads given top to bottom (y growing downwards, the staff's middle line at 2 staff spaces): true where the
// tie curves below its head. In a bar of one voice a lone note's tie curves away from its stem, a chord's top
// tie up and its bottom tie down, the ties between away from the middle line (a head on it away from the stem);
// in a bar of two voices every tie of a voice curves on its stem's side, away from the other voice.
std::vector<bool> tiesBelow(const std::vector<double>& heights, bool stemUp, bool twoVoices, double staffSpace);

}
