#pragma once
// The decisions of the window's application-wide event filter, apart from the events: which widgets take typed
// digits as text, which action a digit key runs, and how far a sideways wheel moves the track overview.
#include <QList>
#include <Qt>

class QAction;
class QWidget;

namespace tesk::appFilter {

// Widgets that take typed digits as text: line edits, text edits, spin boxes and editable combo boxes.
bool takesText(const QWidget* widget);

// The first enabled action of the list, in its order, whose shortcut is exactly one key combination equal to the
// key with the modifiers (Shift, Control, Alt, Meta and Keypad count); nullptr when there is none.
QAction* shortcutAction(const QList<QAction*>& actions, int key, Qt::KeyboardModifiers modifiers);

// The amount a sideways wheel moves the overview's horizontal scroll bar: as given, or converted from wheel
// units (120 a notch) to three single steps a notch when its magnitude is at least 120.
int sidewaysScroll(int amount, int singleStep);

}
