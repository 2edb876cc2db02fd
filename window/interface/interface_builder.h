#pragma once
// The whole interface of the main window from "ui.json", in its fixed order: menus, Open Recent, the edit
// navigation, the toolbars, the hidden MIDI output box, the style sheet and finally the user's shortcuts.
#include <QString>

#include "window/interface/interface_state.h"

class QMenuBar;

namespace tesk::ui {

// The window style sheet: menus, toolbars, tool buttons and combo boxes drawn from the palette.
QString baseStyleSheet();

// Builds everything into build.window (menu bar, actions) and build.toolbarHost (toolbars). Errors in
// "ui.json" propagate as exceptions.
void buildInterface(InterfaceBuild& build);

}
