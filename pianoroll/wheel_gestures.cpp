/*
 * Turns one wheel event and the modifiers held with it into at most one zoom or scroll action.
 * wheelOutcome tests the number from wheelGesture against the zoom bindings first and the scroll
 * bindings after, so zoom wins when both name the same one. The caller keeps the two remainders
 * between events, and scrolling leaves them alone.
 */
#include "pianoroll/wheel_gestures.h"

#include <cmath>
#include <cstdlib>

namespace tesk::pianoRoll {

int wheelGesture(Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    return control && shift ? 3 : control ? 1 : shift ? 2 : 0;
}

QString gestureName(int gesture)
{
    switch (gesture) {
    case 0:
        return QStringLiteral("Scroll");
    case 1:
        return QStringLiteral("Ctrl + Scroll");
    case 2:
        return QStringLiteral("Shift + Scroll");
    case 3:
        return QStringLiteral("Ctrl + Shift + Scroll");
    default:
        return QString();
    }
}

WheelOutcome wheelOutcome(const WheelBindings& bindings, Qt::KeyboardModifiers modifiers, QPoint angleDelta,
                          QPoint pixelDelta, int& horizontalRemainder, int& verticalRemainder,
                          int horizontalSingleStep, int verticalSingleStep)
{
    WheelOutcome outcome;
    const int gesture = wheelGesture(modifiers);
    const bool horizontalZoom = gesture == bindings.horizontalZoom;
    if (horizontalZoom || gesture == bindings.verticalZoom) {
        int delta = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
        // An event with pixels only counts three units per pixel, so 40 pixels make one notch of
        // 120.
        if (angleDelta.isNull())
            delta = 3 * (pixelDelta.y() != 0 ? pixelDelta.y() : pixelDelta.x());
        int& remainder = horizontalZoom ? horizontalRemainder : verticalRemainder;
        const int sum = remainder + delta;
        // Stored before the early return so that small turns add up, with the sign of the sum: 100
        // kept plus 50 gives one step and keeps 30, while -150 gives -1 and keeps -30.
        remainder = sum % 120;
        if (sum >= -119 && sum <= 119)
            return outcome;
        const int steps = sum / 120;
        const bool invert = horizontalZoom ? bindings.invertHorizontalZoom : bindings.invertVerticalZoom;
        outcome.target = horizontalZoom ? WheelOutcome::HorizontalZoom : WheelOutcome::VerticalZoom;
        outcome.zoomSteps = invert ? -steps : steps;
        return outcome;
    }
    const bool horizontalGesture = gesture == bindings.horizontalScroll;
    if (!horizontalGesture && gesture != bindings.verticalScroll)
        return outcome;
    const bool pixels = !pixelDelta.isNull();
    // Mainly sideways movement scrolls horizontally even under the vertical binding; the
    // horizontal binding does so whichever way the wheel turns.
    const bool horizontal = std::abs(pixelDelta.y()) < std::abs(pixelDelta.x())
                            || (!pixels && (horizontalGesture || std::abs(angleDelta.y()) < std::abs(angleDelta.x())))
                            || (pixels && horizontalGesture);
    int amount = 0;
    if (pixels) {
        amount = horizontal ? (pixelDelta.x() != 0 ? pixelDelta.x() : pixelDelta.y())
                            : (pixelDelta.y() != 0 ? pixelDelta.y() : pixelDelta.x());
    } else {
        const int angle = horizontal ? (angleDelta.x() != 0 ? angleDelta.x() : angleDelta.y())
                                     : (angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x());
        const int step = horizontal ? horizontalSingleStep : verticalSingleStep;
        // A notch moves three single steps: 60 for a step of 20. Small angles can round to 0, as
        // 15 does with a step of 1, and then no target is set.
        amount = static_cast<int>(std::round(angle / 120.0 * step * 3));
    }
    if (amount == 0)
        return outcome;
    const bool invert = horizontal ? bindings.invertHorizontalScroll : bindings.invertVerticalScroll;
    outcome.target = horizontal ? WheelOutcome::HorizontalScroll : WheelOutcome::VerticalScroll;
    outcome.scrollChange = invert ? amount : -amount;
    return outcome;
}

}
