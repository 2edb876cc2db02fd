/*
 * Pure functions of their arguments that turn a stored preference or a measured size into the
 * value to apply, with no shared state and no order of calls; defaultLowerPaneHeight builds on
 * lowerPaneHeight.
 */
#include "window/interface/view_preferences.h"

#include <algorithm>
#include <cmath>

namespace tesk::viewPreferences {

LayoutMode layoutMode(const QString& layout)
{
    if (layout == QLatin1String("Page"))
        return {true, false, false, false, "View_PageMode"};
    if (layout == QLatin1String("Parchment"))
        return {false, false, false, false, "View_ContinuousPageMode"};
    if (layout == QLatin1String("Vertical"))
        return {false, true, false, false, "View_VerticalScreenMode"};
    if (layout == QLatin1String("Horizontal"))
        return {false, false, true, false, "View_HorizontalScreenMode"};
    if (layout == QLatin1String("PianoRoll"))
        return {true, false, false, true, "View_PianoRoll"};
    // An unknown or empty layout gets the defaults, which equal those of "Parchment".
    return {};
}

QSize toolbarIconSize(int iconSize)
{
    const int side = iconSize == 16 ? 20 : iconSize == 20 ? 25 : 32;
    return {side, side};
}

QString notationActionText(bool hidden, bool tablature)
{
    return QLatin1String(hidden ? "Show " : "Hide ") + QLatin1String(tablature ? "Tab" : "Standard Notation");
}

int lowerPaneHeight(int splitterHeight, int handleWidth, int wanted)
{
    const int available = splitterHeight - handleWidth;
    // With a height of 600 and a handle of 8, 592 is available and the limit is 412; from 181 down
    // the limit stays at 1.
    const int limit = available > 181 ? available - 180 : 1;
    return std::min(wanted, limit);
}

int defaultLowerPaneHeight(int splitterHeight, int handleWidth, int upperChrome, int wanted)
{
    const int room = splitterHeight - handleWidth - std::max(upperChrome, 0);
    // For 900, 8 and 92 the room is 800, so a wanted 300 becomes 200.
    return std::min(lowerPaneHeight(splitterHeight, handleWidth, wanted), std::max(room / 4, 1));
}

int keptScrollValue(int oldValue, double oldScale, double newScale)
{
    // Negated so that a NaN scale is caught too.
    if (!(oldScale > 0.0))
        return oldValue;
    return static_cast<int>(std::round(newScale * oldValue / oldScale));
}

bool darkAppearance(const QString& appearance, bool systemDark)
{
    return appearance == QLatin1String("Dark") || (appearance == QLatin1String("System") && systemDark);
}

}
