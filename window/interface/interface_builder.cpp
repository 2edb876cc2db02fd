/*
 * Builds the main window's menus, toolbars, MIDI output box, style sheet and shortcuts in one
 * pass, from a JSON definition and the caller's InterfaceBuild. What is made is kept in
 * build.state, which later steps read, so the order in buildInterface matters. The style sheet is
 * set before the toolbar buttons are fitted, because its rules change their padding and borders.
 * Stored shortcuts come last, when the actions exist.
 */
#include "window/interface/interface_builder.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>

#include <array>

#include "window/commands/action_shortcuts.h"
#include "window/interface/menu_builder.h"
#include "window/interface/toolbar_builder.h"
#include "window/interface/ui_definition.h"

namespace tesk::ui {

namespace {

struct StyleRule {
    const char* selector;
    const char* declarations;
};

// Between rules of equal weight the later one wins: a checked button under the pointer takes the
// colours of :checked because that row follows :hover. The array size must match the rows: an
// extra row does not compile, and a removed one leaves null pointers at the end.
constexpr std::array<StyleRule, 20> styleRules{{
    {"QMenuBar", "background: palette(window); color: palette(window-text);"},
    {"QMenuBar::item", "background: transparent; padding: 3px 7px;"},
    {"QMenuBar::item:selected", "background: palette(highlight); color: palette(highlighted-text);"},
    {"QMenuBar::item:pressed", "background: palette(highlight); color: palette(highlighted-text);"},
    {"QToolBar", "background: palette(window); color: palette(window-text); spacing: 1px; padding: 0px 2px; border: 0px;"},
    {"QToolButton", "padding: 2px 3px; border: 1px solid transparent; border-radius: 3px;"},
    {"QToolButton[popupMode=\"2\"]", "padding-left: 2px; padding-right: 14px;"},
    {"QToolButton[popupMode=\"1\"]", "padding-left: 2px; padding-right: 0px;"},
    {"QToolButton::menu-button",
     "subcontrol-origin: border; subcontrol-position: center right; width: 14px; border: none; "
     "background: palette(window); border-top-right-radius: 3px; border-bottom-right-radius: 3px;"},
    {"QToolButton::menu-arrow", "width: 8px; height: 6px;"},
    {"QToolButton#KeyboardDisplayMode", "padding-top: 0px; padding-bottom: 0px;"},
    {"QToolButton::menu-indicator",
     "subcontrol-origin: padding; subcontrol-position: center right; right: 3px; width: 7px; height: 5px;"},
    {"QToolButton:hover", "background: rgba(75,140,205,45); border-color: rgba(75,140,205,120);"},
    {"QToolButton:checked", "background: rgba(75,140,205,65); border-color: rgba(75,140,205,160);"},
    {"QComboBox", "background: palette(button); color: palette(button-text);"},
    {"QComboBox QAbstractItemView",
     "background: palette(base); color: palette(text); selection-background-color: palette(highlight); "
     "selection-color: palette(highlighted-text);"},
    {"QMenu", "background: palette(base); color: palette(text); border: 1px solid palette(mid); padding: 4px;"},
    {"QMenu::item:disabled", "color: palette(mid);"},
    {"QMenu::item", "padding: 5px 25px 5px 22px;"},
    {"QMenu::item:selected", "background: #386995; color: white; border-radius: 3px;"},
}};

void addOutputBox(InterfaceBuild& build)
{
    auto* combo = new QComboBox(build.window);
    combo->setToolTip(QStringLiteral("MIDI output device"));
    for (const OutputChoice& output : build.outputs)
        combo->addItem(output.name, output.id);
    // "None" comes after the devices, so with two outputs it has index 2; its data is -1.
    combo->addItem(QStringLiteral("None"), -1);
    combo->hide();
    // Connected only after the items are in, since adding the first one changes the current index
    // and would report a choice the user never made. The callback is copied, so the connection
    // does not depend on `build` staying alive. It receives the row's index, not the device's id.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [chosen = build.callbacks.outputChosen](int index) {
        if (chosen)
            chosen(index);
    });
    build.state.outputCombo = combo;
}

}

QString baseStyleSheet()
{
    QStringList rules;
    for (const StyleRule& rule : styleRules)
        rules << QStringLiteral("%1 { %2 }").arg(QLatin1String(rule.selector), QLatin1String(rule.declarations));
    return rules.join(QLatin1Char(' '));
}

void buildInterface(InterfaceBuild& build)
{
    const Json definition = loadInterfaceDefinition(build.assetsDirectory + QStringLiteral("ui.json"));
    // Both groups are in build.state before the menu and toolbar builders receive it. Being
    // exclusive, each lets only one of its actions be checked at a time.
    build.state.appearanceGroup = new QActionGroup(build.window);
    build.state.appearanceGroup->setExclusive(true);
    build.state.viewModeGroup = new QActionGroup(build.window);
    build.state.viewModeGroup->setExclusive(true);

    QMenuBar* menuBar = build.window->menuBar();
    // at() throws when the definition has no "menus", and likewise for "toolbars" below, so an
    // incomplete definition stops the build.
    buildMenuBar(build, menuBar, definition.at("menus"));
    addOpenRecentMenu(build, menuBar);
    addEditNavigation(build, menuBar);

    buildToolbars(build, definition.at("toolbars"));
    orderToolbars(build);
    connectToolbarToggles(build);

    addOutputBox(build);

    build.state.baseStyleSheet = baseStyleSheet();
    build.window->setStyleSheet(build.state.baseStyleSheet);
    fitToolbarIconButtons(build.state.toolbars);

    // Without a settings path the stored shortcuts are left out. Otherwise fixStoredShortcuts gets
    // the settings first, so that restoreShortcuts reads them with its changes in place.
    if (!build.settingsPath.isEmpty()) {
        QSettings settings(build.settingsPath, QSettings::IniFormat);
        fixStoredShortcuts(settings);
        restoreShortcuts(build.state.actions, settings);
    }
}

}
