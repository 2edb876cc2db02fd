#pragma once
// The menu bar from the "menus" records of "ui.json", the submenus of any depth, and the entries the
// window adds of its own: Settings, Help, Open Recent and the edit navigation commands.
#include "model/json.h"
#include "window/interface/interface_state.h"

class QMenu;
class QMenuBar;

namespace tesk::ui {

// Adds the item records of one "children" array to menu, recursively; trailing separators are dropped.
void buildMenuTree(InterfaceBuild& build, QMenu* menu, const Json& children);

// One menu per record of "menus", left to right, with the special ids "Menu_Settings" and "Help_About".
void buildMenuBar(InterfaceBuild& build, QMenuBar* menuBar, const Json& menus);

// "Open Recent" directly after the File menu's "File_Open" entry, when both exist.
void addOpenRecentMenu(InterfaceBuild& build, QMenuBar* menuBar);

// A separator and the eight "Navigate_" commands at the end of the Edit menu (the actions exist without it).
void addEditNavigation(InterfaceBuild& build, QMenuBar* menuBar);

// Removes separators from the end of menu.
void dropTrailingSeparators(QMenu* menu);

}
