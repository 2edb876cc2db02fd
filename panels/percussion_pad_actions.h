#pragma once
// The sixteen window actions that play the drum pads from the keyboard, whether the pad toolbar shows or not.
#include <QList>

class QAction;
class QSettings;
class QWidget;

namespace tesk::panels {

// Actions "DrumMachine_Pad1" .. "DrumMachine_Pad16" ("Drum Machine - Pad %1"), added to the owner with a
// window-wide shortcut: none built in, the one stored under "Shortcuts/" and the action's name when there is one.
// Action k stands for pad k - 1; the caller connects what a trigger does.
QList<QAction*> percussionPadActions(QWidget& owner, const QSettings& settings);

}
