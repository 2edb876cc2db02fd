/*
 * Turns the JSON menu records into Qt menus and actions. buildMenuBar walks the top-level records
 * and hands child arrays to buildMenuTree, which recurses for nested submenus; both get their
 * actions from command(). The InterfaceBuild is passed through every step, and finished menus are
 * found again by object name, such as "Menu_File". So addOpenRecentMenu and addEditNavigation
 * belong after buildMenuBar: without the File menu the first does nothing, and without the Edit
 * menu the second only creates actions.
 */
#include "window/interface/menu_builder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>

#include "window/commands/action_factory.h"
#include "window/interface/icons.h"
#include "window/interface/ui_definition.h"

namespace tesk::ui {

namespace {

// Adds nothing to an empty menu or after another separator, so separators around records that
// buildMenuTree leaves out collapse into one.
void addSeparatorOnce(QMenu* menu)
{
    const QList<QAction*> entries = menu->actions();
    if (!entries.isEmpty() && !entries.last()->isSeparator())
        menu->addSeparator();
}

QIcon submenuIcon(const InterfaceBuild& build, const Json& record)
{
    // A record without an icon name gives a null icon. The name is joined to assetsDirectory with
    // no slash added, so one of the two has to bring it.
    const QString name = optionalText(record, "icon");
    if (name.isEmpty())
        return {};
    const QString path = build.assetsDirectory + name;
    return theme::flatIcon(QIcon(path), theme::iconTone(path));
}

// A menu entry standing for an action under another text; it follows the action's enabled state.
QAction* proxyEntry(QMenu* menu, QAction* action, const QString& objectName)
{
    // The menu owns the entry; its text starts empty and is set by the caller.
    auto* entry = new QAction(action->icon(), QString(), menu);
    entry->setObjectName(objectName);
    entry->setEnabled(action->isEnabled());
    // With the action as context, the connection ends when either object is destroyed, so the
    // lambda cannot trigger a deleted action.
    QObject::connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(entry);
    return entry;
}

Json record(const char* id, const char* label)
{
    return Json{{"id", id}, {"label", label}};
}

struct NavigationRow {
    const char* id;
    const char* label;
    const char* shortcut;
};

constexpr std::array<NavigationRow, 8> navigationRows{{
    {"Navigate_BarStart", "Start of Bar", "Home"},
    {"Navigate_BarEnd", "End of Bar", "End"},
    {"Navigate_FileStart", "Start of File", "Ctrl+Home"},
    {"Navigate_FileEnd", "End of File", "Ctrl+End"},
    {"Navigate_SelectBarStart", "Select to Start of Bar", "Shift+Home"},
    {"Navigate_SelectBarEnd", "Select to End of Bar", "Shift+End"},
    {"Navigate_SelectFileStart", "Select to Start of File", "Ctrl+Shift+Home"},
    {"Navigate_SelectFileEnd", "Select to End of File", "Ctrl+Shift+End"},
}};

}

// The action list is read again on each pass because every removal shortens it: "Cut, separator,
// separator" ends as "Cut", and an empty menu stops at the first test.
void dropTrailingSeparators(QMenu* menu)
{
    while (!menu->actions().isEmpty() && menu->actions().last()->isSeparator()) {
        QAction* separator = menu->actions().last();
        menu->removeAction(separator);
        // removeAction only detaches the separator, so it is deleted separately.
        delete separator;
    }
}

// Special ids are tested first and leave the loop pass with continue, so they never reach the
// general submenu and command branches at the end. A children value that is not an array makes
// get_ref throw.
void buildMenuTree(InterfaceBuild& build, QMenu* menu, const Json& children)
{
    for (const Json& item : children.get_ref<const Json::array_t&>()) {
        requireObject(item);
        if (optionalFlag(item, "separator")) {
            addSeparatorOnce(menu);
            continue;
        }
        const QString id = optionalText(item, "id");
        if (isId(id, "Settings_Appearance") || isId(id, "Settings_InterfaceSize")) {
            // Choices the preferences offer: their actions exist, the menu does not show them.
            for (const Json& child : item.at("children").get_ref<const Json::array_t&>())
                command(build, child);
            continue;
        }
        if (isId(id, "View_ShowDynamics") || isId(id, "View_Permute") || isId(id, "Transport_MidiInput"))
            continue;
        // One reset command stands in for the whole record; its children are not read.
        if (isId(id, "Menu_Toolbars")) {
            menu->addAction(command(build, record("View_ResetToolbars", "Reset Toolbars")));
            continue;
        }
        if (isId(id, "Transport_Stop")) {
            command(build, item);  // reachable by its shortcut and by the play button, not from the menu
            continue;
        }
        if (isId(id, "Note_SoundDuration")) {
            QAction* action = command(build, item);
            QAction* entry = proxyEntry(menu, action, QStringLiteral("Note_SoundDuration_Menu"));
            // The entry shows a prefix and the action's current text: an action reading "1/4"
            // appears as "Note Duration: 1/4".
            const auto follow = [action, entry] {
                entry->setText(QStringLiteral("Note Duration: ") + action->text());
                entry->setEnabled(action->isEnabled());
            };
            // changed reports only later edits, so the first text has to be set by hand.
            follow();
            QObject::connect(action, &QAction::changed, entry, follow);
            continue;
        }
        if (isId(id, "Tempo_StartingTempo")) {
            QAction* action = command(build, item);
            QAction* entry = proxyEntry(menu, action, QStringLiteral("Tempo_StartingTempo_Menu"));
            entry->setText(QStringLiteral("Tempo"));
            // The menu owns this entry, so the stored pointer is valid only while that menu lives.
            build.state.tempoMenuAction = entry;
            continue;
        }
        if (const Json* grandchildren = nonEmptyChildren(item)) {
            QMenu* submenu = menu->addMenu(submenuIcon(build, item), optionalText(item, "label"));
            submenu->setObjectName(id);
            buildMenuTree(build, submenu, *grandchildren);
            continue;
        }
        menu->addAction(command(build, item));
    }
    // When a separator is added it is not yet known whether a visible entry follows, so each
    // nesting level trims its own end.
    dropTrailingSeparators(menu);
}

void buildMenuBar(InterfaceBuild& build, QMenuBar* menuBar, const Json& menus)
{
    for (const Json& item : menus.get_ref<const Json::array_t&>()) {
        const QString id = requiredText(item, "id");
        // Settings joins the File menu only if that menu already exists, so "Menu_File" has to
        // come before this record in the array.
        if (isId(id, "Menu_Settings")) {
            QAction* settings = command(build, record("Settings_Open", "Settings"));
            settings->setShortcut(QKeySequence::Preferences);
            if (auto* fileMenu = menuBar->findChild<QMenu*>(QStringLiteral("Menu_File")))
                fileMenu->addAction(settings);
            continue;
        }
        if (isId(id, "Help_About")) {
            QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
            help->setObjectName(QStringLiteral("Menu_Help"));
            help->addAction(command(build, item));
            continue;
        }
        const QString label = requiredText(item, "label");
        (void)item.at("children");
        // Without children to show, the record becomes a command placed directly on the bar.
        if (const Json* children = nonEmptyChildren(item, true)) {
            QMenu* menu = menuBar->addMenu(label);
            menu->setObjectName(id);
            buildMenuTree(build, menu, *children);
        } else {
            menuBar->addAction(command(build, item));
        }
    }
}

void addOpenRecentMenu(InterfaceBuild& build, QMenuBar* menuBar)
{
    auto* fileMenu = menuBar->findChild<QMenu*>(QStringLiteral("Menu_File"));
    QAction* open = build.state.actions.value(QStringLiteral("File_Open"));
    if (fileMenu == nullptr || open == nullptr)
        return;
    auto* recent = new QMenu(QStringLiteral("Open Recent"), fileMenu);
    recent->setObjectName(QStringLiteral("OpenRecentFileMenu"));
    recent->setToolTipsVisible(true);
    const QList<QAction*> entries = fileMenu->actions();
    // With Open at index 1 of 4, the submenu goes before entry 2. If Open is last, or absent from
    // this menu (index -1), the submenu is appended.
    const qsizetype at = entries.indexOf(open);
    if (at >= 0 && at + 1 < entries.size())
        fileMenu->insertMenu(entries[at + 1], recent);
    else
        fileMenu->addMenu(recent);
    // The list is filled now and again before each opening. The lambda keeps its own copy of the
    // callback, so it does not need build to outlive this call.
    if (build.callbacks.rebuildRecentMenu) {
        build.callbacks.rebuildRecentMenu(recent);
        QObject::connect(recent, &QMenu::aboutToShow, recent,
                         [rebuild = build.callbacks.rebuildRecentMenu, recent] { rebuild(recent); });
    }
    QAction* entry = recent->menuAction();
    entry->setEnabled(open->isEnabled());
    QObject::connect(open, &QAction::changed, entry, [open, entry] { entry->setEnabled(open->isEnabled()); });
}

void addEditNavigation(InterfaceBuild& build, QMenuBar* menuBar)
{
    auto* editMenu = menuBar->findChild<QMenu*>(QStringLiteral("Menu_Edit"));
    if (editMenu != nullptr)
        editMenu->addSeparator();
    // An id that already has an action is skipped, so its existing text and shortcut stay as they
    // are.
    for (const NavigationRow& row : navigationRows) {
        if (build.state.actions.contains(QLatin1String(row.id)))
            continue;
        QAction* action = command(build, record(row.id, row.label));
        const QKeySequence shortcut(QLatin1String(row.shortcut), QKeySequence::PortableText);
        action->setShortcut(shortcut);
        // Keeps the default beside the live shortcut, so it remains known if the shortcut is
        // changed later.
        action->setProperty("DefaultShortcut", shortcut.toString(QKeySequence::PortableText));
        if (editMenu != nullptr)
            editMenu->addAction(action);
    }
}

}
