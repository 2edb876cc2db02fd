#pragma once
// What a mouse wheel turn does in the piano roll: each of its four actions (horizontal and vertical zoom and
// scroll) is bound to one wheel combination (the wheel alone, with Ctrl, with Shift, with Ctrl and Shift), and
// may run inverted. Zoom steps come in whole notches of 120 units; the rest is kept for the next turn.
#include <QPoint>
#include <QString>
#include <Qt>

namespace tesk::pianoRoll {

struct WheelBindings {
    int horizontalZoom = 1;
    int verticalZoom = 3;
    int horizontalScroll = 2;
    int verticalScroll = 0;
    bool invertHorizontalScroll = false;
    bool invertVerticalScroll = false;
    bool invertHorizontalZoom = false;
    bool invertVerticalZoom = false;
};

// 0 the wheel alone, 1 with Ctrl, 2 with Shift, 3 with Ctrl and Shift.
int wheelGesture(Qt::KeyboardModifiers modifiers);
// "Scroll", "Ctrl + Scroll", "Shift + Scroll", "Ctrl + Shift + Scroll"; empty for any other index.
QString gestureName(int gesture);

struct WheelOutcome {
    enum Target { Nothing, HorizontalZoom, VerticalZoom, HorizontalScroll, VerticalScroll };
    Target target = Nothing;
    // Zoom notches to add (0.05 each), inversion applied.
    int zoomSteps = 0;
    // The change of the scroll bar's value, inversion applied.
    int scrollChange = 0;
};

// The outcome of one wheel event; the zoom remainders of both axes are read and updated. singleSteps are the
// horizontal and vertical scroll bars' single steps.
WheelOutcome wheelOutcome(const WheelBindings& bindings, Qt::KeyboardModifiers modifiers, QPoint angleDelta,
                          QPoint pixelDelta, int& horizontalRemainder, int& verticalRemainder,
                          int horizontalSingleStep, int verticalSingleStep);

}
