#pragma once
// What the view preferences decide: the page's layout flags and checked view action for a layout, toolbar icon
// sizes, the texts of the notation-visibility actions, the lower pane's height and the scroll position kept
// across a zoom change.
#include <QSize>
#include <QString>

namespace tesk::viewPreferences {

struct LayoutMode {
    bool paged = false;
    bool vertical = false;
    bool horizontal = false;
    bool pianoRoll = false;  // the piano roll is shown instead of the score page
    const char* action = "View_ContinuousPageMode";
};

LayoutMode layoutMode(const QString& layout);

// 16 -> 20 px, 20 -> 25 px, anything else 32 px.
QSize toolbarIconSize(int iconSize);

// "Show Tab" / "Hide Standard Notation": what the action does next.
QString notationActionText(bool hidden, bool tablature);

// The lower pane's height for a splitter height, handle width and wanted height: never more than leaves 180 px
// above it, at least 1.
int lowerPaneHeight(int splitterHeight, int handleWidth, int wanted);

// The lower pane's height when the window sizes it itself: as above, and at most a quarter of what the toolbar
// rows above the score leave (upperChrome is their height), so that the score keeps most of the height however
// many tracks there are.
int defaultLowerPaneHeight(int splitterHeight, int handleWidth, int upperChrome, int wanted);

// The scroll value that keeps the same place in view when the scale zoom x proportion changes; the old value
// when the old scale is not positive.
int keptScrollValue(int oldValue, double oldScale, double newScale);

// "View/Appearance": "Dark", or "System" while the system palette is dark.
bool darkAppearance(const QString& appearance, bool systemDark);

}
