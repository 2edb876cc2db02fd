#pragma once
// The stem of one beat in the notation staff, in layout units with y growing downwards from the top line.
namespace tesk::engraving {

struct Stem {
    double base = 0.0; // where the stem leaves the note head farthest from the tip
    double tip = 0.0;  // the stem end
    bool up = true;
};

}
