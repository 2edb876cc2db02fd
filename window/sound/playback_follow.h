// Where the score view scrolls to keep the playhead of running playback in sight, from the playhead's place in
// widget pixels and the scroll bar's state.
#pragma once
#include <optional>

namespace tesk::follow {

struct VerticalScroll {
    int value = 0;
    bool raiseMaximum = false; // the scroll bar's maximum must grow to the value first
};

// The vertical value for a playhead from y to y + height: kept while the playhead is in view with screen scrolling,
// else the playhead about 29 pixels (times the scale) below the top; the system centred in the multitrack view.
VerticalScroll verticalScroll(int current, int maximum, double y, double height, int viewportHeight, bool screenScroll,
                              double scale, bool multitrack);

// The horizontal value in the horizontal layout for the played bar from barLeft to barRight, whose row has a bar of
// leadIn pixels before it: kept while the bar is wholly in view with screen scrolling, else with the bar before it
// in view too; 0 for the first bar.
int horizontalBarScroll(int current, int bar, int barLeft, int barRight, int leadIn, int viewportWidth,
                        bool screenScroll);

// The horizontal value that brings a playhead from x to x + width into view; none when it is in view.
std::optional<int> horizontalScroll(int current, double x, double width, int viewportWidth);

}
