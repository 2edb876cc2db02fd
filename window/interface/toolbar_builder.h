#pragma once
// The toolbars from the "toolbars" records of "ui.json": rows on the toolbar host, their buttons, the track
// and zoom boxes, the drop-down buttons (slide, tremolo picking, tuplet, tempo coefficient, generic menus),
// the toolbar order and the View_Toolbar_ toggles; and the fitting of icon-only buttons.
#include "model/json.h"
#include "window/interface/interface_state.h"

class QToolBar;

namespace tesk::ui {

// Every toolbar record in order, on build.toolbarHost.
void buildToolbars(InterfaceBuild& build, const Json& toolbars);

// "Toolbar_Effects" directly before "Toolbar_Note", when both exist.
void orderToolbars(InterfaceBuild& build);

// Each "View_Toolbar_" action checked while its toolbar shows, from now on.
void connectToolbarToggles(InterfaceBuild& build);

// What every toolbar gets when it is registered: movable, floatable, all four areas.
void makeToolbarMovable(QToolBar* toolbar);

// Icon-only buttons get the toolbar's icon size and a fixed square (wider by 14 with a menu arrow).
void fitToolbarIconButtons(const QHash<QString, QToolBar*>& toolbars);

// The buttons that show changing text get a width that fits it: the tempo coefficient, the note sound duration
// (text only, showing its action's text) and the starting tempo (room for "1000" beside the icon); every tool
// button below root is looked at.
void fitToolButtonWidths(QObject& root);

// The slide and tremolo-picking buttons show what the cursor carries: the toggle is checked when a choice of its
// menu is, stands for the checked choice (the current one first) and, with adopt, takes it as its command.
void showEffectChoices(InterfaceState& state, bool adopt);

}
