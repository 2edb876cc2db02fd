#pragma once
// Every command id the window understands, the menu ids and the toolbar names: what "ui.json" may name.
#include <span>
#include <string_view>

namespace tesk::ui {

// Command ids that become actions (the dispatcher's rows and the members of its families).
std::span<const std::string_view> commandIds();

// Object names of menus, submenus and generic toolbar drop-downs.
std::span<const std::string_view> menuIds();

// Object names of the toolbars.
std::span<const std::string_view> toolbarNames();

bool isCommandId(std::string_view id);
bool isMenuId(std::string_view id);
bool isToolbarName(std::string_view name);

}
